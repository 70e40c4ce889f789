// The weather program's layouts and the values of its skins, as the texts packed into the
// archives.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace nimbraskin {

// Icon cells at 96 dpi: the header's, the day rows', the compact strip's.
constexpr int kLargeIcon = 64;
constexpr int kMediumIcon = 32;
constexpr int kSmallIcon = 24;

// The logical screen (96 dpi units) a layout is made for: its width, and the top of the bottom
// bar, 24 high, at the foot of the work area below the 26-unit task bar.
struct Frame {
  int width;
  int barTop;
  const char* suffix;  // appended to the layout names of this frame
  // The bar's width where it differs: a bar fixed to the window may run a pixel past its edge
  // where the content must not, or the content would scroll sideways by that pixel.
  int barWidth = 0;
  int BarWidth() const { return barWidth ? barWidth : width; }
};
// Portrait (the default), landscape (320 x 240 units), square (240 x 240), small square (235 x
// 235: 320 x 320 at 131 dpi) and tall (240 x 400).
const std::vector<Frame>& Frames();
// A document's rules: each frame's layout on its screen, the portrait one elsewhere.
std::string FrameRules(const std::string& layout);
// The same, with what `choose` puts in each frame's rule (given the frame's layout suffix): the
// layout, or further conditions on the dialog's values that lead to one.
std::string FrameRulesChoosing(const std::function<std::string(const std::string& suffix)>& choose);

// The soft-key bar along the bottom of the work area: a left button sending `leftCommand` and a
// right one opening the pop-up layout `rightPopup`, each labelled and pressed by its soft key too.
std::string SoftKeyBar(const Frame& frame, int leftCommand, const std::string& left, const char* rightPopup,
                       const std::string& right);

// The properties of an entry or row that the keys may choose: highlighted in the accent, solid.
std::string AccentSelection();

// Each layout dialog's name and its document.
std::vector<std::pair<std::string, std::string>> Layouts();
// The skin's Index.xml with every size multiplied by `scale` (1 at 96 dpi).
std::string SkinIndex(double scale);

}  // namespace nimbraskin
