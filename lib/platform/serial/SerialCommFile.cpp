// Line-preserving reader and writer of the [SerialComm] section.
#include "serial/SerialCommFile.h"

#include "system/FolderFile.h"
#include "system/RegularFile.h"

#include <QFile>

#include <strings.h>
#include <vector>

namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos)
    return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool SameName(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// "[Name]" -> Name; empty when the line is no section header.
std::string SectionOf(const std::string& line) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']')
    return {};
  return Trim(t.substr(1, t.size() - 2));
}

bool IsSectionLine(const std::string& line) { return !SectionOf(line).empty(); }

// Splits "key=value"; false for comments, blank lines and lines without '='.
bool SplitEntry(const std::string& line, std::string& key, std::string& value) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#')
    return false;
  size_t eq = t.find('=');
  if (eq == std::string::npos)
    return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return !key.empty();
}

// The file's lines as they stand, each with its own line end, and the byte-order mark a Windows
// editor may have put before them: a write changes one entry and gives every other byte back.
struct TLines {
  std::string Mark;
  std::vector<std::string> Text;  // without the line end
  std::vector<std::string> Ends;  // "\r\n", "\n" or "" (a last line without one)
};

// Read only from a regular file and without waiting on whatever else stands under the name: a
// FIFO there would block the open for good.
TLines ReadLines(const std::string& path) {
  TLines lines;
  const TRegularFileRead file = ReadRegularFile(QFile::decodeName(path.c_str()));
  std::string text = file.Read() ? file.Bytes.toStdString() : std::string();
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    lines.Mark = text.substr(0, 3);
    text.erase(0, 3);
  }
  for (size_t at = 0; at < text.size();) {
    const size_t feed = text.find('\n', at);
    const size_t stop = feed == std::string::npos ? text.size() : feed;
    const bool cr = stop > at && text[stop - 1] == '\r';
    lines.Text.push_back(text.substr(at, stop - at - (cr ? 1 : 0)));
    lines.Ends.push_back(feed == std::string::npos ? std::string() : cr ? "\r\n" : "\n");
    at = feed == std::string::npos ? text.size() : feed + 1;
  }
  return lines;
}

// The line end of a new line: the file's own, CR LF in a file that has none yet.
std::string NewLineOf(const TLines& lines) {
  for (const std::string& end : lines.Ends)
    if (!end.empty())
      return end;
  return "\r\n";
}

void InsertLine(TLines& lines, size_t at, const std::string& text) {
  const std::string end = NewLineOf(lines);
  // A last line without its end gets one before a line follows it.
  if (at == lines.Text.size() && at > 0 && lines.Ends[at - 1].empty())
    lines.Ends[at - 1] = end;
  lines.Text.insert(lines.Text.begin() + static_cast<long>(at), text);
  lines.Ends.insert(lines.Ends.begin() + static_cast<long>(at), end);
}

void EraseLine(TLines& lines, size_t at) {
  lines.Text.erase(lines.Text.begin() + static_cast<long>(at));
  lines.Ends.erase(lines.Ends.begin() + static_cast<long>(at));
}

// Through the one writer of whole files: the file holds its old text or the new one, stays the
// file it is (mode, owner, hard links), and a link under the name is refused, not replaced.
bool WriteLines(const std::string& path, const TLines& lines, std::string* reason) {
  std::string text = lines.Mark;
  for (size_t i = 0; i < lines.Text.size(); ++i)
    text += lines.Text[i] + lines.Ends[i];
  const TFolderFileWrite written =
      RewriteFolderFile(QFile::decodeName(path.c_str()), QByteArray(text.data(), qsizetype(text.size())));
  if (written.Reason.isEmpty())
    return true;
  if (reason != nullptr)
    *reason = written.Reason.toStdString();
  return false;
}

// Index range [begin, end) of the section's entry lines; begin = npos when absent.
void FindSection(const std::vector<std::string>& lines, size_t& begin, size_t& end) {
  begin = std::string::npos;
  end = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (begin == std::string::npos) {
      if (SameName(SectionOf(lines[i]), kSerialCommSection))
        begin = i + 1;
    } else if (IsSectionLine(lines[i])) {
      end = i;
      return;
    }
  }
}

}  // namespace

std::map<std::string, std::string> ReadSerialCommEntries(const std::string& path) {
  std::map<std::string, std::string> entries;
  const std::vector<std::string> lines = ReadLines(path).Text;
  size_t begin, end;
  FindSection(lines, begin, end);
  if (begin == std::string::npos)
    return entries;
  for (size_t i = begin; i < end; ++i) {
    std::string key, value;
    if (SplitEntry(lines[i], key, value))
      entries[key] = value;  // a later duplicate wins, as with an INI reader
  }
  return entries;
}

bool WriteSerialCommEntry(const std::string& path, const std::string& key, const std::string& value,
                          std::string* reason) {
  TLines lines = ReadLines(path);
  size_t begin, end;
  FindSection(lines.Text, begin, end);
  std::string entry = key + "=" + value;
  if (begin == std::string::npos) {
    if (!lines.Text.empty() && !Trim(lines.Text.back()).empty())
      InsertLine(lines, lines.Text.size(), "");
    InsertLine(lines, lines.Text.size(), std::string("[") + kSerialCommSection + "]");
    InsertLine(lines, lines.Text.size(), entry);
    return WriteLines(path, lines, reason);
  }
  bool replaced = false;
  for (size_t i = begin; i < end; ++i) {
    std::string k, v;
    if (!SplitEntry(lines.Text[i], k, v) || !SameName(k, key))
      continue;
    if (!replaced) {
      lines.Text[i] = entry;
      replaced = true;
    } else {
      EraseLine(lines, i);  // drop stale duplicates of the key
      --i;
      --end;
    }
  }
  if (!replaced) {
    // Insert after the section's last non-blank line so that blank separators stay below it.
    size_t at = end;
    while (at > begin && Trim(lines.Text[at - 1]).empty())
      --at;
    InsertLine(lines, at, entry);
  }
  return WriteLines(path, lines, reason);
}

bool RemoveSerialCommEntry(const std::string& path, const std::string& key, std::string* reason) {
  TLines lines = ReadLines(path);
  size_t begin, end;
  FindSection(lines.Text, begin, end);
  if (begin == std::string::npos)
    return true;
  bool removed = false;
  for (size_t i = begin; i < end; ++i) {
    std::string k, v;
    if (SplitEntry(lines.Text[i], k, v) && SameName(k, key)) {
      EraseLine(lines, i);
      --i;
      --end;
      removed = true;
    }
  }
  return !removed || WriteLines(path, lines, reason);
}
