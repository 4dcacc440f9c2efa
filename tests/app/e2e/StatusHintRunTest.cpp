// The real program on an X server, polling: the mouse resting on the main window's status bar
// brings the bar's hint, which shows whole the messages that the panels cut: the meter constant's
// in panel 2 while the station answers, the failed read's in panel 1 while it is silent. Each is
// checked on a picture of the screen with the hint along the bar; the pictures are kept in the
// build folder (tests/app/e2e-pictures) for a person to look at.
#ifdef STATION_MONITOR_PATH
#include "SimMemory.h"
#include "StatusBarSupport.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <utility>

using namespace e2e;

namespace {

// Where the pictures of the run stay.
std::string PicturePath(const std::string& name) {
  const std::string dir = std::string(std::getenv("STATION_BINARY_DIR")) + "/tests/app/e2e-pictures";
  std::filesystem::create_directories(dir);
  return dir + "/" + name;
}

// The pixels of a rectangle of a picture (screen coordinates).
std::vector<unsigned char> Region(const TWindowPicture& picture, const TControlRect& r) {
  std::vector<unsigned char> rgb;
  for (int y = std::max(r.Top, 0); y < std::min(r.Top + r.Height, picture.Height); ++y)
    for (int x = std::max(r.Left, 0); x < std::min(r.Left + r.Width, picture.Width); ++x)
      for (int c = 0; c < 3; ++c)
        rgb.push_back(picture.Rgb[(static_cast<size_t>(y) * picture.Width + x) * 3 + c]);
  return rgb;
}

// The first and last columns of a picture `width` pixels wide that hold text; {-1, -1} for none.
std::pair<int, int> TextColumns(const std::vector<unsigned char>& rgb, int width) {
  std::pair<int, int> span{-1, -1};
  for (size_t i = 0; width > 0 && i + 2 < rgb.size(); i += 3) {
    if (rgb[i] >= 100 || rgb[i + 1] >= 100 || rgb[i + 2] >= 100)
      continue;
    const int column = static_cast<int>(i / 3 % static_cast<size_t>(width));
    span.first = span.first < 0 ? column : std::min(span.first, column);
    span.second = std::max(span.second, column);
  }
  return span;
}

// A rectangle short of its one-pixel border and a pixel more.
TControlRect Inside(const TControlRect& r) { return {r.Left + 2, r.Top + 2, r.Width - 4, r.Height - 4}; }

// Whether the inside of a hint shows: text on the hint's pale face, which covers most of it.
bool ShowsAHint(const std::vector<unsigned char>& rgb) {
  size_t pale = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    pale += rgb[i] > 200 && rgb[i + 1] > 200 && rgb[i + 2] > 180 ? 1 : 0;
  return pale * 3 > rgb.size() / 2 && TextPixels(rgb) > 0;
}

// A picture of the screen with a hint on it.
struct THintShot {
  std::string Text;      // the hint's caption: its text
  TControlRect Hint;     // on the screen
  TControlRect Panel;    // the panel the mouse rests on, on the screen
  TControlRect Window;   // the main window
  TWindowPicture Screen;
};

// The mouse is taken off the window and rested on the middle of a status panel until a hint comes
// whose text is one of `texts` (each beginning with the first) and a picture of the screen shows
// it; the picture is kept as `png`. False when none comes (the failure is the test's then).
bool HintOverPanel(const TRunFolder& folder, const TXServer& x, const std::string& main, int panel,
                   const std::vector<std::string>& texts, const std::string& png, THintShot& shot) {
  shot.Window = WindowGeometry(x, main);
  const TControlRect r = StatusPanel(x, main, panel);
  shot.Panel = {shot.Window.Left + r.Left, shot.Window.Top + r.Top, r.Width, r.Height};
  std::string size;
  x.Xdotool({"getdisplaygeometry"}, &size);
  TControlRect screen;
  std::istringstream(size) >> screen.Width >> screen.Height;
  const std::string ppm = folder.Log("screen.ppm");
  // The hint comes once the mouse has rested a while, which takes up to a tick and more while
  // the station is silent (the mouse is served between ticks), and goes after a while of its own:
  // the mouse then comes again, to a point a little beside the last, as a hand would (back at the
  // very point it left, the window system reports no move).
  int tries = 0;
  const bool came = WaitFor(
      [&] {
        x.Xdotool({"mousemove", std::to_string(shot.Window.Left + shot.Window.Width + 20),
                   std::to_string(shot.Window.Top + 20)});
        const int beside = (tries++ % 10) * 3 - 15;
        x.Xdotool({"mousemove", "--window", main, std::to_string(r.Left + r.Width / 2 + beside),
                   std::to_string(r.Top + r.Height / 2)});
        return WaitFor(
            [&] {
              // The hint window's caption is its text.
              for (const std::string& id : x.Windows("^" + RegexQuote(texts.front()))) {
                x.Xdotool({"getwindowname", id}, &shot.Text);
                if (!shot.Text.empty() && shot.Text.back() == '\n')
                  shot.Text.pop_back();
                if (std::find(texts.begin(), texts.end(), shot.Text) == texts.end())
                  continue;
                shot.Hint = WindowGeometry(x, id);
                shot.Screen = CropWindowPicture(x, "root", screen, ppm);
                // Still there when the picture was taken, and painted.
                return shot.Screen.Width == screen.Width && ShowsAHint(Region(shot.Screen, Inside(shot.Hint)));
              }
              return false;
            },
            kStepMs / 2, kWindowPollMs);
      },
      kStartMs, 0);
  TProcess convert;
  TProcess::TOptions o;
  o.Args = {"/usr/bin/convert", ppm, png};
  if (convert.Start(o))
    convert.WaitExit();
  if (!came) {
    // What the screen had instead: every visible window's caption (a hint's is its text).
    std::string windows;
    for (const std::string& id : x.Windows(".")) {
      std::string name;
      x.Xdotool({"getwindowname", id}, &name);
      windows += id + ": " + name;
    }
    ADD_FAILURE() << "no hint over panel " << panel << " (the screen: " << png << "); the windows:\n" << windows;
  }
  return came;
}

// The hint lies along the bar and shows its text whole: nothing of the text touches the hint's
// right edge, and the hint gives the text at least the room the panel gives it (`cut`: more, for
// a text the panel cuts).
void ExpectWholeTextAlongTheBar(const THintShot& shot, bool cut) {
  EXPECT_LT(std::abs(shot.Hint.Top - shot.Panel.Top), 60) << "the hint at " << shot.Hint.Top << ", the bar at "
                                                          << shot.Panel.Top;
  EXPECT_LT(shot.Hint.Left, shot.Window.Left + shot.Window.Width);
  EXPECT_GT(shot.Hint.Left + shot.Hint.Width, shot.Window.Left);
  const TControlRect inside = Inside(shot.Hint);
  const auto inHint = TextColumns(Region(shot.Screen, inside), inside.Width);
  const auto inPanel = TextColumns(Region(shot.Screen, shot.Panel), shot.Panel.Width);
  ASSERT_GE(inHint.first, 0) << "nothing is written in the hint";
  ASSERT_GE(inPanel.first, 0) << "nothing is written in the panel";
  EXPECT_LT(inHint.second, inside.Width - 1) << "the hint's text runs into its edge";
  const int hintText = inHint.second - inHint.first;
  const int panelText = inPanel.second - inPanel.first;
  if (cut)
    EXPECT_GT(hintText, panelText + 10) << "the hint shows no more of the text than the panel";
  else
    EXPECT_GE(hintText + 2, panelText) << "the hint shows less of the text than the panel";
}

}  // namespace

TEST(StatusHintRun, TheBarsHintShowsTheCutTextsWholeWhilePollingAndWhileTheStationIsSilent) {
  TRunFolder folder;
  TXServer x;
  TSimulator sim(folder);
  TMonitor monitor(folder);
  // A station whose meter constant is 0: each tick says so in panel 2, longer than the panel.
  const std::string image = folder.Log("station.img");
  TSimMemory memory;
  SimFillDefaults(memory, 0);
  memory.StoreBlock(*FindSimBlock("cee"), std::vector<uint8_t>(10, 0));
  std::string error;
  ASSERT_TRUE(memory.SaveImage(image, error)) << error;
  StartOnX(folder, x, sim, monitor, {"--image", image}, {"Port=9", "Pas=0", "NumRp=3"});
  ASSERT_FALSE(::testing::Test::HasFailure());
  const std::string main = WaitForPolling(folder, x, sim, monitor, kCaptionFullNoCode);
  ASSERT_FALSE(main.empty());

  THintShot shot;
  const std::string meter = "  Коэффициент счетчика эл. энергии = 0";
  ASSERT_TRUE(HintOverPanel(folder, x, main, 2, {meter}, PicturePath("status-hint-polling.png"), shot))
      << monitor.ErrorText();
  ExpectWholeTextAlongTheBar(shot, true);
  const size_t asked = sim.Requests().size();
  EXPECT_TRUE(WaitFor([&] { return sim.Requests().size() >= asked + 8; }, kStartMs)) << "polling goes on";

  // The station falls silent: the failed read is the message now (with the lost link's, when
  // the cable was pulled during the RAM reads). Whether the panel cuts this text depends on the
  // fonts at hand.
  ASSERT_EQ(sim.Command("disconnect").rfind("ok", 0), 0u);
  const std::string eepromLost = "Ошибка чтения EEPROM";
  const std::vector<std::string> silent = {eepromLost, eepromLost + "\n  Нарушена связь с устройством"};
  ASSERT_TRUE(HintOverPanel(folder, x, main, 1, silent, PicturePath("status-hint-silent.png"), shot))
      << monitor.ErrorText();
  ExpectWholeTextAlongTheBar(shot, false);
  EXPECT_TRUE(monitor.Process().Running()) << monitor.ErrorText();
}

#endif
