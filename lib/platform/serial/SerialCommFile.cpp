// Line-preserving reader and writer of the [SerialComm] section.
#include "serial/SerialCommFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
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

// The file's text, read only from a regular file and without waiting on whatever else stands
// under the name: a FIFO there would block the open for good.
std::string ReadRegularText(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return {};
  std::string text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      text.append(buffer, size_t(n));
    }
  }
  ::close(fd);
  return text;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadRegularText(path));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (lines.empty() && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
      line.erase(0, 3);  // a byte-order mark left by a Windows editor
    lines.push_back(line);
  }
  return lines;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string temp = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::trunc);
    if (!out)
      return false;
    for (const auto& l : lines)
      out << l << "\r\n";
    out.flush();
    if (!out) {
      int error = errno;
      std::remove(temp.c_str());
      errno = error;
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    int error = errno;
    std::remove(temp.c_str());
    errno = error;
    return false;
  }
  return true;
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
  auto lines = ReadLines(path);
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

bool WriteSerialCommEntry(const std::string& path, const std::string& key, const std::string& value) {
  auto lines = ReadLines(path);
  size_t begin, end;
  FindSection(lines, begin, end);
  std::string entry = key + "=" + value;
  if (begin == std::string::npos) {
    if (!lines.empty() && !Trim(lines.back()).empty())
      lines.push_back("");
    lines.push_back(std::string("[") + kSerialCommSection + "]");
    lines.push_back(entry);
    return WriteLines(path, lines);
  }
  bool replaced = false;
  for (size_t i = begin; i < end; ++i) {
    std::string k, v;
    if (!SplitEntry(lines[i], k, v) || !SameName(k, key))
      continue;
    if (!replaced) {
      lines[i] = entry;
      replaced = true;
    } else {
      lines.erase(lines.begin() + static_cast<long>(i));  // drop stale duplicates of the key
      --i;
      --end;
    }
  }
  if (!replaced) {
    // Insert after the section's last non-blank line so that blank separators stay below it.
    size_t at = end;
    while (at > begin && Trim(lines[at - 1]).empty())
      --at;
    lines.insert(lines.begin() + static_cast<long>(at), entry);
  }
  return WriteLines(path, lines);
}

bool RemoveSerialCommEntry(const std::string& path, const std::string& key) {
  auto lines = ReadLines(path);
  size_t begin, end;
  FindSection(lines, begin, end);
  if (begin == std::string::npos)
    return true;
  bool removed = false;
  for (size_t i = begin; i < end; ++i) {
    std::string k, v;
    if (SplitEntry(lines[i], k, v) && SameName(k, key)) {
      lines.erase(lines.begin() + static_cast<long>(i));
      --i;
      --end;
      removed = true;
    }
  }
  return !removed || WriteLines(path, lines);
}
