// The Today screen in front of the desktop, and its item's day names: the item is on the screen
// whenever the desktop comes to the front (brought there, or left there when the program in front
// ends) or the program in front leaves the screen uncovered, and its day names are those of the
// device's locale, read again when the device tells its windows of a setting change, not at
// every paint.
#include "today_device.h"

#include <gtest/gtest.h>

#include <win/locale.h>

#include "wait_until.h"

#include <signal.h>

#include <string>

namespace qor::test {
namespace {

// The item's texts are white; the covering program's window red (both exact on the 16-bit screen).
constexpr COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0);

size_t WhitePixels(const Picture& picture) {
  size_t n = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) n += picture.At(x, y) == kWhite;
  return n;
}

class TodayFront : public TodayDevice {
 protected:
  static HWND Desktop() { return FindWindowW(u"DesktopExplorerWindow", nullptr); }
  // The item's area of the screen once it shows the item's texts and nothing of the program.
  Picture ItemInFront(HWND item) {
    return WaitForItemPicture(item, [](const Picture& p) { return WhitePixels(p) > 40 && !HasColour(p, kRed); });
  }
  Picture Covered(HWND item) {
    return WaitForItemPicture(item, [](const Picture& p) { return WhitePixels(p) == 0 && HasColour(p, kRed); });
  }
  // Whether the shell has seen the cover: the Today screen hides under a program over the whole
  // screen, so that its items draw nothing nobody sees.
  bool TodayScreenHides() {
    return WaitUntil([&] { return !IsWindowVisible(TodayScreenWindow()); });
  }
  // A program's red window over the whole screen, brought to the front; null when it did not come
  // (the failure said), else once it covers the item, holds the front and the Today screen hid.
  HWND ProgramCoveringTheScreen(HWND item) {
    const HWND program = StartWindow("program", RECT{0, 0, 480, 640}, 0xFF0000);
    EXPECT_NE(program, nullptr);
    if (!program) return nullptr;
    PostMessageW(program, WM_APP + 7, 0, 0);  // to the front
    EXPECT_TRUE(HasColour(Covered(item), kRed));
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == program; }));
    EXPECT_TRUE(TodayScreenHides());
    return ::testing::Test::HasFailure() ? nullptr : program;
  }
};

TEST_F(TodayFront, TheItemIsOnTheTodayScreenWheneverTheDesktopIsInFront) {
  const HWND item = StartWithBerlin(480, 640, 192);
  ASSERT_NE(item, nullptr);
  ASSERT_GT(WhitePixels(ItemInFront(item)), 40u);

  // A program's window over the whole screen.
  const HWND program = StartWindow("program", RECT{0, 0, 480, 640}, 0xFF0000);
  ASSERT_NE(program, nullptr);
  PostMessageW(program, WM_APP + 7, 0, 0);  // to the front
  ASSERT_TRUE(HasColour(Covered(item), kRed));

  // The desktop brought to the front while the program runs: the Today screen comes with it.
  ASSERT_TRUE(SetForegroundWindow(Desktop()));
  Picture picture = ItemInFront(item);
  EXPECT_GT(WhitePixels(picture), 40u) << "the item is drawn";
  EXPECT_FALSE(HasColour(picture, kRed));
  EXPECT_EQ(GetForegroundWindow(), TodayScreenWindow()) << "the Today screen takes the keys";

  // The program in front again, then it ends: the desktop is what is left, with the item on it.
  PostMessageW(program, WM_APP + 7, 0, 0);
  ASSERT_TRUE(HasColour(Covered(item), kRed));
  PostMessageW(program, WM_CLOSE, 0, 0);
  picture = ItemInFront(item);
  EXPECT_GT(WhitePixels(picture), 40u);
  EXPECT_FALSE(HasColour(picture, kRed));
  SavePicture(Screen(), "desktop_in_front");
}

// The program in front is killed: it closes nothing and passes the front to no one. The Today
// screen comes over the desktop and takes the keys, not only shows.
TEST_F(TodayFront, AProgramKilledInFrontLeavesTheTodayScreenTakingTheKeys) {
  const HWND item = StartWithBerlin(480, 640, 192);
  ASSERT_NE(item, nullptr);
  const HWND program = ProgramCoveringTheScreen(item);
  ASSERT_NE(program, nullptr);
  DWORD pid = 0;
  GetWindowThreadProcessId(program, &pid);
  ASSERT_NE(pid, 0u);
  ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGKILL), 0);

  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == TodayScreenWindow(); })) << "nothing in front";
  const Picture picture = ItemInFront(item);
  EXPECT_GT(WhitePixels(picture), 40u);
  std::string reply;
  EXPECT_TRUE(Call("key down", &reply)) << reply;
  SavePicture(Screen(), "program_killed_today_in_front");
}

// The program in front stops covering the screen and keeps the front: its window shrinks to the
// screen's lower part, and the Today screen shows again above it without taking the front; its
// window grows back over the whole screen, and the Today screen is covered again.
TEST_F(TodayFront, AProgramInFrontThatStopsCoveringTheScreenLetsTheTodayScreenShowUnderIt) {
  const HWND item = StartWithBerlin(480, 640, 192);
  ASSERT_NE(item, nullptr);
  const HWND program = ProgramCoveringTheScreen(item);
  ASSERT_NE(program, nullptr);

  ASSERT_TRUE(MoveWindow(program, 0, 480, 480, 160, TRUE));
  Picture picture = ItemInFront(item);
  EXPECT_GT(WhitePixels(picture), 40u) << "the item is drawn";
  EXPECT_FALSE(HasColour(picture, kRed));
  EXPECT_TRUE(HasColour(Screen(), kRed)) << "the program shows below";
  EXPECT_EQ(GetForegroundWindow(), program) << "the program keeps the keys";
  SavePicture(Screen(), "program_below_today_shown");

  ASSERT_TRUE(MoveWindow(program, 0, 0, 480, 640, TRUE));
  picture = Covered(item);
  EXPECT_EQ(WhitePixels(picture), 0u);
  EXPECT_TRUE(HasColour(picture, kRed));
  EXPECT_TRUE(TodayScreenHides());
  EXPECT_EQ(GetForegroundWindow(), program);
}

TEST_F(TodayFront, DayNamesFollowALocaleChange) {
  const HWND item = StartWithBerlin(480, 640, 192);
  ASSERT_NE(item, nullptr);
  // Normal view with no clock: the only texts of the locale are the day names.
  SetViewsOptions(0x00);
  PostMessageW(item, WM_USER + 5, 1, 0);
  const Picture english = WaitForItemPicture(item, [](const Picture& p) { return p.height == 108 && WhitePixels(p) > 40; });
  ASSERT_EQ(english.height, 108);

  // The locale changes with no word to the programs: a reload and repaint (handled before the
  // send returns) keeps the names the item has.
  ASSERT_TRUE(qor::locale::SetDeviceLocale(0x0407));  // German
  SendMessageW(item, WM_USER + 5, 0, 0);
  EXPECT_EQ(ItemPicture(item).Hash(), english.Hash()) << "day names are read once, not at every paint";

  // Told as a settings program tells every window: the names are read again and drawn.
  PostMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, 0);
  const Picture german = WaitForItemPicture(item, [&](const Picture& p) { return p.Hash() != english.Hash(); });
  EXPECT_NE(german.Hash(), english.Hash());
  SavePicture(german, "item_480_german");
}

}  // namespace
}  // namespace qor::test
