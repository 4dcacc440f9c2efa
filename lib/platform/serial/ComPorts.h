// The list of COM ports: the system's serial devices named COM1, COM2, ... in a stable order
// (UARTs /dev/ttyS* that really exist, then /dev/ttyUSB*, then /dev/ttyACM*, each by number),
// plus the entries COMn=/dev/... of "SerialComm.txt", which add names or replace the device
// behind a name. The list is ordered by port number.
#pragma once

#include <string>
#include <vector>

struct TComPort {
  int Number = 0;    // n of "COMn"
  std::string Name;  // "COMn"
  std::string Path;  // device path
};

// Where the list is looked for; tests point these at fixtures.
struct TComPortSources {
  std::string DevDir = "/dev";
  std::string SysClassTty = "/sys/class/tty";
  std::string SerialCommPath = "SerialComm.txt";  // relative: the current directory
  bool ScanSystem = true;
};

std::vector<TComPort> ListComPorts(const TComPortSources& sources = {});

// Names "COMn" of the entries of "SerialComm.txt" that name no device ("COM9="): such an entry
// adds no port, and a program that looks for that port can say why it is missing.
std::vector<std::string> EmptySerialCommEntries(const TComPortSources& sources = {});

// Device path of the port named name ("COM9"), exact and case-sensitive as the program compares
// port names; empty when no such port is listed.
std::string FindComPortPath(const std::string& name, const TComPortSources& sources = {});

// n of "COMn" (case-insensitive prefix, n >= 1); -1 for anything else.
int ParseComNumber(const std::string& name);
