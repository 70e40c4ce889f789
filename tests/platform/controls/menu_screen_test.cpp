// Popup menus and the menu bar on the device screen, driven through the screen program as a
// user would: tap and hold opens a context menu, keys and taps choose from it, the soft keys
// and taps press the menu bar's buttons. Both screen classes; the pictures are pinned.
#include "screen_session.h"

#include "test_paths.h"

#include <win/system_info.h>

#include <signal.h>

#include <chrono>
#include <thread>

namespace qor::test {
namespace {

// A colour as the 16-bit screen shows it (each channel cut to 5 or 6 bits and widened again).
COLORREF OnScreen(COLORREF c) {
  auto widen5 = [](int v) { return ((v >> 3) << 3) | (v >> 5); };
  auto widen6 = [](int v) { return ((v >> 2) << 2) | (v >> 6); };
  return RGB(widen5(GetRValue(c)), widen6(GetGValue(c)), widen5(GetBValue(c)));
}

struct ScreenClass {
  int width, height, dpi;
  uint64_t popupHash, barHash;
};

class MenuScreen : public ScreenSession, public ::testing::WithParamInterface<ScreenClass> {
 protected:
  void SetUp() override {
    ScreenSession::SetUp();
    const ScreenClass& c = GetParam();
    qor::device_settings::Settings s;
    s.screenWidth = c.width;
    s.screenHeight = c.height;
    s.dpiX = s.dpiY = c.dpi;
    ASSERT_TRUE(qor::device_settings::Write(s));
    ASSERT_TRUE(StartScreen());
    program_ = Spawn("menu_screen_window", {"menus"});
    ASSERT_TRUE(program_);
    ASSERT_TRUE(WaitForNote("menus", "ready"));
    Screen();
  }
  // A length at 96 dpi on this screen.
  int At(int px96) const { return px96 * GetParam().dpi / 96; }
  std::string Point(int x, int y) const { return std::to_string(x) + " " + std::to_string(y); }
  // Holds the pen still at a point until the program's gesture recogniser has answered.
  void Hold(int x, int y) {
    ASSERT_TRUE(Call("pen down " + Point(x, y)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    ASSERT_TRUE(Call("pen up " + Point(x, y)));
  }
  // Waits until the program noted `line` `times` times in all.
  bool Noted(const std::string& line, int times = 1) {
    int n = 0;
    WaitUntil([&] {
      n = 0;
      for (const std::string& l : Notes("menus")) n += l == line;
      return n >= times;
    });
    return n == times;
  }
  pid_t program_ = 0;

  static std::string Name(const char* what) {
    return std::string(what) + "_" + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) + ".png";
  }
};

TEST_P(MenuScreen, ContextMenuByHoldKeysAndPen) {
  const int x = At(50), y = At(100);
  // A quick tap and a drag are no holds.
  ASSERT_TRUE(Call("tap " + Point(x, y)));
  ASSERT_TRUE(Noted("tap"));
  ASSERT_TRUE(Call("drag " + Point(x, y) + " " + Point(x + At(40), y)));
  ASSERT_TRUE(Noted("tap", 2));
  Hold(x, y);
  ASSERT_TRUE(Noted("init 1"));
  // Down to Refresh, Metric units, then past the separator and the grey item to View, whose
  // submenu opens on its first item. The screen has room for it on neither side of the menu, so
  // it takes the menu's place, from its top-left corner: Day on the menu's first row, View out of
  // sight.
  ASSERT_TRUE(Call("key down down down right"));
  ASSERT_TRUE(Noted("init 2"));
  std::vector<uint8_t> png;
  const COLORREF highlight = OnScreen(GetSysColor(COLOR_HIGHLIGHT));
  Picture p = ScreenWhen(x + At(10), y + At(10), highlight, &png);
  Keep(png, Name("menu_popup"));
  auto highlightColumns = [&](const Picture& picture, int row) {
    std::vector<int> columns;
    for (int cx = 0; cx < picture.width; ++cx)
      if (picture.At(cx, row) == highlight) columns.push_back(cx);
    return columns;
  };
  const std::vector<int> day = highlightColumns(p, y + At(10));
  ASSERT_FALSE(day.empty()) << "Day, highlighted in the menu's place";
  EXPECT_EQ(day.front(), x + At(1)) << "from the menu's left edge, inside the border";
  EXPECT_LT(day.back(), x + At(124)) << "the submenu is narrower than the menu (124 wide)";
  EXPECT_TRUE(highlightColumns(p, y + At(78)).empty()) << "View, and the menu with it, out of sight";
  EXPECT_EQ(p.Hash(), GetParam().popupHash) << "picture changed: see " << (PictureFolder() / Name("menu_popup"));
  // Left brings the menu back, View still highlighted; Right opens the submenu again.
  ASSERT_TRUE(Call("key left"));
  p = ScreenWhen(x + At(10), y + At(78), highlight);
  EXPECT_FALSE(highlightColumns(p, y + At(78)).empty()) << "the menu back with View highlighted";
  EXPECT_TRUE(highlightColumns(p, y + At(10)).empty()) << "the submenu gone";
  ASSERT_TRUE(Call("key right"));
  ScreenWhen(x + At(10), y + At(10), highlight);

  ASSERT_TRUE(Call("key return"));
  ASSERT_TRUE(Noted("chose 311"));

  // By pen: a tap on the first item chooses it; a tap outside closes the menu.
  Hold(x, y);
  ASSERT_TRUE(Noted("init 3"));
  ASSERT_TRUE(Call("tap " + Point(x + At(30), y + At(10))));
  ASSERT_TRUE(Noted("chose 301"));
  Hold(x, y);
  ASSERT_TRUE(Noted("init 4"));
  ASSERT_TRUE(Call("tap " + Point(At(10), At(250))));
  ASSERT_TRUE(Noted("chose 0"));
  EXPECT_TRUE(Noted("tap", 2)) << "the tap that closed the menu reached no window";
}

// A program that reads the pen late (busy, or on a loaded device) tells a tap from a hold by the
// times the screen gave the pen's press and lift, not by how long after the press it reads the
// lift: here it is stopped while a person taps, then holds the pen for 700 ms, and reads both only
// afterwards.
TEST_P(MenuScreen, ATapAndAHoldReadLateAreATapAndAHold) {
  const int x = At(50), y = At(100);
  ASSERT_EQ(kill(program_, SIGSTOP), 0);
  ASSERT_TRUE(Call("tap " + Point(x, y)));
  ASSERT_TRUE(Call("pen down " + Point(x, y)));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // the person's hold
  ASSERT_TRUE(Call("pen up " + Point(x, y)));
  ASSERT_EQ(kill(program_, SIGCONT), 0);
  EXPECT_TRUE(Noted("tap")) << "the quick tap";
  EXPECT_TRUE(Noted("init 1")) << "the hold opened no menu";
  ASSERT_TRUE(Call("key escape"));
  EXPECT_TRUE(Noted("chose 0"));
  EXPECT_TRUE(Noted("tap", 1)) << "the hold was taken for a tap";
}

TEST_P(MenuScreen, MenuBarBySoftKeysAndPen) {
  const ScreenClass& c = GetParam();
  const int barTop = c.height - (26 * c.dpi + 48) / 96;
  // The second soft key opens its popup upwards, on its first item.
  ASSERT_TRUE(Call("key f2"));
  ASSERT_TRUE(Noted("init 1"));
  std::vector<uint8_t> png;
  const COLORREF pressed = OnScreen(GetSysColor(COLOR_HIGHLIGHT));
  Picture p = ScreenWhen(c.width - 2, barTop + At(13), pressed, &png);
  Keep(png, Name("menu_bar"));
  EXPECT_EQ(p.At(c.width - 2, barTop + At(13)), pressed) << "the pressed soft key";
  EXPECT_NE(p.At(2, barTop + At(13)), pressed) << "the other soft key";
  EXPECT_EQ(p.At(c.width - At(10), barTop - At(57)), pressed) << "the popup's first item, highlighted, just above the bar";
  EXPECT_EQ(p.Hash(), GetParam().barHash) << "picture changed: see " << (PictureFolder() / Name("menu_bar"));
  ASSERT_TRUE(Call("key down return"));
  ASSERT_TRUE(Noted("command 403"));

  // The first soft key and a tap on the first button send its command.
  ASSERT_TRUE(Call("key f1"));
  ASSERT_TRUE(Noted("command 1"));
  ASSERT_TRUE(Call("tap " + Point(c.width / 4, barTop + At(10))));
  ASSERT_TRUE(Noted("command 1", 2));

  // A tap on the second button opens its popup; a tap on its last item (just above the bar)
  // chooses it.
  ASSERT_TRUE(Call("tap " + Point(c.width * 3 / 4, barTop + At(10))));
  ASSERT_TRUE(Noted("init 2"));
  ASSERT_TRUE(Call("tap " + Point(c.width - At(20), barTop - At(10))));
  ASSERT_TRUE(Noted("command 402"));
}

INSTANTIATE_TEST_SUITE_P(BothScreens, MenuScreen,
                         ::testing::Values(ScreenClass{480, 640, 192, 3909039262265749857ull, 11091676209197291060ull},
                                           ScreenClass{240, 320, 96, 2146449493297760790ull, 9967797728028191942ull}),
                         [](const auto& info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height); });

}  // namespace
}  // namespace qor::test
