// The main window's status bar as the end-to-end runs see it on the screen: where its panels lie,
// pictures of them, and whether a picture shows text.
#pragma once

#include "E2eSupport.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace e2e {

// A window's place and size on the screen (xdotool's getwindowgeometry); all 0 when none came.
inline TControlRect WindowGeometry(const TXServer& x, const std::string& window) {
  std::string shell;
  x.Xdotool({"getwindowgeometry", "--shell", window}, &shell);
  auto value = [&](const std::string& key) {
    const size_t at = shell.find("\n" + key + "=");
    return at == std::string::npos ? 0 : std::atoi(shell.c_str() + at + key.size() + 2);
  };
  shell.insert(0, "\n");
  return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
}

// A picture of a rectangle of a window, as binary PPM pixels (empty when none came).
inline std::vector<unsigned char> Picture(const TXServer& x, const std::string& window, const TControlRect& r,
                                          const std::string& path) {
  TWindowPicture picture = CropWindowPicture(x, window, r, path);
  if (picture.Width != r.Width || picture.Height != r.Height)
    return {};
  return std::move(picture.Rgb);
}

// Pixels of text (dark on the bar's grey face or on a hint's pale one).
inline size_t TextPixels(const std::vector<unsigned char>& rgb) {
  size_t dark = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    dark += rgb[i] < 100 && rgb[i + 1] < 100 && rgb[i + 2] < 100 ? 1 : 0;
  return dark;
}

// The main window's status panels, as its form resource has them.
inline constexpr int kStatusPanelWidths[] = {150, 150, 200, 400, 50};

// The inside of the main window's status panel `index`, short of its bevel, in the window's
// client coordinates: the bar lies along the window's foot, its panels 2 pixels apart.
inline TControlRect StatusPanel(const TXServer& x, const std::string& window, int index) {
  TControlRect bar;
  EXPECT_TRUE(ControlRect(FormResource("FMain"), "StatusBar1", bar));
  const int height = WindowGeometry(x, window).Height;
  EXPECT_GT(height, 0) << "no geometry of window " << window;
  int left = 0;
  for (int i = 0; i < index; ++i)
    left += kStatusPanelWidths[i] + 2;
  return {left + 2, height - bar.Height + 4, kStatusPanelWidths[index] - 4, bar.Height - 6};
}

}  // namespace e2e
