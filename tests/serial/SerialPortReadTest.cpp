// The port's read under the link's time-outs on a real pseudo-terminal: a reply costs a
// handful of system calls however it is spread over the line, a reply that stops halfway ends
// after the interval time-out, and a slow stream inside the time-outs comes in whole.
#include "SerialTestSupport.h"

namespace {

class SerialPortReadTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FPort.Open(FPty.SlavePath));
    ASSERT_TRUE(FPort.Configure({19200, false}));
    ASSERT_TRUE(FPort.SetTimeouts(TStationLink::LinkTimeouts()));
  }
  // Waits until the port has made at least calls read system calls since the mark.
  bool WaitForCalls(uint64_t mark, uint64_t calls) {
    return WaitUntil([&] { return FPort.ReadSystemCalls() >= mark + calls; });
  }
  void Send(const Bytes& bytes) {
    if (!bytes.empty())
      [[maybe_unused]] ssize_t w = ::write(FPty.Master, bytes.data(), bytes.size());
  }

  TTempDir FDir;
  TPtyPair FPty{FDir};
  TSerialPort FPort;
  std::thread FWriter;
};

Bytes Pattern(int size) {
  Bytes b(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i)
    b[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 1);
  return b;
}

TEST_F(SerialPortReadTest, ReplyCostsAFewCallsHoweverItIsSpread) {
  // The reply's first byte comes while the read waits for it, the rest in pieces of four bytes
  // (about the line's speed) once the read has taken the first.
  for (int size : {1, 2, 17, 65, 255}) {
    const Bytes reply = Pattern(size);
    const uint64_t mark = FPort.ReadSystemCalls();
    FWriter = std::thread([&] {
      if (!WaitForCalls(mark, 1))
        return;
      Send({reply[0]});
      if (size > 1 && WaitForCalls(mark, 3)) {
        for (size_t at = 1; at < reply.size(); at += 4) {
          Send(Bytes(reply.begin() + static_cast<long>(at),
                     reply.begin() + static_cast<long>(std::min(reply.size(), at + 4))));
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
    });
    Bytes got(reply.size() + 1, 0);
    EXPECT_EQ(FPort.Read(got.data(), size), size) << size << " bytes";
    FWriter.join();
    got.resize(reply.size());
    EXPECT_EQ(got, reply) << size << " bytes";
    // A wait, a read, a sleep for the rest's time on the line and a read; a piece that came late
    // for the sleep costs another sleep and read. Waking for every piece would cost two calls
    // a piece.
    EXPECT_LE(FPort.ReadSystemCalls() - mark, 8u * ((size + 63) / 64)) << size << " bytes";
  }
}

TEST_F(SerialPortReadTest, ReplyThatStopsHalfwayEndsAfterTheIntervalTimeOut) {
  // 17 bytes are expected (a total bound of 1.7 s); 8 come and the line goes quiet.
  const Bytes reply = Pattern(8);
  const uint64_t mark = FPort.ReadSystemCalls();
  FWriter = std::thread([&] {
    if (WaitForCalls(mark, 1))
      Send(reply);
  });
  uint8_t got[17] = {};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FPort.Read(got, 17), 8);
  FWriter.join();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(Bytes(got, got + 8), reply);
  EXPECT_GE(ms, 100);   // the line was quiet for the whole interval
  EXPECT_LT(ms, 1700);  // and the read did not wait out the total bound
  EXPECT_LE(FPort.ReadSystemCalls() - mark, 6u);
}

TEST_F(SerialPortReadTest, SlowStreamInsideTheTimeOutsComesInWhole) {
  // 12 bytes, one every 10 ms: far inside the 100 ms interval and the 1.2 s total.
  const Bytes reply = Pattern(12);
  const uint64_t mark = FPort.ReadSystemCalls();
  FWriter = std::thread([&] {
    if (!WaitForCalls(mark, 1))
      return;
    for (uint8_t b : reply) {
      Send({b});
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  uint8_t got[12] = {};
  EXPECT_EQ(FPort.Read(got, 12), 12);
  FWriter.join();
  EXPECT_EQ(Bytes(got, got + 12), reply);
}

TEST_F(SerialPortReadTest, TrickleDoesNotOutlastTheTotalBound) {
  // 4 bytes are expected: 400 ms in all. The first comes after 350 ms and the others 60 ms
  // apart, each inside the interval; the fourth would come at 530 ms, after the total bound.
  const Bytes reply = Pattern(4);
  const uint64_t mark = FPort.ReadSystemCalls();
  std::atomic<bool> stop{false};
  FWriter = std::thread([&] {
    if (!WaitForCalls(mark, 1))
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    for (uint8_t b : reply) {
      if (stop)
        return;
      Send({b});
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
  });
  uint8_t got[4] = {};
  const int n = FPort.Read(got, 4);
  stop = true;
  FWriter.join();
  EXPECT_GE(n, 1);
  EXPECT_LT(n, 4);
}

TEST_F(SerialPortReadTest, ARequestAnsweredAtTheLineSpeedCostsAWaitAndARead) {
  // The first reply comes later than its request could have crossed the line. From then on the
  // port waits for a request's and its reply's time on the line before it reads: a reply whose
  // first half is in at once and whose second half follows while the read waits is taken in one
  // read. Waking for the first half would cost a wait, a read, a sleep and a read.
  const Bytes request = {0x02, 0x20, 0x00, 0xC7};
  for (int i = 0; i < 5; ++i) {
    const Bytes reply = Pattern(65 - i);
    const Bytes firstHalf(reply.begin(), reply.begin() + 32), secondHalf(reply.begin() + 32, reply.end());
    ASSERT_EQ(FPort.Write(request.data(), 4), 4);
    Bytes seen(4, 0);
    ASSERT_TRUE(WaitUntil([&] { return ::read(FPty.Master, seen.data(), 4) == 4; }));
    EXPECT_EQ(seen, request);
    const uint64_t mark = FPort.ReadSystemCalls();
    if (i == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));  // 4 bytes take 2.1 ms on the line
      Send(reply);
    } else {
      Send(firstHalf);
      FWriter = std::thread([&] {
        if (WaitForCalls(mark, 1))
          Send(secondHalf);
      });
    }
    Bytes got(reply.size(), 0);
    EXPECT_EQ(FPort.Read(got.data(), static_cast<int>(reply.size())), static_cast<int>(reply.size())) << "reply " << i;
    if (FWriter.joinable())
      FWriter.join();
    EXPECT_EQ(got, reply) << "reply " << i;
    if (i > 0)
      EXPECT_EQ(FPort.ReadSystemCalls() - mark, 2u) << "reply " << i;
  }
}

TEST_F(SerialPortReadTest, AReplysSurplusIsSeenAndStaysForTheNextReadOrAPurge) {
  // The bytes after a whole reply are seen by the read that completes it; they stay on the port,
  // in their order, until they are read or purged.
  struct TCase {
    int Extra;
    bool PurgeThem;
  };
  for (const TCase c : {TCase{0, false}, TCase{1, false}, TCase{3, false}, TCase{1, true}, TCase{3, true}}) {
    const Bytes reply = Pattern(17);
    Bytes all = reply;
    for (int i = 0; i < c.Extra; ++i)
      all.push_back(static_cast<uint8_t>(0xA0 + i));
    Send(all);
    ASSERT_TRUE(WaitUntil([&] { return FPort.InputWaiting() == static_cast<int>(all.size()); }));
    Bytes got(reply.size(), 0);
    bool surplus = true;
    EXPECT_EQ(FPort.ReadReply(got.data(), static_cast<int>(got.size()), surplus), static_cast<int>(got.size()));
    EXPECT_EQ(got, reply);
    EXPECT_EQ(surplus, c.Extra > 0) << "extra " << c.Extra;
    EXPECT_EQ(FPort.InputWaiting(), c.Extra);
    if (c.Extra == 0)
      continue;
    if (c.PurgeThem) {
      ASSERT_TRUE(FPort.Purge(PURGE_RXCLEAR));
      EXPECT_EQ(FPort.InputWaiting(), 0);
      uint8_t none = 0;
      EXPECT_EQ(FPort.Read(&none, 1), 0) << "a purged byte was read";
      continue;
    }
    Bytes rest(static_cast<size_t>(c.Extra), 0);
    EXPECT_EQ(FPort.Read(rest.data(), c.Extra), c.Extra);
    EXPECT_EQ(rest, Bytes(all.begin() + static_cast<long>(reply.size()), all.end()));
    EXPECT_EQ(FPort.InputWaiting(), 0);
  }
}

TEST_F(SerialPortReadTest, NothingArrivingCostsOneWait) {
  const uint64_t mark = FPort.ReadSystemCalls();
  uint8_t got[2];
  EXPECT_EQ(FPort.Read(got, 2), 0);
  // A poll may end a moment before its deadline and be repeated once.
  EXPECT_LE(FPort.ReadSystemCalls() - mark, 2u);
}

}  // namespace
