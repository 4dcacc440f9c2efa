// station-sim: a simulated station on a pseudo-terminal, for the demo and the end-to-end tests.
#include "SimServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The server that OnSignal stops; it is null until main sets it just before installing the
// handlers, and null again once Run returns, so a signal outside that span does nothing.
TSimServer* Running = nullptr;

// Handler for SIGINT and SIGTERM: it asks the running server to stop, which lets Run return and
// main exit with status 0.
void OnSignal(int) {
  if (Running)
    Running->Stop();
}

// Printed by --help. It describes the options that ApplyFlagOption and ApplyValueOption turn into
// TSimOptions and start commands.
const char kUsage[] =
    "Usage: station-sim [options]\n"
    "\n"
    "Simulates a cathodic-protection station on a pseudo-terminal. Prints the terminal's path\n"
    "as its first line, registers it as COM<N> in \"SerialComm.txt\" of the current directory\n"
    "(section [SerialComm]; other entries are kept; the entry is removed at exit) and answers\n"
    "the station protocol until SIGINT or SIGTERM. The baud changes of the program's open\n"
    "sequence mean nothing on a pseudo-terminal: they are accepted and the line is served as\n"
    "the station's 19200-baud line throughout.\n"
    "\n"
    "Options:\n"
    "  --help               this text\n"
    "  --com N              register as COM<N> (default 9)\n"
    "  --paced              take request bytes and send reply bytes at the real 19200-baud byte\n"
    "                       time (10 bits a byte); a reply still going out when a new request\n"
    "                       begins is dropped\n"
    "  --image FILE         load the memory image from FILE (created with the defaults when it\n"
    "                       does not exist); save it after every write and erase and at exit\n"
    "  --sync-mode M        synchronisation mode of a fresh memory: 0 single, 53 leading,\n"
    "                       202 led (default 0); an image brings its own\n"
    "  --control PATH       accept control commands on the Unix socket PATH (see below)\n"
    "  --log FILE           write one line per request received to FILE (created anew),\n"
    "                       flushed per line: TIME KIND ADDRESS COUNT [DATA] [no-answer]\n"
    "                       TIME monotonic milliseconds at the request's first byte; KIND hello,\n"
    "                       read-ram, read-eeprom, write-eeprom, read-flash, write-flash,\n"
    "                       erase-flash; ADDRESS the byte address in hex; COUNT words for RAM\n"
    "                       and FLASH reads, bytes otherwise, - for hello and erase; DATA the\n"
    "                       written bytes in hex; no-answer when the station stayed silent\n"
    "Faults at start (each can also be switched at run time):\n"
    "  --fault NAME[:COUNT] NAME: silence, bad-checksum, bad-ack, slow (bytes 150 ms apart),\n"
    "                       erase-fail, write-fail; for the next COUNT requests, else always\n"
    "  --cut-write N        cut the next write off after N data bytes (a power cut)\n"
    "  --corrupt BLOCK      spoil a FLASH block: korizm, parreg, parzt, prr, cee, regs,\n"
    "                       codes1..codes4, korizm2, info0..info2, kfvu\n"
    "  --disconnected       start with the cable pulled: nothing is received or answered\n"
    "  --load-break         start with the load cut off\n"
    "  --overheat           start with the inverter overheating\n"
    "\n"
    "Control socket: one command a line, each answered with one line \"ok ...\" or \"error: ...\":\n"
    "  fault NAME [COUNT|on|off], cut N, corrupt BLOCK, disconnect, reconnect,\n"
    "  load-break on|off, overheat on|off, flag NAME|all on|off, clear, save, status\n"
    "  flag NAME: a fault flag the station reports, raised over what it computes: sensor-fault,\n"
    "  potential-controller, overheat, load-break, overload, potential-break, svz-protection,\n"
    "  temperature-controller, inverter-overheat, pfc-overheat, rectifier-overheat,\n"
    "  sensor3-overheat, sensor4-overheat, led-break (shown with --sync-mode 53), checksum,\n"
    "  safe-mode\n"
    "for example:  echo 'fault silence 3' | socat - UNIX-CONNECT:/tmp/sim.ctl\n"
    "          or  python3 -c \"import socket;s=socket.socket(socket.AF_UNIX);"
    "s.connect('/tmp/sim.ctl');s.send(b'status\\n');print(s.recv(200).decode())\"\n";

// Accepts only whole decimal text: empty text, trailing characters ("12x" leaves end on 'x') and
// values beyond ±1000000 fail, and value is then left as it was. "-1" passes.
bool ParseInt(const char* text, int& value) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!*text || *end != '\0' || v < -1000000 || v > 1000000)
    return false;
  value = static_cast<int>(v);
  return true;
}

// Exit status 2 marks a command-line error; a server that cannot start exits with 1 instead.
int Fail(const std::string& message) {
  std::fprintf(stderr, "station-sim: %s\n%s", message.c_str(), "Try 'station-sim --help'.\n");
  return 2;
}

// Options without a value; false for any other.
bool ApplyFlagOption(const std::string& name, TSimOptions& options) {
  // The start conditions are queued in the wording of the control-socket commands from the usage
  // text, for example "load-break on". Only --paced sets a field directly.
  if (name == "--paced")
    options.Paced = true;
  else if (name == "--disconnected")
    options.StartCommands.push_back("disconnect");
  else if (name == "--load-break")
    options.StartCommands.push_back("load-break on");
  else if (name == "--overheat")
    options.StartCommands.push_back("overheat on");
  else
    return false;
  return true;
}

// Must name every option that ApplyValueOption handles. A name missing here is reported as unknown
// before its value is looked at.
bool TakesValue(const std::string& name) {
  for (const char* known : {"--com", "--image", "--sync-mode", "--control", "--log", "--fault", "--cut-write", "--corrupt"})
    if (name == known)
      return true;
  return false;
}

// Applies an option's value (none when the command line ends after the option); the error to
// report when the value is missing or wrong, else an empty text.
std::string ApplyValueOption(const std::string& name, const char* v, TSimOptions& options) {
  // ParseInt writes straight into ComNumber, so "--com 0" parses and is then refused by the "from
  // 1" check.
  if (name == "--com") {
    if (!v || !ParseInt(v, options.ComNumber) || options.ComNumber < 1)
      return "--com takes a port number from 1";
  } else if (name == "--image") {
    if (!v)
      return "--image takes a file name";
    options.ImagePath = v;
  } else if (name == "--sync-mode") {
    // Only the three listed synchronisation modes pass. "--sync-mode 5" parses but is refused.
    if (!v || !ParseInt(v, options.SyncMode) ||
        (options.SyncMode != 0 && options.SyncMode != 53 && options.SyncMode != 202))
      return "--sync-mode takes 0, 53 or 202";
  } else if (name == "--control") {
    if (!v)
      return "--control takes a socket path";
    options.ControlPath = v;
  } else if (name == "--log") {
    if (!v)
      return "--log takes a file name";
    options.LogPath = v;
  } else if (name == "--fault") {
    if (!v)
      return "--fault takes a fault name";
    // NAME[:COUNT] becomes a fault command: "slow:3" gives "fault slow 3", and "silence" gives
    // "fault silence" with no count. Neither the name nor the count is checked here.
    std::string f = v;
    size_t colon = f.find(':');
    options.StartCommands.push_back("fault " + f.substr(0, colon) +
                                    (colon == std::string::npos ? "" : " " + f.substr(colon + 1)));
  } else if (name == "--cut-write") {
    if (!v)
      return "--cut-write takes a byte count";
    // The byte count is passed on as text and is not checked here.
    options.StartCommands.push_back(std::string("cut ") + v);
  } else if (name == "--corrupt") {
    if (!v)
      return "--corrupt takes a block name";
    options.StartCommands.push_back(std::string("corrupt ") + v);
  }
  // An empty text means the option was applied.
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  TSimOptions options;
  // Options are handled left to right, and the first error ends the program. "--com 0 --help"
  // therefore fails with status 2 before --help is reached.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (ApplyFlagOption(a, options))
      continue;
    if (!TakesValue(a))
      return Fail("unknown option '" + a + "'");
    // Advancing i consumes the value, so it is not read as the next option. At the end of argv, v
    // is null and each value option reports its own missing-value error.
    const char* v = i + 1 < argc ? argv[++i] : nullptr;
    const std::string error = ApplyValueOption(a, v, options);
    if (!error.empty())
      return Fail(error);
  }

  TSimServer server(options);
  std::string error;
  // A start failure exits with status 1, after its own message and without the usage hint.
  if (!server.Start(error)) {
    std::fprintf(stderr, "station-sim: %s\n", error.c_str());
    return 1;
  }
  // The terminal path is the first line on stdout. The flush pushes it out at once even when
  // stdout is a pipe, so a parent reading that line does not wait for buffered output.
  std::printf("%s\n", server.SlavePath().c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "station-sim: COM%d on %s%s\n", options.ComNumber, server.SlavePath().c_str(),
               options.Paced ? " (paced at 19200 baud)" : "");

  // The pointer is set before the handlers are installed, so a signal arriving right after
  // installation finds the server.
  Running = &server;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // With SIGPIPE ignored, a write to a peer that has closed returns an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  server.Run();
  // Cleared after Run returns, so a later signal does not reach a server that is about to be
  // destroyed.
  Running = nullptr;
  return 0;
}
