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

#include "SimLinePort.h"
#include "SimPhysics.h"
#include "SimRequestLog.h"
#include "SimStation.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

struct pollfd;

struct TSimOptions {
  int ComNumber = 9;
  bool Paced = false;
  int SyncMode = 0;
  std::string ImagePath;                            // empty: no image
  std::string SerialCommPath = "SerialComm.txt";    // empty: do not register
  std::string ControlPath;                          // empty: no control socket
  std::string LogPath;                              // empty: no request log
  std::vector<std::string> StartCommands;           // run before the first byte (fault options)
  // The line is served on the client's thread through ServeLine() (see SimLinePort.h), not by
  // Run(): for a client in the simulator's own process.
  bool ServeOnCaller = false;
  // The pause between two received bytes that ends a frame (0: none does). Served by Run(), a
  // byte counts as arrived when the loop reads it: a client that floods the line faster than a
  // busy machine runs the loop sets 0, so that the loop's own delays never cut its frames.
  double FrameGapMs = kSimFrameGapMs;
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
  // With ServeOnCaller: takes in the count bytes the client has just written, sent from sentMs
  // on, and answers them; returns once the reply is waiting at the client's end. A slow reply
  // leaves only its first byte there: Run() sends the others one gap apart and drops them when
  // the next request comes, as a straggling station does.
  void ServeLine(size_t count, double sentMs);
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
  /// The steps of Run: the descriptors to wait on (the line, the wake pipe, the listener, the
  /// clients), how long to wait, serving those that are ready and the physics step when it is due.
  std::vector<pollfd> PollSet(bool lineHere) const;
  int PollWaitMs(double lastStep, bool lineHere);
  void ServePolled(const std::vector<pollfd>& fds);
  void StepPhysicsIfDue(double& lastStep);
  void ServeInput();
  void Feed(const uint8_t* bytes, size_t count, double nowMs);
  void SendStraggler();
  void Wake();
  void DropStraggler();
  void SendReply(const TSimReply& reply, double startMs);
  bool WaitUntil(double deadlineMs, bool abortOnInput);
  void WriteByte(uint8_t byte);
  void FlushOutput();
  void AcceptClient();
  void ServeClient(size_t index);
  void SaveIfDirty();
  void Shutdown();
  std::string RunCommand(const std::string& line);  // with Mutex held
  // The steps of RunCommand: "fault NAME [on|off|COUNT]", "flag NAME|all [on|off]", "status".
  std::string RunFaultCommand(const std::string& name, const std::string& countText);
  std::string RunFlagCommand(const std::string& name, const std::string& onOff);
  std::string StatusText();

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
  unsigned long FBytesSent = 0;  // reply bytes the line took
  // With ServeOnCaller: the line's writes (the caller's and Run()'s straggling bytes) one at a
  // time.
  std::mutex FLineMutex;
  struct TStraggler {
    std::vector<uint8_t> Bytes;
    size_t Next = 0;
    double DueMs = 0;
    int GapMs = 0;
  };
  TStraggler FStraggler;
  bool FDirty = false;
  std::atomic<bool> FStopping{false};
  bool FRegistered = false;
};

double SimNowMs();
