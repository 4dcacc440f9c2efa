// The real program against the station simulator, watched through the simulator's request log:
// what it reads at start-up and on its first two ticks, the steady rhythm of the monitoring
// cycle, that it never writes on its own, and how it comes back after the station falls silent.
#ifdef STATION_MONITOR_PATH
#include "E2eSupport.h"

#include <algorithm>

using namespace e2e;

namespace {

// Upper bound of a whole run of the program, kept under the test's own time-out.
constexpr int kRunMs = 240000;

class MonitoringRunTest : public ::testing::Test {
protected:
  void Start(const std::vector<std::string>& simArgs, const std::vector<std::string>& config) {
    FFolder.CopyReferenceDb();
    FFolder.WriteConfig(config);
    FSim.Start(9, simArgs);
    FMonitor.Start();
  }
  // The log once it holds at least count requests; fails the test (with what the program said)
  // when they do not come or the program ends. The bound is on the wait for the next request
  // (maxMs) rather than on the whole run: a busy machine slows a sanitizer build's start-up and
  // every tick down, but a program that still polls never leaves the log standing for long.
  std::vector<TLoggedRequest> WaitForRequests(size_t count, int maxMs = kStartMs) {
    std::vector<TLoggedRequest> r;
    size_t seen = 0;
    double lastNewMs = NowMs();
    bool stalled = false;
    WaitFor(
        [&] {
          r = FSim.Requests();
          if (r.size() != seen) {
            seen = r.size();
            lastNewMs = NowMs();
          }
          stalled = NowMs() - lastNewMs > maxMs;
          return r.size() >= count || !FMonitor.Process().Running() || stalled;
        },
        kRunMs);
    EXPECT_TRUE(r.size() >= count) << "requests seen: " << r.size() << " of " << count
                                   << (stalled ? " (no new one came for a long time)" : "") << "\n"
                                   << Diagnostics();
    return r;
  }
  std::string Diagnostics() const {
    std::string s = "program's standard error:\n" + FMonitor.ErrorText() + "\nlast requests:\n";
    auto r = FSim.Requests();
    for (size_t i = r.size() > 12 ? r.size() - 12 : 0; i < r.size(); ++i)
      s += std::to_string(r[i].AtMs) + " " + r[i].Text() + (r[i].Answered ? "" : " no-answer") + "\n";
    return s;
  }
  static void ExpectNoWrites(const std::vector<TLoggedRequest>& requests) {
    for (const auto& r : requests)
      EXPECT_FALSE(r.IsWrite()) << "written without a user action: " << r.Text();
  }
  // Start times of the ticks that follow index from, each checked to be exactly the four reads.
  static std::vector<double> TickStarts(const std::vector<TLoggedRequest>& requests, size_t from, size_t ticks) {
    std::vector<double> starts;
    for (size_t k = 0; k < ticks; ++k) {
      size_t at = from + 4 * k;
      EXPECT_EQ(Texts(requests, at, 4), TickReads()) << "tick starting at request " << at;
      for (size_t i = at; i < at + 4 && i < requests.size(); ++i)
        EXPECT_TRUE(requests[i].Answered) << requests[i].Text();
      if (at < requests.size())
        starts.push_back(requests[at].AtMs);
    }
    return starts;
  }

  // The mean period of the tick starts: the slope of the straight line that fits them best. A
  // start that the simulator logged late (it was held up itself for a moment) moves it by less
  // than a hundredth of that delay wherever it falls among 25 ticks, where the first-to-last
  // mean would lose a 24th of the whole delay when the first start is the late one.
  static double FittedPeriod(const std::vector<double>& starts) {
    const double count = static_cast<double>(starts.size());
    const double meanIndex = (count - 1) / 2;
    double meanStart = 0;
    for (double s : starts)
      meanStart += s / count;
    double covariance = 0;
    double variance = 0;
    for (size_t k = 0; k < starts.size(); ++k) {
      const double d = static_cast<double>(k) - meanIndex;
      covariance += d * (starts[k] - meanStart);
      variance += d * d;
    }
    return covariance / variance;
  }

  TRunFolder FFolder;
  TSimulator FSim{FFolder};
  TMonitor FMonitor{FFolder};
};

TEST_F(MonitoringRunTest, StartUpReadsInOrderThenTicksOfFourReadsStartEvery200ms) {
  // Paced at the line's real speed a tick spends about 80 ms on the wire. A timer that fires every
  // 200 ms starts the next tick about 120 ms after the last request of a tick, whenever deciding and
  // showing the values is quick; one restarted at the end of each tick can never start it sooner
  // than 200 ms after it (its timer may fire 5 % early, and the last reply alone takes 13 ms on the
  // wire). A busy machine makes some ticks late, but not all of them: the shortest pause tells.
  // A late tick may be followed by an early one, as the timer keeps its own rhythm, but on
  // average the ticks never come faster than the timer fires: the fitted mean period tells, and
  // ticks that take longer than 200 ms only lengthen it. Ticks never overlap: each one is its
  // four reads in order, with nothing of another tick between them.
  // Ten tries a request: a busy machine can make a reply miss the read time-outs now and then.
  Start({"--paced"}, {"Port=9", "Pas=0", "NumRp=10"});
  const auto firstTicks = Concat(StartUpReads(), FirstTwoTicksReads());
  const size_t steadyTicks = 25;
  auto requests = WaitForRequests(firstTicks.size() + 4 * steadyTicks);
  ASSERT_FALSE(HasFailure());

  EXPECT_EQ(Texts(requests, 0, firstTicks.size()), firstTicks) << Diagnostics();
  auto starts = TickStarts(requests, firstTicks.size(), steadyTicks);
  ASSERT_EQ(starts.size(), steadyTicks);
  std::vector<double> idle;
  std::string shown;
  for (size_t k = 1; k < steadyTicks; ++k) {
    const double lastOfPrevious = requests[firstTicks.size() + 4 * k - 1].LastAtMs;
    idle.push_back(starts[k] - lastOfPrevious);
    shown += std::to_string(static_cast<int>(starts[k] - starts[k - 1])) + "/" +
             std::to_string(static_cast<int>(idle.back())) + " ";
  }
  EXPECT_LT(*std::min_element(idle.begin(), idle.end()), 185)
      << "tick start gap / time from a tick's last request to the next tick (ms): " << shown;
  EXPECT_GE(FittedPeriod(starts), 185)
      << "tick start gap / time from a tick's last request to the next tick (ms): " << shown;
  ExpectNoWrites(requests);
  EXPECT_TRUE(FMonitor.Process().Running()) << Diagnostics();
}

TEST_F(MonitoringRunTest, ComesBackWhenTheStationFallsSilentAndAnswersAgain) {
  Start({}, {"Port=9", "Pas=0"});
  const size_t firstTicks = StartUpReads().size() + FirstTwoTicksReads().size();
  WaitForRequests(firstTicks + 3 * 4);
  ASSERT_FALSE(HasFailure());

  // The next three requests go unanswered: one request of the program fails all its three tries.
  ASSERT_EQ(FSim.Command("fault silence 3"), "ok");
  std::vector<TLoggedRequest> requests;
  size_t lastSilent = 0;
  const size_t ticksAfter = 5;
  bool recovered = WaitFor(
      [&] {
        requests = FSim.Requests();
        size_t silent = 0;
        for (size_t i = 0; i < requests.size(); ++i)
          if (!requests[i].Answered) {
            ++silent;
            lastSilent = i;
          }
        return (silent == 3 && requests.size() >= lastSilent + 1 + 4 * ticksAfter) ||
               !FMonitor.Process().Running();
      },
      kStartMs);
  ASSERT_TRUE(recovered && FMonitor.Process().Running()) << Diagnostics();

  // The three silent tries are one request, retried.
  ASSERT_GE(lastSilent, 2u);
  for (size_t i = lastSilent - 2; i <= lastSilent; ++i) {
    EXPECT_FALSE(requests[i].Answered);
    EXPECT_EQ(requests[i].Text(), requests[lastSilent].Text());
  }
  const auto tick = TickReads();
  EXPECT_NE(std::find(tick.begin(), tick.end(), requests[lastSilent].Text()), tick.end())
      << "the silence fell on a tick's read";
  // The failed tick ends there; the next one starts from the beginning, and polling goes on.
  auto starts = TickStarts(requests, lastSilent + 1, ticksAfter);
  ASSERT_EQ(starts.size(), ticksAfter);
  for (size_t i = 1; i < starts.size(); ++i)
    EXPECT_LT(starts[i] - starts[i - 1], 1000) << "polling goes on at its pace";
  ExpectNoWrites(requests);
}

}  // namespace
#endif
