// The drawn controls on the screen, driven by pen and keys through the screen program: how
// static texts, push buttons, check boxes, radio buttons and group boxes look in their states
// at both screen sizes, and what taps and keys do to them.
#include "screen_session.h"

#include "test_paths.h"

#include <win/system_info.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <map>
#include <thread>

namespace qor::test {
namespace {

class ControlsOnScreen : public ScreenSession, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ScreenSession::SetUp();
    dpi_ = GetParam();
    qor::device_settings::Settings s;
    s.screenWidth = dpi_ == 96 ? 240 : 480;
    s.screenHeight = dpi_ == 96 ? 320 : 640;
    s.dpiX = s.dpiY = dpi_;
    ASSERT_TRUE(qor::device_settings::Write(s));
    ASSERT_TRUE(StartScreen());
    ASSERT_TRUE(Spawn("control_gallery", {}));
    WaitUntil([this] { return (gallery_ = FindWindowW(u"ControlGallery", u"Gallery")) != nullptr; });
    ASSERT_TRUE(gallery_);
    ASSERT_TRUE(GetWindowRect(gallery_, &frame_));
    ASSERT_TRUE(Call("idle 150 10000"));
  }

  int S(int px96) const { return (px96 * dpi_ + 48) / 96; }
  // A point of the gallery's layout (96-dpi units) on the screen.
  POINT At(int x96, int y96) const { return POINT{frame_.left + S(x96), frame_.top + S(y96)}; }
  std::string Where(int x96, int y96) const {
    POINT p = At(x96, y96);
    return std::to_string(p.x) + " " + std::to_string(p.y);
  }

  // The gallery window as it is once quiet, kept as "controls_<name>_<dpi>.png".
  Picture Window(const std::string& name) {
    std::vector<uint8_t> png;
    Picture picture;
    EXPECT_TRUE(Call("idle 150 10000"));
    EXPECT_TRUE(Call("window " + std::to_string(reinterpret_cast<uintptr_t>(gallery_)), nullptr, &png));
    EXPECT_TRUE(DecodePng(png, &picture));
    Keep(png, "controls_" + name + "_" + std::to_string(dpi_) + ".png");
    return picture;
  }
  // The pixel at a layout point of the gallery window's picture.
  COLORREF Pixel(const Picture& p, int x96, int y96) const { return p.At(S(x96), S(y96)); }

  // The gallery's notes in one line, to say what came instead.
  std::string HeardSoFar() {
    std::string all;
    for (const std::string& l : Notes("gallery")) all += l + " | ";
    return all;
  }
  size_t CommandCount(const std::string& line) {
    size_t n = 0;
    for (const std::string& l : Notes("gallery")) n += l == line;
    return n;
  }

  int dpi_ = 96;
  HWND gallery_ = nullptr;
  RECT frame_{};
};

// Colours as the 16-bit screen holds them.
constexpr COLORREF kFace = RGB(198, 195, 198);  // COLOR_BTNFACE
constexpr COLORREF kPressed = RGB(41, 85, 156);  // COLOR_HIGHLIGHT, (40, 86, 153) on the 16-bit screen
constexpr COLORREF kWhite = RGB(255, 255, 255);

TEST_P(ControlsOnScreen, StatesLookAsPinned) {
  // Normal: the statics, three push buttons (the middle one default, the last disabled), check
  // boxes (the disabled one checked), the group box with its first radio buttons checked.
  Picture normal = Window("normal");
  EXPECT_EQ(Pixel(normal, 39, 62), kFace) << "a push button's face";
  EXPECT_EQ(normal.At(S(82), S(70)), RGB(0, 0, 0)) << "the default button's heavier frame";
  EXPECT_EQ(normal.At(S(82) + S(2) - 1, S(70)), RGB(0, 0, 0));
  EXPECT_EQ(normal.At(S(82) + S(2), S(70)), kFace);

  // Focused and checked: a tap on the check box checks it and gives it the focus rectangle.
  ASSERT_TRUE(Call("tap " + Where(30, 100)));
  EXPECT_TRUE(WaitForNote("gallery", "command 20 0 1"));
  Picture focused = Window("focused_checked");

  // Pressed: the pen held down on the default button fills it with the highlight.
  ASSERT_TRUE(Call("pen down " + Where(117, 70)));
  Picture pressed = Window("pressed");
  EXPECT_EQ(Pixel(pressed, 100, 62), kPressed);
  ASSERT_TRUE(Call("pen up " + Where(117, 70)));

  static const std::map<std::pair<int, std::string>, uint64_t> kPinned = {
      {{96, "normal"}, 2061933048159618461ull},  {{96, "focused"}, 11862361522302395736ull},
      {{96, "pressed"}, 268644176517374145ull},  {{192, "normal"}, 7529324942930267820ull},
      {{192, "focused"}, 4059851519970122872ull}, {{192, "pressed"}, 13015934106657493526ull},
  };
  const std::string folder = PictureFolder().string();
  EXPECT_EQ(normal.Hash(), kPinned.at({dpi_, "normal"})) << "look at " << folder;
  EXPECT_EQ(focused.Hash(), kPinned.at({dpi_, "focused"})) << "look at " << folder;
  EXPECT_EQ(pressed.Hash(), kPinned.at({dpi_, "pressed"})) << "look at " << folder;
}

TEST_P(ControlsOnScreen, APushButtonClicksOnlyWhenThePenIsLiftedInsideIt) {
  ASSERT_TRUE(Call("pen down " + Where(39, 70)));
  EXPECT_EQ(Pixel(Window("push_down"), 39, 62), kPressed);
  ASSERT_TRUE(Call("pen move " + Where(39, 120)));  // slid off: drawn up again, still captured
  EXPECT_EQ(Pixel(Window("push_slid_off"), 39, 62), kFace);
  ASSERT_TRUE(Call("pen up " + Where(39, 120)));
  ASSERT_TRUE(Call("idle 150 10000"));
  EXPECT_EQ(CommandCount("command 10 0 0"), 0u);

  ASSERT_TRUE(Call("tap " + Where(39, 70)));
  EXPECT_TRUE(WaitForNote("gallery", "command 10 0 0"));
  // The focused button clicks on space (when let go) and on Enter.
  ASSERT_TRUE(Call("key space"));
  ASSERT_TRUE(Call("key return"));
  ASSERT_TRUE(Call("idle 150 10000"));
  EXPECT_EQ(CommandCount("command 10 0 0"), 3u);

  // The disabled button takes no tap.
  ASSERT_TRUE(Call("tap " + Where(195, 70)));
  ASSERT_TRUE(Call("idle 150 10000"));
  EXPECT_EQ(CommandCount("command 12 0 0"), 0u);
}

TEST_P(ControlsOnScreen, CheckBoxesCycleAndRadioButtonsKeepToTheirGroup) {
  ASSERT_TRUE(Call("tap " + Where(30, 100)));
  EXPECT_TRUE(WaitForNote("gallery", "command 20 0 1"));
  ASSERT_TRUE(Call("key space"));
  EXPECT_TRUE(WaitForNote("gallery", "command 20 0 0"));

  // The three-state box: checked, indeterminate, unchecked, then indeterminate for the picture.
  for (const char* line : {"command 21 0 1", "command 21 0 2", "command 21 0 0"}) {
    ASSERT_TRUE(Call("tap " + Where(150, 100)));
    EXPECT_TRUE(WaitForNote("gallery", line));
  }
  ASSERT_TRUE(Call("tap " + Where(150, 100)));
  ASSERT_TRUE(Call("tap " + Where(150, 100)));
  Window("three_state_indeterminate");

  // "Imperial" takes the check from "Metric"; "Other", of the next group, keeps its own.
  ASSERT_TRUE(Call("tap " + Where(40, 190)));
  EXPECT_TRUE(WaitForNote("gallery", "command 32 0 1"));
  Picture radio = Window("radio_imperial");
  const COLORREF ink = RGB(0, 0, 0);
  EXPECT_EQ(radio.At(S(12) + S(13) / 2, S(180) + S(10)), ink) << "Imperial's dot";
  EXPECT_NE(radio.At(S(12) + S(13) / 2, S(156) + S(10)), ink) << "Metric's dot is gone";
  EXPECT_EQ(radio.At(S(120) + S(13) / 2, S(180) + S(10)), ink) << "Other's dot stays";

  // The group box itself takes no part: a tap on its frame notifies nothing.
  ASSERT_TRUE(Call("tap " + Where(230, 200)));
  ASSERT_TRUE(Call("idle 150 10000"));
  EXPECT_EQ(CommandCount("command 30 0 0"), 0u);
}

TEST_P(ControlsOnScreen, ScrollBarsAnswerThePen) {
  // The view's bar stands at its right edge, 13 units wide: the down arrow at the bottom.
  const int barX = 114 - 7;
  ASSERT_TRUE(Call("tap " + Where(barX, 216 + 58 - 6)));
  EXPECT_TRUE(WaitForNote("gallery", "view 1 1"));
  EXPECT_TRUE(WaitForNote("gallery", "view 8 1"));
  // The thumb dragged to the bottom: the last page.
  const POINT from = At(barX, 216 + 13 + 3), to = At(barX, 216 + 80);
  ASSERT_TRUE(Call("drag " + std::to_string(from.x) + " " + std::to_string(from.y) + " " + std::to_string(to.x) + " " +
                   std::to_string(to.y) + " 5"));
  EXPECT_TRUE(WaitForNote("gallery", "view 4 16")) << HeardSoFar();
  // The scroll bar control's right arrow, then the page area left of its thumb.
  ASSERT_TRUE(Call("tap " + Where(236 - 6, 216 + 7)));
  EXPECT_TRUE(WaitForNote("gallery", "bar 1 4"));
  ASSERT_TRUE(Call("tap " + Where(120 + 16, 216 + 7)));
  EXPECT_TRUE(WaitForNote("gallery", "bar 2 2"));
  Picture scrolled = Window("scrolled");
  EXPECT_EQ(Pixel(scrolled, 4 + 50, 216 + 2), RGB(255, 255, 255)) << "the view's client area";
}

INSTANTIATE_TEST_SUITE_P(Dpi, ControlsOnScreen, testing::Values(96, 192),
                         [](const testing::TestParamInfo<int>& info) { return "At" + std::to_string(info.param); });

}  // namespace
}  // namespace qor::test
