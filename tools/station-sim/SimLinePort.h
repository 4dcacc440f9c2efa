// A station answering on the caller's thread: for a client that runs the simulated station in
// its own process. TSimLinePort is the client's serial port on the station's pseudo-terminal;
// every write hands the bytes to the station before it returns, and the station takes them in
// and puts its reply on the line there and then. The client's read time-outs thus start with
// the reply already waiting, however late a busy machine would have run a station thread.
// Only a fault that makes a reply late on purpose (slow bytes) or leaves it out makes a read
// wait.
#pragma once

#include "serial/SerialPort.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TSimServer;

// Upper bound of the waits for the pseudo-terminal's own handing on of bytes (a kernel worker
// that a loaded machine may run late); the bytes are always on their way, so it is never met
// but by a broken line.
inline constexpr int kSimLineWaitMs = 10000;

// Reads exactly count bytes from the master end fd (non-blocking), waiting for them as they
// come through; fewer only when the line breaks or kSimLineWaitMs pass.
std::vector<uint8_t> SimReadLine(int fd, size_t count);
// Bytes waiting to be read at the terminal's slave end, through a descriptor of it; -1 on error.
int SimQueued(int slaveFd);
// Waits until at least count bytes wait to be read at the slave end.
void SimAwaitQueued(int slaveFd, int count);

class TSimLinePort : public ISerialPort {
public:
  // serve(count, sentMs): the station takes in the count bytes just written, sent from sentMs on
  // (SimNowMs's clock), and answers them. linePath is the station's terminal: a port opened on
  // another device is a plain port.
  using TServe = std::function<void(size_t count, double sentMs)>;
  TSimLinePort(std::string linePath, TServe serve) : FLinePath(std::move(linePath)), FServe(std::move(serve)) {}

  bool Open(const std::string& devicePath) override;
  void Close() override { FPort.Close(); }
  bool IsOpen() const override { return FPort.IsOpen(); }
  bool Configure(const TPortSettings& settings) override { return FPort.Configure(settings); }
  bool SetTimeouts(const TCommTimeouts& timeouts) override { return FPort.SetTimeouts(timeouts); }
  bool SetupBuffers(unsigned inputSize, unsigned outputSize) override { return FPort.SetupBuffers(inputSize, outputSize); }
  bool Purge(unsigned flags) override;
  bool ClearErrors() override { return FPort.ClearErrors(); }
  bool SetDtr(bool raised) override { return FPort.SetDtr(raised); }
  int Write(const uint8_t* data, int count) override;
  int Read(uint8_t* data, int count) override;
  int ReadReply(uint8_t* data, int count, bool& surplus) override;
  int InputWaiting() override { return FPort.InputWaiting(); }
  int LastError() const override { return FPort.LastError(); }

private:
  std::string FLinePath;
  TServe FServe;
  TSerialPort FPort;
  bool FOnLine = false;
  // Writes without a read or purge between them are one transmission: its bytes follow each
  // other on the line from its first write on, however the client's thread was held up
  // between the writes.
  bool FSending = false;
  double FSentMs = 0;
};

// A port on server's line (the server started with ServeOnCaller).
std::unique_ptr<ISerialPort> MakeSimLinePort(TSimServer& server);
