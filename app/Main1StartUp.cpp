// The main window's start-up: "Config.txt", the COM port (with the choice box when the configured
// one does not exist), the access level, the port open, the first block reads and the fixed
// captions of the monitoring tables. Ends with Timer1 on, or earlier with a box.
#include "app/Main1.h"

#include "app/AppConsts.h"
#include "app/mSelCOM.h"
#include "app/settings/mflash.h"
#include "classes/IniFile.h"
#include "classes/Streams.h"
#include "classes/Strings.h"
#include "db/Fields.h"
#include "grid/memtable/MemTableEh.h"
#include "serial/ComPorts.h"
#include "system/Exceptions.h"
#include "system/FileReadError.h"
#include "system/FolderFile.h"
#include "system/RegularFile.h"
#include "system/ScopeGuard.h"
#include "ui/Dialogs.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int kFirstReadCalls = 10;

struct TConfig {
  int Port = 0;
  int NumRp = 3;
  int Pas = 1;
  String Lev0;
  String Lev1;
  int KS = 1;
};

TConfig ReadConfig(const String& path) {
  TIniFile ini(path);
  const String section = QStringLiteral("Options");
  TConfig config;
  config.Port = ini.ReadInteger(section, QStringLiteral("Port"), 0);
  config.NumRp = ini.ReadInteger(section, QStringLiteral("NumRp"), 3);
  // Zero or negative tries would make every request fail without a word on the line, and a
  // large count would freeze the window for minutes per silent request.
  if (config.NumRp < 1 || config.NumRp > 20) config.NumRp = 3;
  config.Pas = ini.ReadInteger(section, QStringLiteral("Pas"), 1);
  config.Lev0 = ini.ReadString(section, QStringLiteral("Lev0"), QStringLiteral("dwam"));
  config.Lev1 = ini.ReadString(section, QStringLiteral("Lev1"), QStringLiteral("4729"));
  config.KS = ini.ReadInteger(section, QStringLiteral("KS"), 1);
  return config;
}

// A box naming the file and why it cannot be written, then the end of the program.
[[noreturn]] void RefuseConfigFile(const char* text, const String& path, const String& reason) {
  ShowBox(Utf8(text).arg(path, reason), Utf8(SCapError), MB_OK | MB_ICONERROR);
  ExitProgram(1);
}

// The port goes into the file only while it is a regular file of the folder: a link is never
// written through (the file it points at keeps its own port), and the start-up stops naming it
// before a port is chosen in vain.
void RefuseLinkedConfig(const String& path) {
  const String obstacle = FolderFileObstacle(path);
  if (!obstacle.isEmpty()) RefuseConfigFile(SCannotWriteFile, path, obstacle);
}

// Only the port's value changes, as the profile functions write it: every other byte of the file
// stays (quoted codes, comments, repeated sections, line ends, the encoding). The file is read as
// every file of the folder is, never waiting on what stands under its name, and then holds either
// its old text or the new one, whatever stops the write.
void WritePort(const String& path, int port) {
  RefuseLinkedConfig(path);
  const TRegularFileRead file = ReadRegularFile(path);
  if (!file.Read()) RefuseConfigFile(SCannotReadFile, path, file.Reason);
  TMemIniFile ini{String()};
  ini.LoadFromBytes(file.Bytes);
  ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("Port"), port);
  const TFolderFileWrite written = RewriteFolderFile(path, ini.SaveToBytes());
  if (!written.Reason.isEmpty()) RefuseConfigFile(SCannotWriteFile, path, written.Reason);
}

// n of an entry "COMn": three characters skipped, then a decimal number; false when none follows.
bool ScanPortNumber(const std::string& entry, int& number) {
  if (entry.size() <= 3) return false;
  bool ok = false;
  const int value = String::fromStdString(entry.substr(3)).trimmed().toInt(&ok);
  if (!ok) return false;
  number = value;
  return true;
}

// Each first read is called until it returns 0, at most kFirstReadCalls times.
template <class TRead>
bool Retry(TRead read, int calls) {
  for (int i = 0; i < calls; ++i)
    if (read() == kBlockDone) return true;
  return false;
}

// A box naming the configured port's entry of "SerialComm.txt" when it names no device (the port
// is then missing for that reason); whether there was one. It says that "Config.txt" stays as it
// is only when it does: with several other ports the port box follows, and the chosen one is
// written.
bool NameEmptySerialCommEntry(const TComPortSources& sources, const String& serialCommPath, const std::string& portName,
                              bool configKept) {
  const std::vector<std::string> empty = EmptySerialCommEntries(sources);
  if (std::find(empty.begin(), empty.end(), portName) == empty.end()) return false;
  String text = Utf8(SEmptySerialCommEntry).arg(serialCommPath, String::fromStdString(portName));
  if (configKept) text += Utf8(SConfigLeftAsWritten);
  ShowBox(text, Utf8(SCapError), MB_OK | MB_ICONWARNING);
  return true;
}

}  // namespace

void RefuseSpecialFile(const String& path) {
  const String kind = SpecialFileKind(path);
  if (kind.isEmpty()) return;
  ShowBox(Utf8(SNotRegularFile).arg(path, kind), Utf8(SCapError), MB_OK | MB_ICONERROR);
  ExitProgram(1);
}

void RefuseUnreadableFile(const String& path) {
  const String reason = FileReadError(path);
  if (reason.isEmpty()) return;
  ShowBox(Utf8(SCannotReadFile).arg(path, reason), Utf8(SCapError), MB_OK | MB_ICONERROR);
  ExitProgram(1);
}

void EnsureFileExists(const String& path) {
  RefuseSpecialFile(path);
  // A file that exists but cannot be read is never taken for absent or replaced.
  RefuseUnreadableFile(path);
  try {
    TFileStream existing(path, fmOpenRead | fmShareDenyNone);
    return;
  } catch (const EFOpenError&) {
  }
  // A file that exists but cannot be read is never replaced: its contents would be lost. A
  // dangling link is not followed to create the file it names outside the folder.
  if (!FileExists(path)) {
    const TFolderFileWrite created = WriteFolderFile(path, QByteArray(), true);
    if (created.Reason.isEmpty()) return;
    if (!FolderFileObstacle(path).isEmpty()) RefuseConfigFile(SCannotCreateFileReason, path, created.Reason);
  }
  ShowBox(Utf8(SCannotCreateFile).arg(path), Utf8(SCapError), MB_OK | MB_ICONERROR);
  ExitProgram(1);
}

void TFMain::StartUp() {
  // Whatever way start-up ends, the pointer is the normal one afterwards.
  auto restoreCursor = Finally([&] { SetHourglass(false); });

  String serialComm = String::fromStdString(FComPortSources.SerialCommPath);
  if (!serialComm.startsWith(QLatin1Char('/'))) serialComm = GetCurrentDir() + QLatin1Char('/') + serialComm;
  RefuseSpecialFile(serialComm);
  // Its ports would be left out without a word, and another port taken instead.
  RefuseUnreadableFile(serialComm);
  std::vector<std::string> ports;
  for (const TComPort& port : ListComPorts(FComPortSources)) ports.push_back(port.Name);
  CycleCount = 0;

  const String configPath = GetCurrentDir() + QStringLiteral("/Config.txt");
  EnsureFileExists(configPath);
  const TConfig config = ReadConfig(configPath);
  Link().PortNumber = config.Port;
  Link().NumRp = config.NumRp;

  const std::string portName = Link().PortName().toStdString();
  if (std::find(ports.begin(), ports.end(), portName) == ports.end()) {
    if (ports.empty()) {
      ShowBox(Utf8(SNoComPorts), Utf8(SCapError), MB_OK | MB_ICONERROR);
      ExitProgram(0);
    }
    // The user's port stays in the file when only an empty entry hides it: the program takes
    // the one other port for this run, and the user's choice from the box is written as ever.
    const bool emptyEntry = NameEmptySerialCommEntry(FComPortSources, serialComm, portName, ports.size() == 1);
    if (ports.size() == 1) {
      int number = 0;
      if (ScanPortNumber(ports.front(), number)) Link().PortNumber = number;
      if (!emptyEntry) WritePort(configPath, Link().PortNumber);
    } else {
      RefuseLinkedConfig(configPath);
      assert(FSelCOM != nullptr);
      FSelCOM->ListBox1->GetItems()->Clear();
      for (const std::string& port : ports) FSelCOM->ListBox1->GetItems()->Add(String::fromStdString(port));
      SetHourglass(false);
      FSelCOM->ShowModal();
      WritePort(configPath, Link().PortNumber);
    }
  }

  FLev0 = config.Lev0;
  FLev1 = config.Lev1;
  ApplyAccessLevel(config.Pas);
  RestrictSettingsWindow();

  if (Link().OpenPort() != 0) return;  // the link has shown "Не могу открыть порт для связи!"

  BlockCheckEnabled = 1;
  BadBlockMask = 0;
  Link().FailCount = 0;
  Link().FailLimit = 10;
  if (config.KS == 0) BlockCheckEnabled = 0;

  EditMonitorTables();
  SetHourglass(true);

  if (!Retry([&] { return ReadKfVU(0); }, kFirstReadCalls)) ShowMessageLogged(Utf8(SNoUpperLevelCoefficients));
  if (!Retry([&] { return ReadSyncMode(0); }, kFirstReadCalls)) ShowMessageLogged(Utf8(SNoSyncMode));
  if (!Retry([&] { return ReadMeterConstant(0); }, kFirstReadCalls)) ShowMessageLogged(Utf8(SNoMeterConstant));
  for (int n = 0; n < 3; ++n) ReadStationInfo(n);
  Retry([&] { return ReadUserInfo(); }, kFirstReadCalls);
  Retry([&] { return ReadTerminalInfo(); }, kFirstReadCalls);

  FillTableCaptions();
  SetHourglass(false);
  Timer1->SetEnabled(true);
}

void TFMain::ApplyAccessLevel(int pas) {
  AccessLevel = 2;
  SetCaption(Utf8(SMainCaptionViewOnly));
  if (pas == 0) {
    AccessLevel = 0;
    SetCaption(Utf8(SMainCaptionNoCode));
    ApplyAccessControls();
    return;
  }
  // The code is a secret: the box does not echo it.
  const String code = InputBox(Utf8(SAccessCaption), Utf8(SAccessPrompt), String(), true);
  // An empty configured code would let an empty or cancelled entry in: it matches nothing.
  if (!FLev0.isEmpty() && code == FLev0) {
    AccessLevel = 0;
    SetCaption(Utf8(SMainCaptionLevel0));
  }
  if (!FLev1.isEmpty() && code == FLev1) {
    AccessLevel = 1;
    SetCaption(Utf8(SMainCaptionLevel1));
  }
  ApplyAccessControls();
}

// What a level may not use is hidden and disabled: a hidden button that stayed enabled could
// still be reached by keyboard or by a caller that only checks Enabled.
void TFMain::ApplyAccessControls() {
  const bool level0 = AccessLevel == 0;
  const bool level1 = AccessLevel == 1;
  for (TBitBtn* button : {BitBtn4, BitBtn6}) {
    button->SetVisible(level0);
    button->SetEnabled(level0);
  }
  BitBtn3->SetVisible(level0 || level1);
  BitBtn3->SetEnabled(level0 || level1);
}

// The settings window shows its factory side (everything right of the working side) only at
// level 0; below it the window is narrower, and what the width hides is hidden and disabled too,
// so that neither widening nor the keyboard brings it back. Level 1 also loses the write buttons
// of the factory side by name.
void TFMain::RestrictSettingsWindow() {
  if (!FFlash) return;
  FFlash->ApplyAccessWidth(AccessLevel);
  if (AccessLevel == 0) return;
  const int width = FFlash->GetWidth();
  for (int i = 0; i < FFlash->GetControlCount(); ++i) {
    TControl* control = FFlash->Controls(i);
    if (control->GetLeft() < width) continue;
    control->SetVisible(false);
    control->SetEnabled(false);
  }
  if (AccessLevel == 1) {
    for (TBitBtn* button : {FFlash->BitBtn19, FFlash->BitBtn25, FFlash->BitBtn30, FFlash->BitBtn20, FFlash->BitBtn12,
                            FFlash->BitBtn24}) {
      button->SetVisible(false);
      button->SetEnabled(false);
    }
  }
}

void TFMain::FillTableCaptions() {
  auto fill = [](TMemTableEh* table, const std::vector<std::pair<const char*, Variant>>& pairs) {
    table->Edit();
    for (const auto& [field, value] : pairs) table->FieldByName(Utf8(field))->SetValue(value);
    table->Post();
  };
  auto text = [](const char* utf8) { return Variant(Utf8(utf8)); };
  fill(tMon, {{"Пределы", text("Пределы")},
              {"MainSec", text("Ведущий (А)")},
              {"MainSec1", text("Ведомый (А)")},
              {"Измеряно", text("Измерено")},
              {"Задано", text("Задано")},
              {"Стабилизация", text("Стабил.")},
              {"Ток", text("Ток (А)")},
              {"Напряжение", text("Напряжение (В)")},
              {"Потенциал", text("Потенциал (В)")},
              {"PrR", text("Прерывестый режим")},
              {"ZgInvYes", text("Инвертор отключен")},
              {"ZgTmY", text("Вкл. (мс)")},
              {"ZgTmN", text("Выкл. (мс)")},
              {"TmY", Variant(1000)},
              {"TmN", Variant(2000)}});
  fill(mtDT, {{"Диапазон", text("Пороги вкл./выкл.")},
              {"Подключен", text("Датчик подключен")},
              {"Измерено", text("Измерено")},
              {"Перегрев", text("Защита")},
              {"Инвертор", text("Инвертор")},
              {"КМ", text("ККМ")},
              {"Выпрямитель", text("Выпрямит.")},
              {"Датчик3", text("Датчик 3")},
              {"Датчик4", text("Датчик 4")},
              {"NEnb", text("Защита разрешена")}});
  fill(tDop, {{"Выходная мощность, Вт", text("Выходная мощность, Вт")},
              {"Потребляемая мощность, Вт", text("Потребляемая мощность, Вт")},
              {"Сопротивление нагрузки, Ом", text("Сопротивление нагрузки, Ом")},
              {"КПД, %", text("КПД, %")},
              {"Счетчик электроэнергии, кВт*ч", text("Счетчик эл. энергии, кВт*ч")},
              {"NSVR", text("Счетчик времени работы, ч")},
              {"NSVZ", text("Счетчик времени защиты, ч")}});
  fill(tACP, {{"NBT", text("Быстрый ток, А")},
              {"NBP", text("Быстрый потенциал, В")},
              {"NR_SH", text("Признак релейный/ШИМ")},
              {"NShimRR", text("ШИМ релейного реж. (код/%)")},
              {"NShimIn", text("ШИМ инвертора (код/%)")},
              {"NKorT", text("Коррекция тока")},
              {"NSS", text("Счетчик ожид. синхр.")},
              {"NSCEE", text("Вход счет. эл. энергии")}});
  fill(tReg, {{"NZT", text("Заданный ток быстр. рег., А")},
              {"NZTRT", text("Заданный ток с учет. реж., А")},
              {"NIBRT", text("Интегральная часть быстрого регулятора тока")},
              {"NIRRT", text("Интегральная часть релейного режима (у.е./%)")},
              {"NIN", text("Интегральная часть напряжения (у.е./А)")},
              {"NIP", text("Интегральная часть потенциала (у.е./А)")}});
  // N7 stays empty: no flag stands beside it.
  fill(mtErr, {{"N1", text("Контрольной суммы ТУ")},
               {"N2", text("Обрыв ведомого")},
               {"N3", text("Перегрузка")},
               {"N4", text("Обрыв нагрузки")},
               {"N5", text("Контроллера потенциала")},
               {"N6", text("Обрыв дат. потенциала")},
               {"N8", text("Безопасный режим")},
               {"N9", text("Перегрев инвертора")},
               {"N10", text("Перегрев ККМ")},
               {"N11", text("Перегрев выпрямителя")},
               {"N12", text("Перегрев датчика 3")},
               {"N13", text("Перегрев датчика 4")},
               {"N14", text("Контроллера температуры")},
               {"N15", text("Датчика темпер. инверт.")},
               {"N16", text("Защиты для СВЗ")},
               {"N17", text("Перегрев")}});
}
