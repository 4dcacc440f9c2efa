// The simulator's run loop: a pseudo-terminal whose slave end the program opens as a COM port,
// the station's protocol engine and physics on the master end, the registration in
// "SerialComm.txt", the memory image, the request log (SimRequestLog.h), and the control socket
// through which faults are switched at run time.
//
// Control commands (one per line on the control socket, or through Command()):
//   fault NAME [COUNT|on|off]  NAME: silence, bad-checksum, bad-ack, slow, erase-fail,
//                              write-fail; COUNT applies it to the next COUNT requests,
//                              on (the default) until switched off
//   cut N                      the next write is cut off after N data bytes (a power cut)
//   corrupt BLOCK              spoils a checksummed FLASH block (korizm, parreg, parzt, prr,
//                              cee, regs, codes1..codes4, korizm2, info0..info2, kfvu)
//   disconnect | reconnect     pull the cable / plug it back
//   load-break on|off          cut the load off / restore it
//   overheat on|off            heat the inverter beyond its protection threshold
//   flag NAME|all on|off       raise or drop a fault flag the station reports in RAM (the
//                              physics goes on as before): sensor-fault, potential-controller,
//                              overheat, load-break, overload, potential-break, svz-protection,
//                              temperature-controller, inverter-overheat, pfc-overheat,
//                              rectifier-overheat, sensor3-overheat, sensor4-overheat,
//                              led-break, checksum, safe-mode
//   clear                      every fault and raised flag off
//   save                       save the memory image now
//   status                     one line with the active faults and counters
// Each command is answered with one line: "ok ..." or "error: ...".
#pragma once

#include "SimPhysics.h"
#include "SimRequestLog.h"
#include "SimStation.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

struct TSimOptions {
  int ComNumber = 9;
  bool Paced = false;
  int SyncMode = 0;
  std::string ImagePath;                            // empty: no image
  std::string SerialCommPath = "SerialComm.txt";    // empty: do not register
  std::string ControlPath;                          // empty: no control socket
  std::string LogPath;                              // empty: no request log
  std::vector<std::string> StartCommands;           // run before the first byte (fault options)
};

// Time of one byte on the station's line: 10 bits at 19200 baud, in milliseconds.
inline constexpr double kSimByteTimeMs = 10.0 * 1000.0 / 19200.0;

class TSimServer {
public:
  explicit TSimServer(TSimOptions options);
  ~TSimServer();
  TSimServer(const TSimServer&) = delete;
  TSimServer& operator=(const TSimServer&) = delete;

  // Prepares memory, pseudo-terminal, registration and control socket; false with a reason.
  bool Start(std::string& error);
  const std::string& SlavePath() const { return FSlave; }

  // Serves the line until Stop(); saves the image and removes the registration at the end.
  void Run();
  // Ends Run() from any thread or from a signal handler.
  void Stop();
  // Moves the station on by `seconds` at once, from any thread: for a client that polls faster
  // than the line allows and still wants the values to change between its requests as they do
  // between real polls.
  void Advance(double seconds);

  // Runs one control command; thread-safe.
  std::string Command(const std::string& line);

  template <class F>
  auto WithMemory(F f) {
    std::lock_guard<std::mutex> lock(FMutex);
    return f(FMemory, FPhysics);
  }
  TSimCounters Counters();

private:
  void ServeInput();
  void SendReply(const TSimReply& reply, double startMs);
  bool WaitUntil(double deadlineMs, bool abortOnInput);
  void WriteByte(uint8_t byte);
  void FlushOutput();
  void AcceptClient();
  void ServeClient(size_t index);
  void SaveIfDirty();
  void Shutdown();
  std::string RunCommand(const std::string& line);  // with Mutex held

  TSimOptions FOptions;
  TSimMemory FMemory;
  TSimPhysics FPhysics;
  TSimStation FStation{FMemory};
  TSimRequestLog FLog;
  std::mutex FMutex;
  int FMaster = -1;
  int FSlaveHold = -1;
  std::string FSlave;
  int FWakePipe[2] = {-1, -1};
  int FListener = -1;
  struct TClient {
    int Fd;
    std::string Pending;
  };
  std::vector<TClient> FClients;
  double FLineFreeMs = 0;  // paced: when the last received byte has finished arriving
  // Reply bytes the pseudo-terminal could not take yet (its reader has stopped reading): they
  // wait here, so that the loop never blocks on the line and keeps serving the control socket.
  std::string FOutput;
  bool FDirty = false;
  std::atomic<bool> FStopping{false};
  bool FRegistered = false;
};

double SimNowMs();
