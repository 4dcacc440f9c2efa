// Discovery of serial devices and the merge with "SerialComm.txt".
#include "serial/ComPorts.h"

#include "serial/SerialCommFile.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <linux/serial.h>
#include <map>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Numbers n of the entries "<prefix>n" of dir, ascending.
std::vector<int> NumberedEntries(const std::string& dir, const std::string& prefix) {
  // "ttyS12" gives 12. Entries with just the prefix, other characters or more than six digits are
  // skipped, which keeps stoi in range. The sort is numeric, so ttyS10 follows ttyS2.
  std::vector<int> numbers;
  DIR* d = ::opendir(dir.c_str());
  if (!d)
    return numbers;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
      continue;
    std::string digits = name.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }) ||
        digits.size() > 6)
      continue;
    numbers.push_back(std::stoi(digits));
  }
  ::closedir(d);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// A /dev/ttyS node exists for every possible 8250 port; only those with a UART behind them
// count. The kernel names the UART type in sysfs; without that attribute we ask the driver.
bool HasUart(const TComPortSources& s, const std::string& name) {
  // Without a "device" link no hardware stands behind the node. A readable "type" attribute
  // decides at once.
  std::string sys = s.SysClassTty + "/" + name;
  if (!Exists(sys + "/device"))
    return false;
  std::ifstream typeFile(sys + "/type");
  int type = -1;
  if (typeFile >> type)
    return type != PORT_UNKNOWN;
  int fd = ::open((s.DevDir + "/" + name).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return true;  // cannot tell (no permission): list it, opening it will say why it fails
  serial_struct info{};
  // A failed TIOCGSERIAL counts as a UART; only a reported PORT_UNKNOWN excludes the port.
  bool uart = ::ioctl(fd, TIOCGSERIAL, &info) != 0 || info.type != PORT_UNKNOWN;
  ::close(fd);
  return uart;
}

}  // namespace

// "com3" gives 3; "COM", "COM0" and "COM1a" give -1.
int ParseComNumber(const std::string& name) {
  if (name.size() < 4 || ::toupper(name[0]) != 'C' || ::toupper(name[1]) != 'O' || ::toupper(name[2]) != 'M')
    return -1;
  std::string digits = name.substr(3);
  if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
    return -1;
  int n = std::stoi(digits);
  return n >= 1 ? n : -1;
}

// System ports get consecutive numbers from 1: UART ttyS first, then ttyUSB, then ttyACM. With
// UARTs at ttyS0 and ttyS3 plus ttyUSB0, that gives COM1, COM2 and COM3.
std::vector<TComPort> ListComPorts(const TComPortSources& sources) {
  std::map<int, std::string> byNumber;
  if (sources.ScanSystem) {
    int next = 1;
    for (int n : NumberedEntries(sources.DevDir, "ttyS")) {
      std::string name = "ttyS" + std::to_string(n);
      if (HasUart(sources, name))
        byNumber[next++] = sources.DevDir + "/" + name;
    }
    for (const char* prefix : {"ttyUSB", "ttyACM"})
      for (int n : NumberedEntries(sources.DevDir, prefix))
        byNumber[next++] = sources.DevDir + "/" + prefix + std::to_string(n);
  }
  // A file entry replaces a scanned port of the same number or adds a new one. Empty entries are
  // skipped here, and the map yields ascending COM numbers.
  for (const auto& [key, value] : ReadSerialCommEntries(sources.SerialCommPath)) {
    int n = ParseComNumber(key);
    if (n > 0 && !value.empty())
      byNumber[n] = value;
  }
  std::vector<TComPort> ports;
  for (const auto& [n, path] : byNumber)
    ports.push_back({n, "COM" + std::to_string(n), path});
  return ports;
}

// Lists the COM names the file leaves without a device path, which ListComPorts ignores.
std::vector<std::string> EmptySerialCommEntries(const TComPortSources& sources) {
  std::vector<std::string> names;
  for (const auto& [key, value] : ReadSerialCommEntries(sources.SerialCommPath)) {
    const int n = ParseComNumber(key);
    if (n > 0 && value.empty())
      names.push_back("COM" + std::to_string(n));
  }
  return names;
}

// Rescans on every call and compares names case-sensitively; an unknown name gives an empty path.
std::string FindComPortPath(const std::string& name, const TComPortSources& sources) {
  for (const auto& port : ListComPorts(sources))
    if (port.Name == name)
      return port.Path;
  return {};
}
