// The panel: the weather program shown as the device's panel (Start > Panels) while it runs, as
// `make run` has it: named in the task bar with its "ok", closed by "ok" or Back on its page, and
// one panel host however often Start > Panels is chosen.
//
// Each journey runs on a staged device (journey_device.h) driven through the screen program's
// pen and keys; the device's clock is the real one.
#include "journey_steps.h"

#include <win/screen_link.h>
#include <win/shell.h>
#include <win/window.h>
#include <gtest/gtest.h>

#include <string>

namespace qor::test {
namespace {

constexpr char16_t kPanelHostClass[] = u"QorPanelHost";  // the device's panel host's window

class PanelJourneys : public JourneySteps {
 protected:
  // The Start menu's second entry, Panels (rows of 20 device-independent pixels under the task
  // bar and a one-pixel border).
  bool ChoosePanels() {
    const int bar = S(26), row = S(20);
    return Call("idle 200 10000") && Call("tap " + std::to_string(bar / 2) + " " + std::to_string(bar / 2)) &&
           Call("idle 300 10000") && Call("tap " + std::to_string(S(30)) + " " + std::to_string(bar + 1 + row + row / 2));
  }
  static int PanelHosts() {
    int count = 0;
    EnumWindows(
        [](HWND window, LPARAM found) {
          WCHAR name[32] = {};
          GetClassNameW(window, name, 32);
          if (std::u16string(name) == kPanelHostClass) ++*reinterpret_cast<int*>(found);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
  }
  // The window's task bar flags as the screen reads them.
  static DWORD TaskBarFlags(HWND window) {
    for (const auto& layer : screen_link::VisibleTopLevelWindows())
      if (reinterpret_cast<HWND>(static_cast<uintptr_t>(layer.hwnd)) == window) return layer.fullScreenFlags;
    return 0;
  }
  // The weather program in front as the panel, over one panel host.
  bool PanelShown() {
    return WaitUntil([&] {
      const HWND program = ProgramWindow();
      return program && Front() == program && PanelHosts() >= 1;
    }) && Call("idle 300 10000");
  }
  // The home screen comes to the front, on top of the screen's windows, and takes the next key
  // a person presses (the screen refuses a key that no window takes).
  bool HomeScreenTakesTheNextKey() {
    const HWND item = TodayItem();
    if (item == nullptr) return false;
    const HWND home = GetParent(item);
    const bool inFront = WaitUntil([&] {
      const auto layers = screen_link::VisibleTopLevelWindows();
      return Front() == home && !layers.empty() && reinterpret_cast<HWND>(static_cast<uintptr_t>(layers.back().hwnd)) == home;
    });
    EXPECT_TRUE(inFront) << "in front: " << Narrow(TitleOf(Front()).c_str());
    std::string reply;
    const bool taken = Call("key down", &reply);
    EXPECT_TRUE(taken) << reply;
    return inFront && taken;
  }
};

// Start > Panels brings the running weather program forward as the panel: the task bar names it
// and shows "ok"; Start > Panels again keeps the one panel host; Back on its page closes the
// panel (and the program with it, as closing the panel does); started again by Start > Panels,
// the task bar's "ok" closes it too. Each time the home screen is in front and takes the keys.
TEST_F(PanelJourneys, ThePanelIsNamedHasOneHostAndClosesWithBackOrOk) {
  ASSERT_TRUE(StartStaged());
  ASSERT_TRUE(ChoosePanels());
  ASSERT_TRUE(PanelShown()) << "in front: " << Narrow(TitleOf(Front()).c_str());
  const HWND program = ProgramWindow();
  EXPECT_EQ(TitleOf(program), u"QOR Weather") << "the task bar names nothing";
  EXPECT_NE(TaskBarFlags(program) & QOR_SHELL_DONEBUTTON, 0u) << "no \"ok\" in the task bar";
  Look("panel_shown");

  ASSERT_TRUE(ChoosePanels());
  ASSERT_TRUE(PanelShown());
  EXPECT_EQ(PanelHosts(), 1) << "a second panel host";

  ASSERT_TRUE(Call("key escape"));
  EXPECT_TRUE(WaitUntil([&] { return PanelHosts() == 0; })) << "Back left the panel open";
  EXPECT_TRUE(WaitUntil([&] { return ProgramWindow() == nullptr; })) << "the panel's program stayed";
  EXPECT_TRUE(HomeScreenTakesTheNextKey()) << "after Back";

  ASSERT_TRUE(ChoosePanels());
  ASSERT_TRUE(PanelShown()) << "in front: " << Narrow(TitleOf(Front()).c_str());
  EXPECT_NE(TaskBarFlags(ProgramWindow()) & QOR_SHELL_DONEBUTTON, 0u) << "no \"ok\" in the task bar";
  ASSERT_TRUE(TapDone());
  EXPECT_TRUE(WaitUntil([&] { return PanelHosts() == 0 && ProgramWindow() == nullptr; })) << "ok left the panel open";
  EXPECT_TRUE(HomeScreenTakesTheNextKey()) << "after ok";
  Look("panel_closed_home_screen");
  EXPECT_FALSE(TitleOf(Front()).empty()) << "the task bar names nothing";
}

// While the program is the panel, its City screen and a dialog it opens are as they are without
// the panel: Rename (the city's menu) is named in the task bar with its "ok", and once it is
// cancelled the City screen has its soft-key bar again, and so has the page.
TEST_F(PanelJourneys, ThePanelsDialogsKeepTheirTitleAndOk) {
  ASSERT_TRUE(StartStaged());
  ASSERT_TRUE(ChoosePanels());
  ASSERT_TRUE(PanelShown()) << "in front: " << Narrow(TitleOf(Front()).c_str());
  const HWND program = ProgramWindow();
  ASSERT_TRUE(Call(Tap(u"Weather", u"LeftText")));  // "Cities"
  ASSERT_TRUE(Call("idle 300 10000"));
  ASSERT_TRUE(Hold(u"City", u"City0"));
  ASSERT_TRUE(Call(Tap(u"CityMenu", u"Item2070")));  // Rename
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (dialog = Front()) != nullptr && dialog != program && IsWindowVisible(dialog); }));
  ASSERT_TRUE(Call("idle 300 10000"));
  Look("panel_rename");
  EXPECT_FALSE(TitleOf(dialog).empty()) << "the dialog is not named in the task bar";
  EXPECT_NE(TaskBarFlags(dialog) & QOR_SHELL_DONEBUTTON, 0u) << "no \"ok\" for the dialog";
  ASSERT_TRUE(SoftKey(1));  // Cancel
  ASSERT_TRUE(WaitUntil([&] { return Front() == program; }));
  const Picture cities = Look("panel_cities_after_rename");
  EXPECT_FALSE(IsFlat(cities, RECT{0, height_ - S(24), width_, height_})) << "no soft-key bar on the City screen";
  ASSERT_TRUE(Call(Tap(u"City", u"LeftText")));  // "Back"
  const Picture page = Look("panel_page_after_rename");
  EXPECT_FALSE(IsFlat(page, RECT{0, height_ - S(24), width_, height_})) << "no soft-key bar on the page";
}

}  // namespace
}  // namespace qor::test
