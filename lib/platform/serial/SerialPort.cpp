// termios implementation of the serial port. Every wait is a poll() (or the wait the port is
// given) against a monotonic deadline, so the time-outs hold however the bytes are split into
// reads. A read does not wake for every byte: once the first bytes are in, it sleeps for the time
// the rest of the reply takes on the line and then takes what has come, so a reply costs a wait,
// two reads and a sleep. On a line whose replies come at its speed, a read after a request first
// sleeps for the request's and the reply's time on the line: a reply then costs a sleep and a read.
//
// The interval bound is counted from the read that took the bytes in, which may be up to that
// sleep after the last of them arrived: a pause inside a reply is allowed up to the sleep
// (at most kLongestLineWaitMs) longer than the interval says.
#include "serial/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0)
    return 0;
  // Round up so that a poll never ends a fraction of a millisecond before the deadline.
  return static_cast<int>(left) + 1;
}

bool Expired(Clock::time_point deadline) { return Clock::now() >= deadline; }

// Added to a reply's wire time: the last byte's way through the kernel.
constexpr std::chrono::microseconds kLineSlack{1000};
// The longest sleep for bytes on their way, well below the link's interval time-out.
constexpr int kLongestLineWaitMs = 40;
// Replies taken after a wait for their whole time on the line between two that measure it.
constexpr int kMeasureEvery = 16;

}  // namespace

unsigned BaudToSpeed(unsigned baudRate) {
  switch (baudRate) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return 0;
  }
}

unsigned SpeedToBaud(unsigned speed) {
  switch (speed) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
  }
}

TSerialPort::~TSerialPort() { Close(); }

bool TSerialPort::Fail(int error) {
  FError = error;
  return false;
}

int TSerialPort::WaitLine(short events, int timeoutMs, short& revents) {
  pollfd p{FFd, events, 0};
  const int r = FWait ? FWait(p, timeoutMs) : ::poll(&p, 1, timeoutMs);
  revents = p.revents;
  return r;
}

void TSerialPort::WaitWhileOnTheWire(std::chrono::microseconds rest) {
  if (!FWait) {
    std::this_thread::sleep_for(rest);
    return;
  }
  // Whole milliseconds, rounded up: the rest is never taken before it can have come.
  pollfd none{FFd, 0, 0};
  FWait(none, static_cast<int>((rest.count() + 999) / 1000));
}

bool TSerialPort::Open(const std::string& devicePath) {
  Close();
  FError = 0;
  int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return Fail(errno);
  // No sharing: the kernel's exclusive mode keeps other openers out, the advisory lock keeps
  // out a second instance of this program even where the exclusive mode does not bind (root).
  if (::ioctl(fd, TIOCEXCL) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = (errno == EWOULDBLOCK) ? EBUSY : errno;
    ::close(fd);
    return Fail(error);
  }
  FFd = fd;
  FByteTimeUs = 0;
  // What was learnt of the last line does not hold for this one.
  FWrittenBytes = 0;
  FWrittenAnswered = false;
  FHasHeld = false;
  FLineSpeedReplies = false;
  FRepliesSinceMeasured = 0;
  return true;
}

void TSerialPort::Close() {
  if (FFd < 0)
    return;
  // Give the exclusive mode up explicitly: it outlives our descriptor while anyone else holds
  // the device open (a simulator keeps its end open), and would refuse our own next open.
  ::ioctl(FFd, TIOCNXCL);
  ::close(FFd);
  FFd = -1;
  FByteTimeUs = 0;
}

bool TSerialPort::Configure(const TPortSettings& settings) {
  if (FFd < 0)
    return Fail(EBADF);
  unsigned speed = BaudToSpeed(settings.BaudRate);
  if (speed == 0)
    return Fail(EINVAL);
  termios tio{};
  if (::tcgetattr(FFd, &tio) != 0)
    return Fail(errno);
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | ISTRIP);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0)
    return Fail(errno);
  if (::tcsetattr(FFd, TCSANOW, &tio) != 0)
    return Fail(errno);
  // 8N1: ten bits on the line per byte.
  FByteTimeUs = static_cast<long>(10'000'000 / settings.BaudRate);
  // DTR follows the control setting; a line without modem lines (a pseudo-terminal) refuses
  // this, which does not make the configuration fail.
  SetDtr(settings.DtrControlEnabled);
  FError = 0;
  return true;
}

bool TSerialPort::SetTimeouts(const TCommTimeouts& timeouts) {
  if (FFd < 0)
    return Fail(EBADF);
  FTimeouts = timeouts;
  return true;
}

bool TSerialPort::SetupBuffers(unsigned, unsigned) {
  if (FFd < 0)
    return Fail(EBADF);
  return true;
}

bool TSerialPort::Purge(unsigned flags) {
  if (FFd < 0)
    return Fail(EBADF);
  bool input = flags & PURGE_RXCLEAR;
  bool output = flags & PURGE_TXCLEAR;
  if (input)
    FHasHeld = false;
  // Only bytes the driver still holds are discarded on the sending side. A pseudo-terminal holds
  // none: what was written has already left for the other end, where it may still wait for the
  // kernel to hand it on, and flushing here would take it from the other end's input (a request
  // written a moment before would then never arrive). Nor does a line whose station has answered
  // all that was written.
  int held = 0;
  if (output && (FWrittenAnswered || (::ioctl(FFd, TIOCOUTQ, &held) == 0 && held == 0)))
    output = false;
  if (!input && !output)
    return true;  // aborting pending operations: there are none with blocking I/O
  int queue = input && output ? TCIOFLUSH : (input ? TCIFLUSH : TCOFLUSH);
  if (::tcflush(FFd, queue) != 0)
    return Fail(errno);
  return true;
}

bool TSerialPort::ClearErrors() {
  if (FFd < 0)
    return Fail(EBADF);
  return true;
}

bool TSerialPort::SetDtr(bool raised) {
  if (FFd < 0)
    return Fail(EBADF);
  int bits = TIOCM_DTR;
  if (::ioctl(FFd, raised ? TIOCMBIS : TIOCMBIC, &bits) != 0)
    return Fail(errno);
  return true;
}

int TSerialPort::Write(const uint8_t* data, int count) {
  if (FFd < 0) {
    Fail(EBADF);
    return -1;
  }
  FError = 0;
  unsigned bound = FTimeouts.WriteTotalMultiplier * static_cast<unsigned>(count) + FTimeouts.WriteTotalConstant;
  bool bounded = FTimeouts.WriteTotalMultiplier != 0 || FTimeouts.WriteTotalConstant != 0;
  auto deadline = Clock::now() + std::chrono::milliseconds(bound);
  if (FWrittenBytes == 0)
    FFirstWriteAt = Clock::now();
  int done = 0;
  while (done < count) {
    ssize_t n = ::write(FFd, data + done, static_cast<size_t>(count - done));
    if (n > 0) {
      done += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno != EAGAIN) {
      Fail(errno);
      return done > 0 ? done : -1;
    }
    if (bounded && Expired(deadline))
      break;
    short revents = 0;
    int r = WaitLine(POLLOUT, bounded ? MillisecondsLeft(deadline) : -1, revents);
    if (r < 0 && errno != EINTR) {
      Fail(errno);
      break;
    }
    if (r > 0 && (revents & (POLLERR | POLLNVAL | POLLHUP))) {
      Fail(EIO);
      break;
    }
  }
  FWrittenBytes += done;
  if (done > 0)
    FWrittenAnswered = false;
  return done;
}

// Whether this reply, the first after a request, is one that measures how the line answers:
// every reply until one came at the line's speed, then one in kMeasureEvery.
bool TSerialPort::MeasuresReply(int written) {
  if (written == 0 || FByteTimeUs == 0)
    return false;
  if (FLineSpeedReplies && ++FRepliesSinceMeasured < kMeasureEvery)
    return false;
  FRepliesSinceMeasured = 0;
  return true;
}

// A measuring reply's first bytes that came no sooner than its request could cross the line
// show a line that takes its time.
void TSerialPort::NoteFirstBytes(bool measure, int written, Clock::time_point at) {
  if (measure)
    FLineSpeedReplies = at - FFirstWriteAt >= std::chrono::microseconds(written * FByteTimeUs);
}

// A reply at the line's speed is not complete before the request and the reply have crossed the
// line: when replies come so, wait that long first and take the reply in one read, instead of
// waking for its first byte as well. Returns whether it waited.
bool TSerialPort::WaitForWholeReply(int written, int count, Clock::time_point start) {
  if (!FLineSpeedReplies || written == 0 || FByteTimeUs == 0)
    return false;
  const auto due =
      FFirstWriteAt + std::chrono::microseconds(static_cast<long>(written + count) * FByteTimeUs) + kLineSlack;
  auto rest = std::chrono::duration_cast<std::chrono::microseconds>(due - start);
  rest = std::min<std::chrono::microseconds>(rest, std::chrono::milliseconds(kLongestLineWaitMs));
  if (rest.count() <= 0)
    return false;
  ++FReadCalls;
  WaitWhileOnTheWire(rest);
  return true;
}

int TSerialPort::Read(uint8_t* data, int count) { return ReadBytes(data, count, nullptr); }

int TSerialPort::ReadReply(uint8_t* data, int count, bool& surplus) { return ReadBytes(data, count, &surplus); }

// One read of the line; askOneMore takes a byte beyond count as well, into FHeld.
long TSerialPort::ReadLine(uint8_t* data, int count, bool askOneMore) {
  if (!askOneMore)
    return ::read(FFd, data, static_cast<size_t>(count));
  iovec parts[2] = {{data, static_cast<size_t>(count)}, {&FHeld, 1}};
  const ssize_t n = ::readv(FFd, parts, 2);
  if (n > count) {
    FHasHeld = true;
    return count;
  }
  return n;
}

int TSerialPort::ReadBytes(uint8_t* data, int count, bool* surplus) {
  int got = 0;
  if (FFd < 0 || count <= 0 || !FHasHeld) {
    got = ReadWithin(data, count, surplus != nullptr);
  } else {
    // The byte that came after the last reply is the first of this read.
    FHasHeld = false;
    data[0] = FHeld;
    const int rest = ReadWithin(data + 1, count - 1, surplus != nullptr);
    got = rest < 0 ? 1 : rest + 1;
  }
  if (surplus)
    *surplus = got == count && FHasHeld;
  return got;
}

namespace {
// How long to wait for the line before the next read: the interval bound starts with the first
// byte; before it only the total bound applies (-1: no bound).
int ReadWaitMs(const TCommTimeouts& timeouts, bool totalBounded, Clock::time_point total, int got,
               Clock::time_point lastByte) {
  int wait = -1;
  if (totalBounded)
    wait = MillisecondsLeft(total);
  if (got > 0 && timeouts.ReadInterval != 0) {
    int interval = MillisecondsLeft(lastByte + std::chrono::milliseconds(timeouts.ReadInterval));
    wait = wait < 0 ? interval : std::min(wait, interval);
  }
  return wait;
}
}  // namespace

TSerialPort::TLineWait TSerialPort::WaitForInput(int waitMs) {
  short revents = 0;
  ++FReadCalls;
  int r = WaitLine(POLLIN, waitMs, revents);
  if (r < 0) {
    if (errno == EINTR)
      return lwAgain;
    Fail(errno);
    return lwStop;
  }
  if (r == 0)
    return lwAgain;  // the next round sees the expired bound and stops
  if (revents & POLLNVAL) {
    Fail(EBADF);
    return lwStop;
  }
  return lwRead;
}

// The rest of the reply follows at the line's speed: sleep for its time on the wire and take it
// in one read, instead of waking for each byte.
bool TSerialPort::SleepForReplyRest(int left, bool totalBounded, Clock::time_point total, Clock::time_point lastByte) {
  auto rest = std::chrono::microseconds(static_cast<long>(left) * FByteTimeUs) + kLineSlack;
  rest = std::min<std::chrono::microseconds>(rest, std::chrono::milliseconds(kLongestLineWaitMs));
  if (totalBounded)
    rest = std::min(rest, std::chrono::duration_cast<std::chrono::microseconds>(total - lastByte));
  if (rest.count() <= 0)
    return false;
  ++FReadCalls;
  WaitWhileOnTheWire(rest);
  return true;
}

int TSerialPort::ReadWithin(uint8_t* data, int count, bool askOneMore) {
  if (FFd < 0) {
    Fail(EBADF);
    return -1;
  }
  FError = 0;
  bool totalBounded = FTimeouts.ReadTotalMultiplier != 0 || FTimeouts.ReadTotalConstant != 0;
  auto start = Clock::now();
  auto total = start + std::chrono::milliseconds(FTimeouts.ReadTotalMultiplier * static_cast<unsigned>(count) +
                                                 FTimeouts.ReadTotalConstant);
  int got = 0;
  Clock::time_point lastByte{};
  const int written = FWrittenBytes;
  FWrittenBytes = 0;
  const bool measure = MeasuresReply(written);
  // A measuring reply is awaited byte by byte from its first.
  bool waitForLine = !WaitForWholeReply(measure ? 0 : written, count, start);
  while (got < count) {
    if (waitForLine) {
      const int wait = ReadWaitMs(FTimeouts, totalBounded, total, got, lastByte);
      if (wait == 0)
        break;
      const TLineWait ready = WaitForInput(wait);
      if (ready == lwStop)
        break;
      if (ready == lwAgain)
        continue;
    }
    const bool afterSleep = !waitForLine;
    waitForLine = true;
    ++FReadCalls;
    const long n = ReadLine(data + got, count - got, askOneMore);
    if (n > 0) {
      lastByte = Clock::now();
      NoteFirstBytes(measure && got == 0, written, lastByte);
      got += static_cast<int>(n);
      if (got < count && FByteTimeUs > 0)
        waitForLine = !SleepForReplyRest(count - got, totalBounded, total, lastByte);
      continue;
    }
    // A raw line reads nothing as 0 bytes: after the sleep that only means no byte came; after
    // a wait that said bytes were there, it is the end of the line.
    if ((n < 0 && (errno == EAGAIN || errno == EINTR)) || (n == 0 && afterSleep))
      continue;
    // End of file or an I/O error: the other end has gone (a hung-up line).
    Fail(n < 0 ? errno : EIO);
    break;
  }
  if (got == count)
    FWrittenAnswered = true;
  if (got == 0 && FError != 0)
    return -1;
  return got;
}

int TSerialPort::InputWaiting() {
  if (FFd < 0) {
    Fail(EBADF);
    return -1;
  }
  int n = 0;
  if (::ioctl(FFd, FIONREAD, &n) != 0) {
    Fail(errno);
    return -1;
  }
  return n + (FHasHeld ? 1 : 0);
}
