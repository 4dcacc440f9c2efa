// The six requests on a real pseudo-terminal against a scripted peer: the bytes on the wire,
// the replies that are accepted and refused, the tries, the lock-out and the status texts.
#include "SerialTestSupport.h"
#include "app/StationLinkFrames.h"

namespace {

Bytes WithChecksum(Bytes data) {
  data.push_back(LinkChecksum(data.data(), static_cast<int>(data.size())));
  return data;
}

class LinkRequestTest : public ::testing::Test {
protected:
  // Opens the link on a fresh pty; responder answers everything after the hello frame.
  void Open(TScriptedPeer::Responder responder) {
    FRespond = std::move(responder);
    FPeer = std::make_unique<TScriptedPeer>(
        FPty,
        [this](const Bytes& r, int i) {
          if (r == Bytes{0x01, 0x00, 0xE4})
            return TScriptedPeer::TReply{{kLinkAck}};
          return FRespond(r, i);
        });
    FLink = std::make_unique<TStationLink>(FHost, [this] { return FPeer->MakePort(); }, FPty.Sources());
    FLink->PortNumber = 5;
    FLink->WaitAfterFirstOpen = [] {};
    ASSERT_EQ(FLink->OpenPort(), 0);
    ASSERT_TRUE(FPeer->WaitForAnswers(1));
    FHost.Events.clear();
  }
  // Requests seen after the hello frame.
  std::vector<Bytes> Requests() {
    auto all = FPeer->Requests();
    if (!all.empty() && all.front() == Bytes{0x01, 0x00, 0xE4})
      all.erase(all.begin());
    return all;
  }
  // Everything the peer got after the hello frame, in one piece.
  Bytes WireAfterHello() {
    Bytes all;
    for (const Bytes& r : FPeer->Requests())
      all.insert(all.end(), r.begin(), r.end());
    const Bytes hello{0x01, 0x00, 0xE4};
    if (all.size() >= hello.size() && std::equal(hello.begin(), hello.end(), all.begin()))
      all.erase(all.begin(), all.begin() + static_cast<long>(hello.size()));
    return all;
  }
  // Waits until the peer has got at least size bytes after the hello frame.
  bool WaitForWire(size_t size) {
    return WaitUntil([&] { return WireAfterHello().size() >= size; });
  }
  void TearDown() override {
    FLink.reset();
    FPeer.reset();
  }

  TTempDir FDir;
  TPtyPair FPty{FDir};
  TRecordingHost FHost;
  TScriptedPeer::Responder FRespond;
  std::unique_ptr<TScriptedPeer> FPeer;
  std::unique_ptr<TStationLink> FLink;
};

TEST_F(LinkRequestTest, RequestsPutTheirExactFramesOnTheWire) {
  // The peer takes each request in by its frame: a write's data frame is part of its request.
  Open(
      [](const Bytes& r, int) {
        switch (r[0]) {
          case 0x02: return TScriptedPeer::TReply{WithChecksum(Bytes(((r[2] >> 3) ? (r[2] >> 3) : 32) * 2, 0x11))};
          case 0x04: return TScriptedPeer::TReply{WithChecksum(Bytes(r[2], 0x22))};
          case 0x06: return TScriptedPeer::TReply{WithChecksum(Bytes(r[3] * 2, 0x33))};
          default: return TScriptedPeer::TReply{{kLinkAck}};
        }
      });
  uint8_t buf[600];
  const uint8_t data[3] = {0x10, 0x20, 0x30};
  struct TCase {
    std::function<uint32_t()> Call;
    Bytes Wire;
  };
  const std::vector<TCase> cases = {
      {[&] { return FLink->ReadRam(0x40, 32, buf, 1); }, {0x02, 0x20, 0x00, 0xC7}},
      {[&] { return FLink->ReadRam(0x1A, 10, buf, 1); }, {0x02, 0x0D, 0x50, 0xBA}},
      {[&] { return FLink->ReadRam(0xFFE, 1, buf, 1); }, {0x02, 0xFF, 0x0F, 0xF5}},
      {[&] { return FLink->ReadEeprom(0, 16, buf, 1); }, {0x04, 0x00, 0x10, 0xF1}},
      {[&] { return FLink->ReadFlash(0x6140, 16, buf, 1); }, {0x06, 0xA0, 0x30, 0x10, 0x03}},
      {[&] { return FLink->EraseFlash(0x7800, 1); }, {0x08, 0x00, 0x3C, 0xA1}},
      {[&] { return FLink->WriteEeprom(0, 3, data, 1); }, {0x05, 0x00, 0x03, 0xED, 0x10, 0x20, 0x30, 0x85}},
      {[&] { return FLink->WriteFlash(0x6042, 3, data, 1); },
       {0x07, 0x21, 0x30, 0x03, 0xBE, 0x10, 0x20, 0x30, 0x85}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].Call(), 0u) << "case " << i;
    auto seen = Requests();
    ASSERT_EQ(seen.size(), i + 1);
    EXPECT_EQ(seen.back(), cases[i].Wire) << "case " << i;
  }
}

TEST_F(LinkRequestTest, ReadDeliversDataAndChecksumOnlyForAVerifiedReply) {
  // The first reply to each request is the variant under test; the table says whether the read
  // may pass (with one try) and the peer counts the tries.
  struct TCase {
    const char* Name;
    Bytes Reply;
    int FirstGapMs;
    bool Ok;
  };
  const Bytes good = WithChecksum({1, 2, 3, 4});
  Bytes wrongSum = good;
  wrongSum.back() ^= 0x01;
  Bytes garbled = good;
  garbled[1] ^= 0x40;
  Bytes longer = good;
  longer.push_back(0x00);
  const std::vector<TCase> cases = {
      {"good", good, 0, true},
      {"short", Bytes(good.begin(), good.end() - 1), 0, false},
      {"long", longer, 0, false},
      {"wrong checksum", wrongSum, 0, false},
      {"garbled data", garbled, 0, false},
      {"silent", {}, 0, false},
      {"pause over the interval time-out", good, 300, false},
  };
  std::atomic<size_t> current{0};
  Open([&](const Bytes&, int) { return TScriptedPeer::TReply{cases[current].Reply, 0, cases[current].FirstGapMs}; });
  for (current = 0; current < cases.size(); ++current) {
    const TCase& c = cases[current];
    uint8_t buf[8];
    std::fill(std::begin(buf), std::end(buf), 0xCC);
    uint32_t r = FLink->ReadEeprom(0x20, 4, buf, 1);
    EXPECT_EQ(r, c.Ok ? 0u : 0xFFFFu) << c.Name;
    if (c.Ok)
      EXPECT_EQ(Bytes(buf, buf + 5), good) << c.Name;
    else
      EXPECT_EQ(Bytes(buf, buf + 5), Bytes(5, 0xCC)) << c.Name << ": wrong data reached the caller";
    // A late byte of this case must be on the line before the next request purges it: the
    // peer has then answered the hello frame and every case so far.
    ASSERT_TRUE(FPeer->WaitForAnswers(static_cast<int>(current) + 2)) << c.Name;
  }
}

TEST_F(LinkRequestTest, BytesArrivingWithinTheIntervalAreAccepted) {
  // 16 bytes in chunks 20 ms apart: far inside the 100 ms interval. A try whose pacing a busy
  // machine stretched towards the interval proves nothing either way and is made again.
  constexpr int kClearlyInsideTheIntervalMs = 60;
  Open([](const Bytes&, int) { return TScriptedPeer::TReply{WithChecksum(Bytes(16, 0x5A)), 20}; });
  for (int attempt = 1; attempt <= 5; ++attempt) {
    FPeer->ForgetGaps();
    uint8_t buf[17];
    const uint32_t result = FLink->ReadEeprom(0, 16, buf, 1);
    ASSERT_TRUE(FPeer->WaitForAnswers(static_cast<int>(FPeer->Requests().size())));
    if (FPeer->LongestGapMs() < kClearlyInsideTheIntervalMs) {
      EXPECT_EQ(result, 0u) << "try " << attempt;
      return;
    }
  }
  GTEST_SKIP() << "the machine stretched the peer's pacing past " << kClearlyInsideTheIntervalMs << " ms in every try";
}

TEST_F(LinkRequestTest, SilentStationCostsTheTotalTimeOutPerTry) {
  Open([](const Bytes&, int) { return TScriptedPeer::TReply{}; });
  uint8_t buf[4];
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FLink->ReadEeprom(0, 2, buf, 2), 0xFFFFu);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(ms, 2 * 300 - 20);  // two tries of 3 expected bytes at 100 ms each
  EXPECT_EQ(Requests().size(), 2u);
}

TEST_F(LinkRequestTest, FailedTriesAreRepeatedUntilOneSucceeds) {
  const Bytes good = WithChecksum({9, 8});
  Open([&](const Bytes&, int index) {
    // index counts the hello frame: requests 1 and 2 get a bad checksum, the third passes.
    Bytes reply = good;
    if (index < 3)
      reply.back() ^= 0xFF;
    return TScriptedPeer::TReply{reply};
  });
  uint8_t buf[3];
  EXPECT_EQ(FLink->ReadEeprom(0, 2, buf, 3), 0u);
  EXPECT_EQ(Requests().size(), 3u);
  EXPECT_EQ(FLink->FailCount, -100);
}

TEST_F(LinkRequestTest, WriteNeedsTheAcknowledgementByte) {
  uint8_t ack = 0x00;
  Open([&](const Bytes&, int) { return TScriptedPeer::TReply{{ack}}; });
  const uint8_t data[2] = {1, 2};
  Bytes oneTry = BuildRequestFrame(TLinkOp::WriteFlash, 0x6000, 2);
  const Bytes dataFrame = BuildDataFrame(data, 2);
  oneTry.insert(oneTry.end(), dataFrame.begin(), dataFrame.end());
  // The tries are counted on the wire. Every round also checks that nothing more than its tries
  // went out before it.
  Bytes expected;
  for (uint8_t wrong : {0x00, 0xAF, 0xEA, 0xFF}) {
    ack = wrong;
    EXPECT_EQ(FLink->WriteFlash(0x6000, 2, data, 3), 0xFFFFu) << int(wrong);
    for (int t = 0; t < 3; ++t)
      expected.insert(expected.end(), oneTry.begin(), oneTry.end());
    ASSERT_TRUE(WaitForWire(expected.size()));
    EXPECT_EQ(WireAfterHello(), expected) << "every try is made, " << int(wrong);
    EXPECT_EQ(FHost.Panels[1], "  Ошибка записи");
  }
  ack = kLinkAck;
  EXPECT_EQ(FLink->WriteFlash(0x6000, 2, data, 3), 0u);
  ack = 0x00;
  EXPECT_EQ(FLink->EraseFlash(0x6000, 1), 0xFFFFu);
  EXPECT_EQ(FHost.Panels[1], "  Ошибка стирания");
  EXPECT_EQ(FLink->FailCount, 0) << "writes and erases do not count link failures";
}

TEST_F(LinkRequestTest, ReadsAreRefusedWithoutTrafficOnceTheFailureLimitIsPassed) {
  Open([](const Bytes&, int) { return TScriptedPeer::TReply{{0x00}}; });
  uint8_t buf[4];
  // From 0, failures 1..11 still go out; FailCount then stands at 11 > FailLimit 10.
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(FLink->ReadEeprom(0, 2, buf, 1), 0xFFFFu);
  EXPECT_EQ(FLink->FailCount, 11);
  size_t sent = Requests().size();
  EXPECT_EQ(sent, 11u);
  const Bytes beforeRefused = WireAfterHello();
  FHost.Events.clear();
  EXPECT_EQ(FLink->ReadRam(0x40, 2, buf, 3), 0xFFFFu);
  EXPECT_EQ(FLink->ReadFlash(0x6000, 1, buf, 3), 0xFFFFu);
  EXPECT_EQ(FLink->FailCount, 11);
  EXPECT_EQ(FHost.Panels[1], "  Ошибка чтения");
  EXPECT_TRUE(FHost.Cursor().empty()) << "a refused FLASH read does not touch the cursor";
  // Writes are never refused. The write reaching the peer also shows that the refused reads
  // sent nothing: whatever they had sent would have arrived before it.
  const uint8_t d[1] = {0};
  FLink->WriteEeprom(0, 1, d, 1);
  Bytes expected = beforeRefused;
  for (const Bytes& part : {BuildRequestFrame(TLinkOp::WriteEeprom, 0, 1), BuildDataFrame(d, 1)})
    expected.insert(expected.end(), part.begin(), part.end());
  ASSERT_TRUE(WaitForWire(expected.size()));
  EXPECT_EQ(WireAfterHello(), expected) << "a refused read sends nothing";
}

TEST_F(LinkRequestTest, StatusPanelsAndCursorFollowTheRequest) {
  bool answer = true;
  Open([&](const Bytes& r, int) {
    if (!answer)
      return TScriptedPeer::TReply{};
    if (r[0] == 0x06)
      return TScriptedPeer::TReply{WithChecksum({7, 7})};
    return TScriptedPeer::TReply{WithChecksum({1, 2})};
  });
  uint8_t buf[4];
  FHost.Panels[1] = "old";
  FHost.Panels[2] = "old";
  ASSERT_EQ(FLink->ReadFlash(0x6000, 1, buf, 1), 0u);
  std::vector<std::string> flow;
  for (const auto& e : FHost.Events)
    flow.push_back(e.Kind + ":" + e.Text);
  EXPECT_EQ(flow, (std::vector<std::string>{"cursor:hourglass", "panel0:  Чтение FLASH", "panel1:", "panel2:",
                                            "panel0:", "cursor:default"}));

  FHost.Events.clear();
  FHost.Active = false;  // another window is active: no hourglass, but the cursor is still reset
  ASSERT_EQ(FLink->ReadFlash(0x6000, 1, buf, 1), 0u);
  EXPECT_EQ(FHost.Cursor(), std::vector<std::string>{"default"});

  FHost.Events.clear();
  FHost.Active = true;
  ASSERT_EQ(FLink->ReadEeprom(0, 2, buf, 1), 0u);
  EXPECT_TRUE(FHost.Cursor().empty()) << "EEPROM and RAM requests leave the cursor alone";
  EXPECT_EQ(FHost.Events.front().Text, "  Чтение EEPROM");

  answer = false;
  FHost.Events.clear();
  EXPECT_EQ(FLink->ReadRam(0x40, 1, buf, 1), 0xFFFFu);
  EXPECT_EQ(FHost.Panels[0], "  Чтение RAM") << "the failed operation stays named";
  EXPECT_EQ(FHost.Panels[1], "  Ошибка чтения");
}

TEST_F(LinkRequestTest, CountsOutsideTheFrameAreRefusedWithoutTraffic) {
  Open([](const Bytes&, int) { return TScriptedPeer::TReply{{kLinkAck}}; });
  uint8_t buf[1000];
  EXPECT_EQ(FLink->ReadRam(0x40, 33, buf, 3), 0xFFFFu);
  EXPECT_EQ(FLink->ReadRam(0x40, 0, buf, 3), 0xFFFFu);
  EXPECT_EQ(FLink->WriteFlash(0x6000, 256, buf, 3), 0xFFFFu);
  // A request in range goes out after them; it is the first thing the peer gets after the hello.
  EXPECT_EQ(FLink->EraseFlash(0x7800, 1), 0u);
  ASSERT_TRUE(WaitForWire(4));
  EXPECT_EQ(WireAfterHello(), (Bytes{0x08, 0x00, 0x3C, 0xA1})) << "a refused request sends nothing";
}

}  // namespace
