// The real program on an X server against a leading station whose every fault flag is raised:
// the fault grid's red marks, counted in a picture of the window, stand in all sixteen cells.
#ifdef STATION_MONITOR_PATH
#include "E2eSupport.h"

#include <cmath>

using namespace e2e;

namespace {

struct TPoint {
  double X = 0;
  double Y = 0;
};

// The red marks in a picture of the rectangle of the window (read as binary PPM): the centres of
// the 8-connected groups of red pixels. An empty list with ok false when no picture came.
std::vector<TPoint> RedMarks(const TXServer& x, const std::string& window, const TControlRect& r,
                             const std::string& path, bool& ok) {
  ok = false;
  const TWindowPicture picture = CropWindowPicture(x, window, r, path);
  if (picture.Rgb.empty())
    return {};
  const int width = picture.Width;
  const int height = picture.Height;
  const std::vector<unsigned char>& rgb = picture.Rgb;
  ok = true;
  auto red = [&](int px, int py) {
    const unsigned char* c = &rgb[(static_cast<size_t>(py) * width + px) * 3];
    return c[0] >= 150 && c[1] <= 100 && c[2] <= 100;
  };
  std::vector<bool> seen(static_cast<size_t>(width) * height, false);
  std::vector<TPoint> marks;
  for (int sy = 0; sy < height; ++sy)
    for (int sx = 0; sx < width; ++sx) {
      if (seen[static_cast<size_t>(sy) * width + sx] || !red(sx, sy))
        continue;
      std::vector<std::pair<int, int>> stack = {{sx, sy}};
      seen[static_cast<size_t>(sy) * width + sx] = true;
      double sumX = 0, sumY = 0;
      int count = 0;
      while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        sumX += px;
        sumY += py;
        ++count;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx, ny = py + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height)
              continue;
            const size_t at = static_cast<size_t>(ny) * width + nx;
            if (!seen[at] && red(nx, ny)) {
              seen[at] = true;
              stack.push_back({nx, ny});
            }
          }
      }
      // A glyph, not a stray pixel of a border or of anti-aliasing.
      if (count >= 6)
        marks.push_back({sumX / count, sumY / count});
    }
  return marks;
}

// Marks closer than this are in the same cell (a cell is 24 x 16 pixels or more).
constexpr double kSameCell = 8;

bool SameMarks(const std::vector<TPoint>& a, const std::vector<TPoint>& b) {
  if (a.size() != b.size())
    return false;
  for (const auto& p : a) {
    bool found = false;
    for (const auto& q : b)
      found = found || std::hypot(p.X - q.X, p.Y - q.Y) < kSameCell;
    if (!found)
      return false;
  }
  return true;
}

}  // namespace

TEST(FaultFlagsRun, EveryFaultFlagShowsItsMarkInTheFaultGrid) {
  TControlRect grid;
  const std::string dfm = std::string(std::getenv("STATION_SOURCE_DIR")) + "/app/forms/FMain.dfm";
  ASSERT_TRUE(ControlRect(dfm, "dbErr", grid)) << dfm;

  TRunFolder folder;
  TXServer x;
  TSimulator sim(folder);
  TMonitor monitor(folder);
  // "Обрыв ведомого" is shown for a leading station only.
  StartOnX(folder, x, sim, monitor, {"--sync-mode", "53"});
  ASSERT_FALSE(::testing::Test::HasFailure());
  const std::string main = x.WaitForWindow("^" + RegexQuote(kCaptionFullNoCode) + "$");
  ASSERT_FALSE(main.empty()) << monitor.ErrorText();
  const size_t polling = StartUpReads().size() + FirstTwoTicksReads().size() + 4;
  ASSERT_TRUE(WaitFor([&] { return sim.Requests().size() >= polling; }, kStartMs)) << monitor.ErrorText();

  const std::string picture = folder.Log("faults.ppm");
  bool ok = false;
  std::vector<TPoint> marks = RedMarks(x, main, grid, picture, ok);
  ASSERT_TRUE(ok) << "no picture of the window";
  EXPECT_TRUE(marks.empty()) << marks.size() << " marks while the station reports no fault";

  // Every flag: a faulty inverter sensor means its channel is not read, so "Перегрев инвертора"
  // stays empty and fifteen marks stand.
  ASSERT_EQ(sim.Command("flag all on"), "ok");
  const auto waitForMarks = [&](const std::function<bool(const std::vector<TPoint>&)>& done) {
    const bool shown = WaitFor(
        [&] {
          marks = RedMarks(x, main, grid, picture, ok);
          return ok && done(marks);
        },
        kStartMs, kWindowPollMs);
    if (!shown)
      x.Screenshot(folder.Log("screen.png"));
    return shown;
  };
  ASSERT_TRUE(waitForMarks([](const auto& m) { return m.size() == 15; }))
      << marks.size() << " marks with every flag raised\n" << monitor.ErrorText();
  const std::vector<TPoint> allFlags = marks;

  // With the sensor working, its mark goes and the inverter's overheat mark comes.
  ASSERT_EQ(sim.Command("flag sensor-fault off"), "ok");
  ASSERT_TRUE(waitForMarks([&](const auto& m) { return m.size() == 15 && !SameMarks(m, allFlags); }))
      << marks.size() << " marks with the inverter sensor working\n" << monitor.ErrorText();

  std::vector<TPoint> cells = allFlags;
  for (const auto& p : marks) {
    bool known = false;
    for (const auto& q : cells)
      known = known || std::hypot(p.X - q.X, p.Y - q.Y) < kSameCell;
    if (!known)
      cells.push_back(p);
  }
  EXPECT_EQ(cells.size(), 16u) << "cells that showed a mark";
  // Four blocks of four lines: four mark rows, each holding four marks.
  std::vector<double> rows;
  for (const auto& p : cells) {
    bool known = false;
    for (double y : rows)
      known = known || std::fabs(y - p.Y) < kSameCell;
    if (!known)
      rows.push_back(p.Y);
  }
  EXPECT_EQ(rows.size(), 4u) << "lines of the fault grid that showed a mark";

  ASSERT_EQ(sim.Command("flag all off"), "ok");
  EXPECT_TRUE(waitForMarks([](const auto& m) { return m.empty(); })) << marks.size() << " marks left";
  EXPECT_TRUE(monitor.Process().Running()) << monitor.ErrorText();
}

#endif
