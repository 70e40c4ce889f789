// The menu bar: buttons from a menu resource, its place at the bottom of the screen and the
// work area above it, soft keys and taps pressing its buttons, popups opening upwards.
#include <windows.h>

#include "screen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Private message that the tests post to the owner after the tap or soft key that opens a popup
// and before the key that closes it, so the owner records the popup's rectangle while it is still
// on screen.
constexpr UINT kLookAtMenus = WM_APP + 1;

struct Seen {
  std::vector<std::pair<WPARAM, LPARAM>> commands;
  std::vector<RECT> menuRects;
};
// The callbacks get no test context, so they reach the running test's record through this pointer.
// It is set only between SetUp and TearDown, and OwnerProc passes messages arriving outside that
// span to DefWindowProcW.
Seen* seen = nullptr;

BOOL CALLBACK CollectMenuWindow(HWND hwnd, LPARAM) {
  WCHAR name[16] = {};
  GetClassNameW(hwnd, name, 16);
  RECT r;
  // "#32768" is the Win32 class of popup menu windows. Only visible ones count, so each test
  // expects exactly one rectangle.
  if (std::u16string(name) == u"#32768" && IsWindowVisible(hwnd) && GetWindowRect(hwnd, &r)) seen->menuRects.push_back(r);
  // Returning TRUE lets EnumWindows go on through every top-level window.
  return TRUE;
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && seen) {
    // Menu choices arrive with lParam 0, button presses with the bar's handle. The tests compare
    // both values.
    seen->commands.push_back({wParam, lParam});
    return 0;
  }
  if (message == kLookAtMenus && seen) {
    seen->menuRects.clear();
    EnumWindows(&CollectMenuWindow, 0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class MenuBar : public qor::test::ScreenFixture {
 protected:
  MenuBar() : ScreenFixture(qor::test::kLargeScreen, {u"MenuBarTestOwner", &OwnerProc}) {}
  void SetUp() override {
    ScreenFixture::SetUp();
    // Set after the base SetUp and cleared before the base TearDown.
    seen = &seen_;
  }
  void TearDown() override {
    seen = nullptr;
    ScreenFixture::TearDown();
  }
  // Returns nullptr when SHCreateMenuBar fails, so callers can read GetLastError.
  HWND FromResource(UINT id, DWORD flags = SHCMBF_HMENU) {
    SHMENUBARINFO info{};
    info.cbSize = 36;  // the device's size
    info.hwndParent = owner_;
    info.dwFlags = flags;
    info.nToolBarId = id;
    return SHCreateMenuBar(&info) ? info.hwndMB : nullptr;
  }
  // Runs the thread's messages until none is left.
  static void Pump() {
    MSG msg;
    // PeekMessageW does not block, so the loop ends once the queue is empty. A popup's own modal
    // loop, running inside DispatchMessageW, takes the keys queued after the message that opened
    // it. That is why tests post all their input before pumping.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  static std::u16string ButtonText(HWND bar, int index) {
    WCHAR text[32] = {};
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    // TBIF_BYINDEX makes `index` a button position, not a command id. Text longer than 31
    // characters is cut.
    info.dwMask = TBIF_TEXT | TBIF_BYINDEX;
    info.pszText = text;
    info.cchText = 32;
    SendMessageW(bar, TB_GETBUTTONINFOW, index, reinterpret_cast<LPARAM>(&info));
    return text;
  }
  static void Tap(HWND hwnd, int x, int y) {
    // Both messages use the same client point and are only posted, so nothing happens until Pump.
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }

  Seen seen_;
};

TEST_F(MenuBar, TopItemsOfTheMenuBecomeTheButtonsAtTheBottomOfTheScreen) {
  HWND bar = FromResource(752);  // popup "Menu" (Open, separator, Grey), then "Done" (IDOK)
  ASSERT_TRUE(bar);
  EXPECT_EQ(SHFindMenuBar(owner_), bar);
  EXPECT_EQ(GetForegroundWindow(), owner_) << "the bar does not take the activation";
  ASSERT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 2);
  TBBUTTON first{}, second{};
  SendMessageW(bar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&first));
  SendMessageW(bar, TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&second));
  EXPECT_EQ(first.idCommand, 0xF000);
  EXPECT_EQ(second.idCommand, 1);  // IDOK
  EXPECT_EQ(ButtonText(bar, 0), u"Menu");
  EXPECT_EQ(ButtonText(bar, 1), u"Done");
  HMENU popup = reinterpret_cast<HMENU>(first.dwData);
  EXPECT_EQ(GetMenuItemCount(popup), 3);
  // SHCMBM_GETSUBMENU finds the popup by the button's command id, passed in lParam.
  EXPECT_EQ(reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 0xF000)), popup);
  EXPECT_EQ(GetSubMenu(reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETMENU, 0, 0)), 0), popup);

  // 480 x 640 at 192 dpi: a 52-pixel strip; the work area ends above it.
  RECT r;
  GetWindowRect(bar, &r);
  EXPECT_EQ(r.left, 0);
  // 640 - 52 = 588: the bar's top is the screen height less the strip.
  EXPECT_EQ(r.top, 588);
  EXPECT_EQ(r.right, 480);
  EXPECT_EQ(r.bottom, 640);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.top, 52);
  EXPECT_EQ(work.bottom, 588);
  // Destroying the bar gives its strip back to the work area and unregisters it from
  // SHFindMenuBar.
  DestroyWindow(bar);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.bottom, 640);
  EXPECT_EQ(SHFindMenuBar(owner_), nullptr);
}

TEST_F(MenuBar, EmptyHiddenAndFailedBars) {
  HWND empty = FromResource(0, SHCMBF_EMPTYBAR);
  ASSERT_TRUE(empty);
  EXPECT_EQ(SendMessageW(empty, TB_BUTTONCOUNT, 0, 0), 0);
  EXPECT_TRUE(IsWindowVisible(empty));
  DestroyWindow(empty);

  HWND hidden = FromResource(752, SHCMBF_HMENU | SHCMBF_HIDDEN);
  ASSERT_TRUE(hidden);
  EXPECT_FALSE(IsWindowVisible(hidden));
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.bottom, 640) << "a hidden bar leaves the work area alone";
  DestroyWindow(hidden);

  // Cleared first, so a nonzero value afterwards must come from the failed creation.
  SetLastError(0);
  EXPECT_EQ(FromResource(9999), nullptr);
  EXPECT_NE(GetLastError(), 0u) << "the caller turns it into its error code";
  SHMENUBARINFO info{};
  // A cbSize other than the one FromResource uses makes creation fail.
  info.cbSize = 12;
  info.hwndParent = owner_;
  EXPECT_FALSE(SHCreateMenuBar(&info));
}

TEST_F(MenuBar, SoftKeysAndTapsPressTheButtons) {
  HWND bar = FromResource(752);
  ASSERT_TRUE(bar);
  // The second soft key and a tap on the right half send the button's command, from the bar.
  PostMessageW(bar, WM_KEYDOWN, VK_F2, 1);
  // Bit 30 of lParam marks the key as already down, so this is a repeat. The two expected commands
  // come from the first F2 and the tap.
  PostMessageW(bar, WM_KEYDOWN, VK_F2, 1 | (1 << 30));  // held: no second press
  Tap(bar, 400, 20);
  Pump();
  // Low word 1 is the command, high word 0 the notification, lParam the bar.
  const std::pair<WPARAM, LPARAM> done{MAKEWPARAM(1, 0), reinterpret_cast<LPARAM>(bar)};
  EXPECT_EQ(seen_.commands, (std::vector<std::pair<WPARAM, LPARAM>>{done, done}));

  // The first soft key opens the popup on its first item; Enter chooses it.
  seen_.commands.clear();
  PostMessageW(bar, WM_KEYDOWN, VK_F1, 1);
  PostMessageW(owner_, WM_KEYDOWN, VK_RETURN, 1);
  Pump();
  // 100 is the command of the popup's first item. lParam is 0 because it comes from a menu.
  EXPECT_EQ(seen_.commands, (std::vector<std::pair<WPARAM, LPARAM>>{{MAKEWPARAM(100, 0), 0}}));

  // Pen down on one button and up on the other presses nothing; a greyed button nothing either.
  seen_.commands.clear();
  PostMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 20));
  // Down at x 400 lands on the second button, up at x 100 on the first.
  PostMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(100, 20));
  TBBUTTONINFOW grey{};
  grey.cbSize = sizeof grey;
  grey.dwMask = TBIF_STATE | TBIF_BYINDEX;
  // A state of 0 drops TBSTATE_ENABLED, greying "Done". The F2 and the tap below must then send
  // nothing.
  grey.fsState = 0;
  SendMessageW(bar, TB_SETBUTTONINFOW, 1, reinterpret_cast<LPARAM>(&grey));
  PostMessageW(bar, WM_KEYDOWN, VK_F2, 1);
  Tap(bar, 400, 20);
  Pump();
  EXPECT_TRUE(seen_.commands.empty());
  DestroyWindow(bar);
}

TEST_F(MenuBar, PopupsOpenUpwardsFromTheirButton) {
  HWND bar = FromResource(0, SHCMBF_EMPTYBAR);
  ASSERT_TRUE(bar);
  HMENU left = CreatePopupMenu(), right = CreatePopupMenu();
  AppendMenuW(left, MF_STRING, 10, u"Left item");
  AppendMenuW(right, MF_STRING, 20, u"Right item");
  // Two dropdown buttons, each with its popup in dwData, like the buttons SHCreateMenuBar makes
  // from a resource.
  TBBUTTON buttons[2] = {
      {-2, 0xF000, TBSTATE_ENABLED, TBSTYLE_DROPDOWN, {}, reinterpret_cast<DWORD_PTR>(left), reinterpret_cast<INT_PTR>(u"One")},
      {-2, 0xF001, TBSTATE_ENABLED, TBSTYLE_DROPDOWN, {}, reinterpret_cast<DWORD_PTR>(right), reinterpret_cast<INT_PTR>(u"Two")}};
  ASSERT_TRUE(SendMessageW(bar, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons)));

  // x 50 is on the left button. The popup's bottom at 588 equals the bar's top, so it opened
  // upwards.
  Tap(bar, 50, 20);
  PostMessageW(owner_, kLookAtMenus, 0, 0);
  PostMessageW(owner_, WM_KEYDOWN, VK_ESCAPE, 1);
  Pump();
  ASSERT_EQ(seen_.menuRects.size(), 1u);
  EXPECT_EQ(seen_.menuRects[0].left, 0);
  EXPECT_EQ(seen_.menuRects[0].bottom, 588);

  // F2 presses the right button; its popup's right edge meets the screen's edge at 480.
  PostMessageW(bar, WM_KEYDOWN, VK_F2, 1);
  PostMessageW(owner_, kLookAtMenus, 0, 0);
  PostMessageW(owner_, WM_KEYDOWN, VK_RETURN, 1);
  Pump();
  ASSERT_EQ(seen_.menuRects.size(), 1u);
  EXPECT_EQ(seen_.menuRects[0].right, 480);
  EXPECT_EQ(seen_.menuRects[0].bottom, 588);
  EXPECT_EQ(seen_.commands, (std::vector<std::pair<WPARAM, LPARAM>>{{MAKEWPARAM(20, 0), 0}}));

  // The test owns these menus and must destroy them itself.
  DestroyWindow(bar);  // buttons added by the caller keep their menus
  EXPECT_TRUE(IsMenu(left));
  DestroyMenu(left);
  DestroyMenu(right);
}

TEST_F(MenuBar, CommandBarIsTheWindowsMenuBarWithTheLibrarysId) {
  // The command bar is expected to be the same window that SHFindMenuBar finds, carrying the id
  // given here.
  HWND bar = CommandBar_Create(nullptr, owner_, 0xE800);
  ASSERT_TRUE(bar);
  EXPECT_EQ(GetWindowLongPtrW(bar, GWLP_ID), 0xE800);
  EXPECT_EQ(SHFindMenuBar(owner_), bar);
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, 32789, u"About...");
  TBBUTTON button{-2, 0xF000, TBSTATE_ENABLED, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, {},
                  reinterpret_cast<DWORD_PTR>(popup), reinterpret_cast<INT_PTR>(u"Menu")};
  ASSERT_TRUE(SendMessageW(bar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button)));
  Tap(bar, 100, 20);  // the only button spans the bar
  // These keys go to the popup's modal loop that the tap opened inside Pump.
  PostMessageW(owner_, WM_KEYDOWN, VK_DOWN, 1);
  PostMessageW(owner_, WM_KEYDOWN, VK_RETURN, 1);
  Pump();
  EXPECT_EQ(seen_.commands, (std::vector<std::pair<WPARAM, LPARAM>>{{MAKEWPARAM(32789, 0), 0}}));
  EXPECT_TRUE(CommandBar_Show(bar, FALSE));
  // CommandBar_Show with FALSE hides the bar without destroying it.
  EXPECT_FALSE(IsWindowVisible(bar));
  CommandBar_Destroy(bar);
  EXPECT_FALSE(IsWindow(bar));
  DestroyMenu(popup);
}

}  // namespace
