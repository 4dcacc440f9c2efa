// The data-link file "Connect.udl" and its check through the scratch file "Temp.txt", run just
// before the connection opens. The link is read from the current folder, checked to name that
// folder's "BD.mdb" and rewritten when it does not; the connection string is then the link's own.
//
// The link's text passes through code page 1251 as it is composed, and "Temp.txt" is written in it,
// so a folder whose path holds a ';' or a character outside that code page can never match: the
// link is therefore written at most once per start, and a second mismatch ends the start-up with
// a message instead of rewriting the file without end.
//
// The data source is checked as the connection will read it (with the connection string's own
// parser, quotes honoured): a quoted value hiding a second "Data Source" cannot pass the check and
// then open another file. The scratch file's line-per-piece reading must name the database too,
// as it always had to. Both files are written only as regular files of the folder: a symbolic
// link under either name is never followed (a dangling "Connect.udl" link would otherwise create
// its target, and "Temp.txt" would overwrite whatever it points at).
#include "app/db/mdb.h"

#include "app/AppConsts.h"
#include "app/MainServices.h"
#include "app/db/mdbConsts.h"
#include "classes/IniFile.h"
#include "classes/Strings.h"
#include "sql/DatabaseFile.h"
#include "system/Codec1251.h"
#include "system/FolderFile.h"
#include "system/ScopeGuard.h"
#include "ui/Dialogs.h"

#include <cassert>

namespace {

String Text(const char* utf8) { return String::fromUtf8(utf8); }

[[noreturn]] void Fatal(const String& text, int flags) {
  ShowBox(text, Text(SCapError), flags);
  ExitProgram(1);
}

// Text composed in the system's single-byte code page and widened again, as the link's own lines
// are: characters outside code page 1251 do not survive.
String ThroughCodePage(const String& text) { return Cp1251ToString(StringToCp1251(text)); }

void AppendUtf16Le(QByteArray& bytes, const String& text) {
  for (QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
}

// A file that exists, is a regular file and opens for reading. Special files are never opened:
// a FIFO would block the start-up for ever.
bool OpensForReading(const String& path) {
  switch (DetectDatabaseFileFormat(path)) {
    case dffMissing:
    case dffUnreadable:
    case dffSpecial: return false;
    default: return true;
  }
}

// The whole file or, with the true reason (a link or folder in its place, a full disk), an end of
// the start-up that leaves no empty file behind.
void WriteFileBytes(const String& path, const QByteArray& bytes, bool mustBeNew) {
  const TFolderFileWrite written = WriteFolderFile(path, bytes, mustBeNew);
  if (!written.Created) Fatal(Text(SCannotCreateFileReason).arg(path, written.Reason), MB_ICONERROR);
  if (!written.Reason.isEmpty()) Fatal(Text(SCannotWriteFile).arg(path, written.Reason), MB_ICONERROR);
}

// The data source the connection will open for the init string.
String ConnectionDataSource(const String& initString) {
  return ConnectionStringValue(Text(MdbConsts::SLinkProviderKey) + QLatin1Char('=') + initString,
                               Text(MdbConsts::SLinkDataSourceKey));
}

}  // namespace

void TDM::ADOConBeforeConnect(TObject* sender) {
  auto* connection = dynamic_cast<TADOConnection*>(sender);
  assert(connection != nullptr);
  auto forgetLink = Finally([&] { FLinkInitString.clear(); });
  const String folder = IncludeTrailingPathDelimiter(GetCurrentDir());
  CheckDatabaseExists(folder);
  const String linkPath = folder + Text(MdbConsts::SLinkFileName);
  if (!OpensForReading(linkPath)) WriteLinkFile(folder);
  const String database = folder + Text(MdbConsts::SDatabaseFileName);
  for (;;) {
    TMemIniFile link(linkPath);
    FLinkInitString = link.ReadString(Text(MdbConsts::SLinkSection), Text(MdbConsts::SLinkProviderKey), String());
    // Compared exactly: file names are case-sensitive here, and a link matching only without
    // regard to case would connect to another file than the one checked above.
    const bool scratchNamesDatabase = ScratchDataSource(folder) == database;
    if (scratchNamesDatabase && ConnectionDataSource(FLinkInitString) == database) break;
    if (FLinkWritten) Fatal(Text(MdbConsts::SLinkCannotNameDatabase).arg(database), MB_ICONERROR);
    RemoveFolderFile(linkPath);
    WriteLinkFile(folder);
  }
  RemoveFolderFile(folder + Text(MdbConsts::SScratchFileName));
  connection->SetConnectionString(Text(MdbConsts::SLinkProviderKey) + QLatin1Char('=') + FLinkInitString);
}

void TDM::CheckDatabaseExists(const String& folder) {
  const String database = folder + Text(MdbConsts::SDatabaseFileName);
  // A damaged, empty or foreign file passes here: the connection refuses it with its reason.
  const TDatabaseFileFormat format = DetectDatabaseFileFormat(database);
  // A file that exists but cannot be opened is reported as not found as well; intended.
  if (format == dffMissing || format == dffUnreadable)
    Fatal(Text(MdbConsts::SCannotFindFile) + database, MB_ICONERROR);
}

void TDM::WriteLinkFile(const String& folder) {
  FLinkWritten = true;
  const String linkPath = folder + Text(MdbConsts::SLinkFileName);
  const String quoted = QStringLiteral("\"\"");
  const String initString = Text(MdbConsts::SLinkInitHead) + folder + Text(MdbConsts::SDatabaseFileName) +
                            Text(MdbConsts::SLinkInitTail).replace(QLatin1Char('Q'), quoted);
  const String lineEnd = QStringLiteral("\r\n");
  QByteArray bytes("\xFF\xFE", 2);
  AppendUtf16Le(bytes, Text(MdbConsts::SLinkHeader) + lineEnd);
  AppendUtf16Le(bytes, ThroughCodePage(Text(MdbConsts::SLinkComment) + lineEnd));
  AppendUtf16Le(bytes, ThroughCodePage(initString + lineEnd));
  WriteFileBytes(linkPath, bytes, false);
  // This one box has no icon; intended.
  if (!OpensForReading(linkPath))
    Fatal(Text(MdbConsts::SCannotRecreateFile) + linkPath + Text(MdbConsts::SCannotRecreateFileTail), MB_OK);
}

String TDM::ScratchDataSource(const String& folder) {
  const String scratchPath = folder + Text(MdbConsts::SScratchFileName);
  // "[oledb]", then the init string one ';'-ended piece a line; what follows the last ';' is not
  // written. Lines end in a CR alone.
  String text = Text(MdbConsts::SLinkHeader) + QLatin1Char('\r') + Text(MdbConsts::SLinkProviderKey) +
                QLatin1Char('=');
  String piece;
  for (QChar c : FLinkInitString) {
    if (c != QLatin1Char(';')) {
      piece += c;
      continue;
    }
    text += piece + QLatin1Char('\r');
    piece.clear();
  }
  // Created anew: a leftover scratch file (or a link under its name) goes first, and the new
  // file is created exclusively, so nothing that stood there is ever written through.
  RemoveFolderFile(scratchPath);
  const QByteArray written = StringToCp1251(text);
  WriteFileBytes(scratchPath, written, true);
  // Read as the single-byte text the file holds, whatever other encoding its bytes might also
  // pass for; taken from the bytes just written rather than reopened by name, which a link put
  // there meanwhile could redirect.
  TStringList lines;
  for (const String& line : Cp1251ToString(written).split(QLatin1Char('\r'))) lines.Add(line);
  TMemIniFile scratch{String()};
  scratch.SetStrings(&lines);
  return scratch.ReadString(Text(MdbConsts::SLinkSection), Text(MdbConsts::SLinkDataSourceKey), String());
}
