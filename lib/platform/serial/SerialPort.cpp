// termios implementation of the serial port. Every wait is a poll() against a monotonic
// deadline, so the time-outs hold however the bytes are split into reads. A read does not wake
// for every byte: once the first byte is in, the terminal itself gathers the rest under its
// inter-byte timer (VMIN/VTIME), so a reply that comes in one burst costs one wait and one read.
#include "serial/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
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
  FFileFlags = ::fcntl(fd, F_GETFL);
  FRaw = false;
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
  FRaw = false;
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
  FRaw = FFileFlags >= 0;
  FReadMinimum = 0;
  FReadTime = 0;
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
  // Only bytes the driver still holds are discarded on the sending side. A pseudo-terminal holds
  // none: what was written has already left for the other end, where it may still wait for the
  // kernel to hand it on, and flushing here would take it from the other end's input (a request
  // written a moment before would then never arrive).
  int held = 0;
  if (output && ::ioctl(FFd, TIOCOUTQ, &held) == 0 && held == 0)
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
    pollfd p{FFd, POLLOUT, 0};
    int r = ::poll(&p, 1, bounded ? MillisecondsLeft(deadline) : -1);
    if (r < 0 && errno != EINTR) {
      Fail(errno);
      break;
    }
    if (r > 0 && (p.revents & (POLLERR | POLLNVAL | POLLHUP))) {
      Fail(EIO);
      break;
    }
  }
  return done;
}

int TSerialPort::GatherCount(int wanted, int totalLeftMs) const {
  const unsigned interval = FTimeouts.ReadInterval;
  // The terminal's timer counts tenths of a second up to 25.5 s.
  if (!FRaw || wanted < 2 || interval == 0 || interval % 100 != 0 || interval > 25500)
    return 0;
  // The kernel hands a read over in pieces of 64 bytes and waits for VMIN only within one.
  int gather = std::min(wanted, 64);
  // The first byte is in; each later one may take up to one interval. The read asks for no
  // more bytes than can come before the total deadline, and waits again for the rest.
  if (FTimeouts.ReadTotalMultiplier != 0 || FTimeouts.ReadTotalConstant != 0)
    gather = std::min(gather, 1 + totalLeftMs / static_cast<int>(interval));
  return gather >= 2 ? gather : 0;
}

bool TSerialPort::SetReadMode(int minimum, int deciseconds) {
  if (minimum == FReadMinimum && deciseconds == FReadTime)
    return true;
  termios tio{};
  ++FReadCalls;
  if (::tcgetattr(FFd, &tio) != 0)
    return Fail(errno);
  tio.c_cc[VMIN] = static_cast<cc_t>(minimum);
  tio.c_cc[VTIME] = static_cast<cc_t>(deciseconds);
  ++FReadCalls;
  if (::tcsetattr(FFd, TCSANOW, &tio) != 0)
    return Fail(errno);
  FReadMinimum = minimum;
  FReadTime = deciseconds;
  return true;
}

ssize_t TSerialPort::ReadGathering(uint8_t* data, int wanted, int gather) {
  if (!SetReadMode(gather, static_cast<int>(FTimeouts.ReadInterval / 100)))
    return -1;
  // The terminal's timer works only on a blocking read; writes stay non-blocking, so the flag
  // is cleared for this one read.
  ++FReadCalls;
  if (::fcntl(FFd, F_SETFL, FFileFlags & ~O_NONBLOCK) != 0) {
    Fail(errno);
    return -1;
  }
  ++FReadCalls;
  ssize_t n = ::read(FFd, data, static_cast<size_t>(wanted));
  const int readError = errno;
  ++FReadCalls;
  ::fcntl(FFd, F_SETFL, FFileFlags);
  errno = readError;
  return n;
}

int TSerialPort::Read(uint8_t* data, int count) {
  if (FFd < 0) {
    Fail(EBADF);
    return -1;
  }
  FError = 0;
  bool totalBounded = FTimeouts.ReadTotalMultiplier != 0 || FTimeouts.ReadTotalConstant != 0;
  auto start = Clock::now();
  auto total = start + std::chrono::milliseconds(FTimeouts.ReadTotalMultiplier * static_cast<unsigned>(count) +
                                                 FTimeouts.ReadTotalConstant);
  const auto interval = std::chrono::milliseconds(FTimeouts.ReadInterval);
  int got = 0;
  Clock::time_point lastByte{};
  while (got < count) {
    // The interval bound starts with the first byte; before it only the total bound applies.
    int wait = -1;
    if (totalBounded)
      wait = MillisecondsLeft(total);
    if (got > 0 && FTimeouts.ReadInterval != 0) {
      int intervalLeft = MillisecondsLeft(lastByte + interval);
      wait = wait < 0 ? intervalLeft : std::min(wait, intervalLeft);
    }
    if (wait == 0)
      break;
    pollfd p{FFd, POLLIN, 0};
    ++FReadCalls;
    int r = ::poll(&p, 1, wait);
    if (r < 0) {
      if (errno == EINTR)
        continue;
      Fail(errno);
      break;
    }
    if (r == 0)
      continue;  // the next round sees the expired bound and stops
    if (p.revents & POLLNVAL) {
      Fail(EBADF);
      break;
    }
    const int wanted = count - got;
    const int gather = GatherCount(wanted, totalBounded ? MillisecondsLeft(total) : 0);
    const auto readStart = Clock::now();
    ssize_t n;
    if (gather > 0) {
      n = ReadGathering(data + got, wanted, gather);
    } else {
      ++FReadCalls;
      n = ::read(FFd, data + got, static_cast<size_t>(wanted));
    }
    if (n > 0) {
      got += static_cast<int>(n);
      lastByte = Clock::now();
      // A gathering read that ends short after a whole interval has seen the line go quiet for
      // longer than the interval allows; one that ends sooner was interrupted by a signal.
      if (gather > 0 && n < gather && lastByte - readStart >= interval)
        break;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
      continue;
    // End of file or an I/O error: the other end has gone (a hung-up line).
    Fail(n < 0 ? errno : EIO);
    break;
  }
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
  return n;
}
