// The serial port the station link talks through.
//
// ISerialPort is what the link needs of a port: open a device exclusively, configure it
// (raw 8N1, baud, DTR), set the read and write time-outs, purge, drive DTR, write and read
// under the time-outs. TSerialPort implements it over termios and poll(). The link holds
// ports through the interface so that a fuzzer can feed it reply streams from memory; the
// tests and the program use TSerialPort on real devices and pseudo-terminals.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

struct pollfd;

// Read and write time-outs in milliseconds, with the meaning a Windows-style COM port gives them:
// a read ends when the requested bytes are in, when the gap between two received bytes exceeds
// ReadInterval (the first byte is awaited without it), or after ReadTotalMultiplier per requested
// byte plus ReadTotalConstant in total; a write is bounded by WriteTotalMultiplier per byte plus
// WriteTotalConstant. 0 switches the respective bound off.
struct TCommTimeouts {
  unsigned ReadInterval = 0;
  unsigned ReadTotalMultiplier = 0;
  unsigned ReadTotalConstant = 0;
  unsigned WriteTotalMultiplier = 0;
  unsigned WriteTotalConstant = 0;
};

// Port settings of one configuration step. Data bits, parity and stop bits are fixed at 8N1 and
// flow control is off, as the station's line needs.
struct TPortSettings {
  unsigned BaudRate = 19200;
  bool DtrControlEnabled = false;  // DTR raised while the port is open
};

// Purge flags, the values the link's algorithm is written with.
enum : unsigned {
  PURGE_TXABORT = 0x1,
  PURGE_RXABORT = 0x2,
  PURGE_TXCLEAR = 0x4,
  PURGE_RXCLEAR = 0x8,
};

class ISerialPort {
public:
  virtual ~ISerialPort() = default;

  // Opens the device for reading and writing, exclusively; false on failure (LastError tells why).
  virtual bool Open(const std::string& devicePath) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  virtual bool Configure(const TPortSettings& settings) = 0;
  virtual bool SetTimeouts(const TCommTimeouts& timeouts) = 0;
  // Suggested queue sizes. The kernel sizes its own queues, so this only checks the port is open.
  virtual bool SetupBuffers(unsigned inputSize, unsigned outputSize) = 0;
  virtual bool Purge(unsigned flags) = 0;
  // Clears a pending line error (break, framing, overrun) so that transfers go on.
  virtual bool ClearErrors() = 0;
  // Raises or drops DTR. Pseudo-terminals have no modem lines and refuse this; callers that
  // only pulse DTR as a courtesy to the station may ignore the result.
  virtual bool SetDtr(bool raised) = 0;

  // Writes count bytes within the write time-out; returns the number written, -1 on error.
  virtual int Write(const uint8_t* data, int count) = 0;
  // Reads up to count bytes within the read time-outs; returns the number read, -1 on error.
  virtual int Read(uint8_t* data, int count) = 0;

  // Bytes received and not yet read; -1 on error.
  virtual int InputWaiting() = 0;

  // Reads a reply of count bytes as Read does, and tells whether more bytes than the reply had
  // come when it was complete (the line then carries a longer frame than asked for). The surplus
  // stays to be purged or read.
  virtual int ReadReply(uint8_t* data, int count, bool& surplus) {
    const int got = Read(data, count);
    surplus = got == count && InputWaiting() > 0;
    return got;
  }

  // errno of the last failed call (0 when none failed).
  virtual int LastError() const = 0;
};

class TSerialPort : public ISerialPort {
public:
  TSerialPort() = default;
  ~TSerialPort() override;
  TSerialPort(const TSerialPort&) = delete;
  TSerialPort& operator=(const TSerialPort&) = delete;

  bool Open(const std::string& devicePath) override;
  void Close() override;
  bool IsOpen() const override { return FFd >= 0; }
  bool Configure(const TPortSettings& settings) override;
  bool SetTimeouts(const TCommTimeouts& timeouts) override;
  bool SetupBuffers(unsigned inputSize, unsigned outputSize) override;
  bool Purge(unsigned flags) override;
  bool ClearErrors() override;
  bool SetDtr(bool raised) override;
  int Write(const uint8_t* data, int count) override;
  int Read(uint8_t* data, int count) override;
  int InputWaiting() override;
  // Sees a surplus in the read that completes the reply (it asks for one byte more), not with a
  // call of its own.
  int ReadReply(uint8_t* data, int count, bool& surplus) override;
  int LastError() const override { return FError; }

  // How the port waits for its line, poll() on its one descriptor: > 0 with revents set when
  // ready, 0 after timeoutMs (-1: no bound), < 0 with errno on error; events 0 waits for the
  // time alone. A program can so serve its windows meanwhile. Null (the default): poll() and a
  // sleep, in place.
  using TWait = int (*)(pollfd& descriptor, int timeoutMs);
  void SetWait(TWait wait) { FWait = wait; }

  int Handle() const { return FFd; }
  const TCommTimeouts& GetTimeouts() const { return FTimeouts; }

  // System calls Read has made on this port since it was created: its waits for the line, its
  // sleeps while a reply is on the wire and its reads. A reply that comes at the line's speed
  // costs about four, however long it is; two once the port has seen that replies come so.
  uint64_t ReadSystemCalls() const { return FReadCalls.load(std::memory_order_relaxed); }

private:
  bool Fail(int error);
  int WaitLine(short events, int timeoutMs, short& revents);
  void WaitWhileOnTheWire(std::chrono::microseconds rest);
  bool MeasuresReply(int written);
  void NoteFirstBytes(bool measure, int written, std::chrono::steady_clock::time_point at);
  bool WaitForWholeReply(int written, int count, std::chrono::steady_clock::time_point start);
  int ReadBytes(uint8_t* data, int count, bool* surplus);
  int ReadWithin(uint8_t* data, int count, bool askOneMore);
  /// The steps of ReadWithin: waiting for the line before a read (read, wait again or stop) and
  /// sleeping while the rest of a reply is on the wire (true when it slept).
  enum TLineWait { lwRead, lwAgain, lwStop };
  TLineWait WaitForInput(int waitMs);
  bool SleepForReplyRest(int left, bool totalBounded, std::chrono::steady_clock::time_point total,
                         std::chrono::steady_clock::time_point lastByte);
  long ReadLine(uint8_t* data, int count, bool askOneMore);

  int FFd = -1;
  int FError = 0;
  TCommTimeouts FTimeouts;
  TWait FWait = nullptr;
  // Bytes written since the last read began, and when the first of them was written.
  int FWrittenBytes = 0;
  std::chrono::steady_clock::time_point FFirstWriteAt;
  // Whether replies come at the line's speed rather than at once, as last measured, and the
  // replies read since.
  bool FLineSpeedReplies = false;
  int FRepliesSinceMeasured = 0;
  // Whether a whole reply has come since the last write: the line holds nothing of ours then.
  bool FWrittenAnswered = false;
  // A byte that came after a whole reply (ReadReply's one byte more), not yet read or purged.
  bool FHasHeld = false;
  uint8_t FHeld = 0;
  // Time of one byte on the line at the configured speed; 0 before Configure.
  long FByteTimeUs = 0;
  // Counted atomically: a test or a benchmark may watch it from another thread.
  std::atomic<uint64_t> FReadCalls{0};
};

// termios speed constant for a baud rate; 0 when the rate is not one termios knows.
unsigned BaudToSpeed(unsigned baudRate);
// Baud rate of a termios speed constant; 0 when unknown.
unsigned SpeedToBaud(unsigned speed);
