// Popup menus tracked on the calling thread: driven by keys and taps queued before the menu
// opens (its loop takes them in order), by WM_CANCELMODE and WM_QUIT; the owner's
// WM_INITMENUPOPUP; where the menu goes on a 240x320 screen at 96 dpi.
#include <windows.h>
#include <win/open_hook.h>
#include <win/screen_link.h>

#include "screen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr UINT kRefresh = 101, kGrey = 102, kExit = 103, kCelsius = 201, kFahrenheit = 202;
constexpr UINT kLookAtMenus = WM_APP + 1;

struct OwnerLog {
  std::vector<HMENU> initialised;  // WM_INITMENUPOPUP's menus, in order
  std::function<void(HMENU)> onInit;
  std::vector<std::pair<HWND, RECT>> menuWindows;  // seen on kLookAtMenus
  std::vector<RECT> menuRects;                      // their rectangles, oldest window first
  std::vector<std::vector<RECT>> looks;             // menuRects at each kLookAtMenus, in order
  size_t hiddenMenus = 0;                           // menu windows out of sight at the last look
  BOOL nestedAnswer = -1;
};
OwnerLog* owner = nullptr;

BOOL CALLBACK CollectMenuWindow(HWND hwnd, LPARAM) {
  WCHAR name[16] = {};
  GetClassNameW(hwnd, name, 16);
  RECT r;
  if (std::u16string(name) != u"#32768" || !GetWindowRect(hwnd, &r)) return TRUE;
  if (IsWindowVisible(hwnd))
    owner->menuWindows.push_back({hwnd, r});
  else
    ++owner->hiddenMenus;
  return TRUE;
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITMENUPOPUP && owner) {
    owner->initialised.push_back(reinterpret_cast<HMENU>(wParam));
    if (owner->onInit) owner->onInit(reinterpret_cast<HMENU>(wParam));
    return 0;
  }
  if (message == kLookAtMenus && owner) {
    owner->menuWindows.clear();
    owner->menuRects.clear();
    owner->hiddenMenus = 0;
    EnumWindows(&CollectMenuWindow, 0);
    std::sort(owner->menuWindows.begin(), owner->menuWindows.end(), [](const auto& a, const auto& b) {
      return reinterpret_cast<ULONG_PTR>(a.first) < reinterpret_cast<ULONG_PTR>(b.first);
    });
    for (const auto& w : owner->menuWindows) owner->menuRects.push_back(w.second);
    owner->looks.push_back(owner->menuRects);
    HMENU other = CreatePopupMenu();
    AppendMenuW(other, MF_STRING, 1, u"Other");
    owner->nestedAnswer = TrackPopupMenuEx(other, TPM_RETURNCMD, 0, 0, hwnd, nullptr);
    DestroyMenu(other);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class PopupMenu : public qor::test::ScreenFixture {
 protected:
  PopupMenu() : ScreenFixture(qor::test::kSmallScreen, {u"PopupMenuTestOwner", &OwnerProc, WS_POPUP}) {}
  void SetUp() override {
    ScreenFixture::SetUp();
    owner = &log_;

    units_ = CreatePopupMenu();
    AppendMenuW(units_, MF_STRING | MF_CHECKED, kCelsius, u"Celsius");
    AppendMenuW(units_, MF_STRING, kFahrenheit, u"Fahrenheit");
    menu_ = CreatePopupMenu();
    AppendMenuW(menu_, MF_STRING, kRefresh, u"&Refresh");
    AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu_, MF_STRING | MF_GRAYED, kGrey, u"Remove");
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(units_), u"Units");
    AppendMenuW(menu_, MF_STRING, kExit, u"Exit");
  }
  void TearDown() override {
    owner = nullptr;
    DestroyMenu(menu_);
    ScreenFixture::TearDown();
  }
  // What the menu left queued after its end (the rest of a key press or tap).
  static void Drain() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  void Keys(std::initializer_list<UINT> keys) {
    for (UINT vk : keys) {
      PostMessageW(owner_, WM_KEYDOWN, vk, 1);
      PostMessageW(owner_, WM_KEYUP, vk, 1u << 31);
    }
  }
  // A tap at a point of the screen (the owner covers it from 0,0).
  void Tap(int x, int y) {
    PostMessageW(owner_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(owner_, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  UINT Track(int x = 20, int y = 20, UINT flags = TPM_RETURNCMD) {
    return static_cast<UINT>(TrackPopupMenuEx(menu_, flags, x, y, owner_, nullptr));
  }
  // Where the first level lies when shown at (x, y) with `flags`.
  RECT ShownAt(int x, int y, UINT flags, const TPMPARAMS* params = nullptr) {
    PostMessageW(owner_, kLookAtMenus, 0, 0);
    Keys({VK_ESCAPE});
    TrackPopupMenuEx(menu_, flags | TPM_RETURNCMD, x, y, owner_, const_cast<TPMPARAMS*>(params));
    return log_.menuRects.empty() ? RECT{} : log_.menuRects.front();
  }

  HMENU menu_ = nullptr, units_ = nullptr;
  OwnerLog log_;
};

TEST_F(PopupMenu, KeysMoveOverSeparatorsAndGreyItemsIntoAndOutOfTheSubmenu) {
  struct Case {
    std::vector<UINT> keys;
    UINT chosen;
  };
  const Case cases[] = {
      {{VK_DOWN, VK_RETURN}, kRefresh},
      {{VK_UP, VK_RETURN}, kExit},                                 // from nothing upwards: the last item
      {{VK_DOWN, VK_DOWN, VK_RETURN, VK_RETURN}, kCelsius},        // Enter opens the submenu on its first item
      {{VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, kFahrenheit},
      {{VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN}, kExit},
      {{VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, kRefresh},  // wraps round
      {{VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_UP, VK_RETURN}, kRefresh},  // Escape closes one level
      {{VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_ESCAPE}, 0},
      {{VK_RETURN, VK_ESCAPE}, 0},  // Enter without a highlighted item does nothing
      {{VK_F1}, 0},                 // a soft key closes the menu
  };
  for (const Case& c : cases) {
    for (UINT vk : c.keys) {
      PostMessageW(owner_, WM_KEYDOWN, vk, 1);
      PostMessageW(owner_, WM_CHAR, vk, 1);
    }
    EXPECT_EQ(Track(), c.chosen) << "case with " << c.keys.size() << " keys, first " << c.keys.front();
    Drain();
  }
}

TEST_F(PopupMenu, TapsChooseOpenSubmenusAndATapOutsideCloses) {
  // At 96 dpi the first level shown at (20, 20) has its items 20 pixels high from y = 21, the
  // separator 7: Refresh 21-41, separator 41-48, Remove 48-68, Units 68-88, Exit 88-108.
  Tap(40, 30);
  EXPECT_EQ(Track(), kRefresh);
  Drain();

  Tap(40, 55);  // the grey item: nothing happens
  Tap(40, 45);  // the separator: nothing either
  Tap(40, 98);
  EXPECT_EQ(Track(), kExit);
  Drain();

  Tap(40, 78);  // Units opens its submenu, and the keys then work in it
  Keys({VK_DOWN, VK_DOWN, VK_RETURN});
  EXPECT_EQ(Track(), kFahrenheit);
  Drain();

  Tap(230, 300);
  EXPECT_EQ(Track(), 0u);
}

// The visible menu window of this device, or null.
HWND MenuInSight() {
  for (const auto& layer : qor::screen_link::VisibleTopLevelWindows())
    if (layer.className == u"#32768") return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(layer.hwnd));
  return nullptr;
}

// A person who taps beside a menu the moment it comes into sight closes it, and the tap is no
// tap of the window under the pen: the menu holds the pen from before it shows, so neither the
// press nor the lift (made once the menu has gone) reaches the window beneath.
TEST_F(PopupMenu, APressBesideAMenuJustShownOnlyClosesIt) {
  // The window beneath: the whole screen, below the menu.
  const HWND beneath = CreateWindowExW(0, u"PopupMenuTestOwner", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr,
                                       nullptr, nullptr, nullptr);
  ASSERT_NE(beneath, nullptr);
  HWND seen = nullptr;
  bool closedByThePress = false;
  std::thread person([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      const uint64_t sequence = qor::screen_link::ScreenSequence();
      if ((seen = MenuInSight()) != nullptr || std::chrono::steady_clock::now() > deadline) break;
      qor::screen_link::WaitForScreenChange(sequence, 100);
    }
    if (seen) {
      qor::screen_link::DeliverPen(POINT{200, 300}, qor::screen_link::PenAction::Down, 1);
      while (IsWindow(seen) && std::chrono::steady_clock::now() < deadline)
        qor::screen_link::WaitForScreenChange(qor::screen_link::ScreenSequence(), 100);
      closedByThePress = !IsWindow(seen);
      qor::screen_link::DeliverPen(POINT{200, 300}, qor::screen_link::PenAction::Up, 2);
    }
    // A menu that nothing closed ends here, so the test says what went wrong.
    if (!closedByThePress) PostMessageW(owner_, WM_CANCELMODE, 0, 0);
  });
  const UINT chosen = Track();
  person.join();
  ASSERT_NE(seen, nullptr) << "the menu never came into sight";
  EXPECT_EQ(chosen, 0u);
  EXPECT_TRUE(closedByThePress) << "the press beside the menu left it open";
  // The lift has been routed by now; what it queued is here to read.
  MSG msg;
  std::vector<UINT> reached;
  while (PeekMessageW(&msg, beneath, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) reached.push_back(msg.message);
  EXPECT_TRUE(reached.empty()) << "the window beneath got pen message 0x" << std::hex << reached.front();
  DestroyWindow(beneath);
}

TEST_F(PopupMenu, TapInTheOpenSubmenuChoosesFromIt) {
  const RECT root = ShownAt(20, 20, 0);
  Tap(40, 78);                // Units
  Tap(root.right + 10, 98);   // the submenu's second item, level with Exit
  EXPECT_EQ(Track(), kFahrenheit);
}

TEST_F(PopupMenu, OwnerHearsOfEachLevelFirstAndMayGreyItems) {
  log_.onInit = [&](HMENU menu) {
    if (menu == menu_) EnableMenuItem(menu_, kRefresh, MF_BYCOMMAND | MF_GRAYED);
  };
  Keys({VK_DOWN, VK_RETURN, VK_RETURN});  // Refresh greyed at once: the first stop is Units
  EXPECT_EQ(Track(), kCelsius);
  EXPECT_EQ(log_.initialised, (std::vector<HMENU>{menu_, units_}));

  log_.initialised.clear();
  Keys({VK_ESCAPE});
  Track(20, 20, TPM_RETURNCMD | TPM_NONOTIFY);
  EXPECT_TRUE(log_.initialised.empty());
}

TEST_F(PopupMenu, WithoutReturnCmdTheChoiceIsPostedToTheOwner) {
  Keys({VK_UP, VK_RETURN});
  EXPECT_EQ(TrackPopupMenu(menu_, 0, 20, 20, 0, owner_, nullptr), TRUE);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, owner_, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(msg.wParam, MAKEWPARAM(kExit, 0));
  EXPECT_EQ(msg.lParam, 0);

  Keys({VK_ESCAPE});
  EXPECT_EQ(TrackPopupMenu(menu_, 0, 20, 20, 0, owner_, nullptr), TRUE);
  EXPECT_FALSE(PeekMessageW(&msg, owner_, WM_COMMAND, WM_COMMAND, PM_REMOVE)) << "closing posts nothing";
}

TEST_F(PopupMenu, CancelModeAndQuitEndIt) {
  PostMessageW(owner_, WM_CANCELMODE, 0, 0);
  EXPECT_EQ(Track(), 0u);

  PostQuitMessage(7);
  EXPECT_EQ(Track(), 0u);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT)) << "the quit is there again for the caller's loop";
  EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(PopupMenu, BadMenuOrOwnerAndASecondMenuAtOnceAreRefused) {
  EXPECT_FALSE(TrackPopupMenuEx(reinterpret_cast<HMENU>(0x1234), TPM_RETURNCMD, 0, 0, owner_, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
  EXPECT_FALSE(TrackPopupMenuEx(menu_, TPM_RETURNCMD, 0, 0, reinterpret_cast<HWND>(0x1234), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  HMENU empty = CreatePopupMenu();
  EXPECT_FALSE(TrackPopupMenuEx(empty, 0, 0, 0, owner_, nullptr));
  DestroyMenu(empty);

  ShownAt(20, 20, 0);
  EXPECT_EQ(log_.nestedAnswer, FALSE);
}

TEST_F(PopupMenu, PlacedByTheAlignmentFlagsAndKeptOnTheScreen) {
  const RECT plain = ShownAt(20, 20, TPM_LEFTALIGN | TPM_TOPALIGN);
  ASSERT_EQ(plain.left, 20);
  ASSERT_EQ(plain.top, 20);
  const LONG w = plain.right - plain.left, h = plain.bottom - plain.top;
  EXPECT_EQ(h, 1 + 20 + 7 + 20 + 20 + 20 + 1);
  struct Case {
    int x, y;
    UINT flags;
    LONG left, top;
  };
  const Case cases[] = {
      {200, 100, TPM_RIGHTALIGN, 200 - w, 100},
      {120, 160, TPM_CENTERALIGN | TPM_VCENTERALIGN, 120 - w / 2, 160 - h / 2},
      {10, 300, TPM_BOTTOMALIGN, 10, 300 - h},
      {235, 10, TPM_LEFTALIGN, 235 - w, 10},          // no room on the right: left of the point
      {10, 310, TPM_TOPALIGN, 10, 310 - h},           // no room below: above the point
      {5, 5, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 5, 5},  // no room left or above: the other sides
      {-50, 400, 0, 0, 320 - h},                      // off the screen: moved onto it
  };
  for (const Case& c : cases) {
    RECT r = ShownAt(c.x, c.y, c.flags);
    EXPECT_EQ(r.left, c.left) << c.x << "," << c.y << " flags " << c.flags;
    EXPECT_EQ(r.top, c.top) << c.x << "," << c.y << " flags " << c.flags;
    EXPECT_EQ(r.right - r.left, w);
  }
  // A button the menu opens from stays uncovered.
  TPMPARAMS params{sizeof(TPMPARAMS), RECT{0, 280, 120, 320}};
  RECT above = ShownAt(0, 290, TPM_VERTICAL, &params);
  EXPECT_EQ(above.bottom, 280);
}

TEST_F(PopupMenu, SubmenuOpensBesideItsItemOrOnTheLeftWithoutRoom) {
  auto submenuBeside = [&](int x) {
    PostMessageW(owner_, WM_KEYDOWN, VK_UP, 1);
    PostMessageW(owner_, WM_KEYDOWN, VK_UP, 1);  // Units
    PostMessageW(owner_, WM_KEYDOWN, VK_RIGHT, 1);
    PostMessageW(owner_, kLookAtMenus, 0, 0);
    Keys({VK_ESCAPE, VK_ESCAPE});
    Track(x, 20);
    EXPECT_EQ(log_.menuRects.size(), 2u);
    return log_.menuRects;
  };
  auto rects = submenuBeside(10);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[1].left, rects[0].right - 1);
  EXPECT_EQ(rects[1].top, 20 + 1 + 20 + 7 + 20 - 1);  // level with Units
  rects = submenuBeside(130);  // the menu fits right of 130, its submenu only on its left
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].left, 130);
  EXPECT_EQ(rects[1].right, rects[0].left + 1);
}

// On a screen too narrow for the submenu on either side of its menu, lying on the menu would
// leave its entries unreadable and out of the pen's reach: the submenu takes the menu's place
// instead, and Left, Escape or a tap outside it bring the menu back.
TEST_F(PopupMenu, ASubmenuWithRoomOnNeitherSideTakesItsMenusPlace) {
  AppendMenuW(units_, MF_STRING, kFahrenheit + 1, u"Degrees Fahrenheit, as the United States use them");
  // Shown at (70, 20): Refresh 21-41, separator, Remove 48-68, Units 68-88, Exit 88-108.
  PostMessageW(owner_, WM_KEYDOWN, VK_UP, 1);
  PostMessageW(owner_, WM_KEYDOWN, VK_UP, 1);  // Units
  PostMessageW(owner_, WM_KEYDOWN, VK_RIGHT, 1);
  PostMessageW(owner_, kLookAtMenus, 0, 0);
  PostMessageW(owner_, WM_KEYDOWN, VK_LEFT, 1);
  PostMessageW(owner_, kLookAtMenus, 0, 0);
  Keys({VK_ESCAPE});
  Track(70, 20);
  ASSERT_EQ(log_.looks.size(), 2u);
  ASSERT_EQ(log_.looks[0].size(), 1u) << "the menu and its submenu both in sight";
  const RECT submenu = log_.looks[0][0];
  ASSERT_EQ(log_.looks[1].size(), 1u);
  const RECT menu = log_.looks[1][0];
  EXPECT_EQ(menu.left, 70) << "Left brings the menu back where it was";
  EXPECT_EQ(menu.top, 20);
  ASSERT_GT(submenu.right - submenu.left, std::max<LONG>(menu.left, 240 - menu.right)) << "room on one side after all";
  EXPECT_EQ(submenu.top, 20) << "in the menu's place, from its top";
  EXPECT_EQ(submenu.right, 240) << "from the menu's left edge, moved left to stay on the screen";
  EXPECT_EQ(submenu.bottom, 20 + 1 + 3 * 20 + 1);
  Drain();

  // Keys and taps in and out of the submenu (over the menu's Units at (90, 78); the submenu's
  // rows 21-41, 41-61, 61-81, so (90, 98) is outside it, on the menu's hidden Exit).
  struct Case {
    std::function<void()> input;
    UINT chosen;
    const char* what;
  };
  const Case cases[] = {
      {[&] { Keys({VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}); }, kFahrenheit, "keys act in the submenu"},
      {[&] { Keys({VK_UP, VK_UP, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN}); }, kExit, "Left: the menu answers the keys again"},
      {[&] { Keys({VK_UP, VK_UP, VK_RIGHT, VK_ESCAPE, VK_DOWN, VK_RETURN}); }, kExit, "Escape: the same"},
      {[&] { Tap(90, 78); Tap(90, 51); }, kFahrenheit, "the tap that opens it chooses nothing in it; the next does"},
      {[&] { Tap(90, 78); Tap(90, 98); Keys({VK_ESCAPE}); }, 0, "a tap outside steps back: its lift over Exit chooses nothing"},
      {[&] { Tap(90, 78); Tap(90, 98); Tap(90, 98); }, kExit, "then a tap on the menu chooses there"},
      {[&] { Tap(90, 78); Tap(230, 300); Tap(230, 300); }, 0, "a tap outside steps back, the next one closes the menu"},
  };
  for (const Case& c : cases) {
    c.input();
    EXPECT_EQ(Track(70, 20), c.chosen) << c.what;
    Drain();
  }
}

// A third level with no room beside its parent but on the first level's entries takes its
// parent's place too: a level in sight is never lain on.
TEST_F(PopupMenu, ASubmenuBesideItsMenuDoesNotLieOnTheLevelBelow) {
  HMENU scale = CreatePopupMenu();
  AppendMenuW(scale, MF_STRING, kFahrenheit + 10, u"K");
  AppendMenuW(units_, MF_POPUP, reinterpret_cast<UINT_PTR>(scale), u"More");
  // At (10, 20) the menu (10-107), Units right of it (106-214); More's narrow submenu has no room
  // right of Units, and left of Units it would lie on the first menu's entries.
  PostMessageW(owner_, WM_KEYDOWN, VK_UP, 1);
  PostMessageW(owner_, WM_KEYDOWN, VK_UP, 1);  // Units
  PostMessageW(owner_, WM_KEYDOWN, VK_RIGHT, 1);
  PostMessageW(owner_, WM_KEYDOWN, VK_UP, 1);  // More
  PostMessageW(owner_, WM_KEYDOWN, VK_RIGHT, 1);
  PostMessageW(owner_, kLookAtMenus, 0, 0);
  Keys({VK_RETURN});
  EXPECT_EQ(Track(10, 20), kFahrenheit + 10) << "the keys reach the third level";
  ASSERT_EQ(log_.looks.size(), 1u);
  const std::vector<RECT>& inSight = log_.looks[0];
  ASSERT_FALSE(inSight.empty());
  for (size_t i = 0; i < inSight.size(); ++i)
    for (size_t j = 0; j < inSight.size(); ++j) {
      if (i == j) continue;
      const RECT entries{inSight[j].left + 1, inSight[j].top + 1, inSight[j].right - 1, inSight[j].bottom - 1};
      RECT both{};
      EXPECT_FALSE(IntersectRect(&both, &inSight[i], &entries)) << "level " << i << " lies on level " << j;
    }
  EXPECT_EQ(inSight.size() + log_.hiddenMenus, 3u);
  ASSERT_EQ(inSight.size(), 2u) << "the first menu and More's submenu in Units' place";
  EXPECT_EQ(inSight[0].left, 10) << "the first menu stays in sight";
  EXPECT_EQ(inSight[1].left, inSight[0].right - 1) << "in Units' place, beside the first menu";
}

TEST_F(PopupMenu, GestureWithoutThePenAsksForTheMenu) {
  // The action key asks this way; holds, taps and drags of the pen are tried through the screen.
  SHRGINFO info{20, owner_, POINT{10, 10}, SHRG_RETURNCMD};
  EXPECT_EQ(SHRecognizeGesture(&info), static_cast<DWORD>(GN_CONTEXTMENU));
  PostMessageW(owner_, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));  // a quick tap's pen-up
  EXPECT_EQ(SHRecognizeGesture(&info), 0u);
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, owner_, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) << "left for the window";
  info.cbSize = 8;
  EXPECT_EQ(SHRecognizeGesture(&info), 0u);
  info = SHRGINFO{sizeof(SHRGINFO), reinterpret_cast<HWND>(0x1234), POINT{}, SHRG_RETURNCMD};
  EXPECT_EQ(SHRecognizeGesture(&info), 0u);
}

TEST_F(PopupMenu, AHeldActionKeysCharacterAndRepeatsAreNoNewInput) {
  SHRGINFO info{sizeof(SHRGINFO), owner_, POINT{10, 10}, SHRG_RETURNCMD};
  // Held: the key's character (queued by TranslateMessage) and an auto-repeat come, no key-up.
  PostMessageW(owner_, WM_CHAR, '\r', 1);
  PostMessageW(owner_, WM_KEYDOWN, VK_RETURN, 1 | (1L << 30));
  EXPECT_EQ(SHRecognizeGesture(&info), static_cast<DWORD>(GN_CONTEXTMENU));
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, owner_, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) << "a hold's character is not typed";
  // Pressed and let go: the key-up ends it, and the character is still there for the window.
  PostMessageW(owner_, WM_CHAR, '\r', 1);
  PostMessageW(owner_, WM_KEYUP, VK_RETURN, 0xC0000001u);
  EXPECT_EQ(SHRecognizeGesture(&info), 0u);
  std::vector<UINT> left;
  while (PeekMessageW(&msg, owner_, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) left.push_back(msg.message);
  EXPECT_EQ(left, (std::vector<UINT>{WM_KEYUP, WM_CHAR}));
}

}  // namespace

namespace {

// The open hook hears a tracked menu once it is up, with its owner and menu, and can drive it
// from there: nothing is queued before the menu opens.
TEST_F(PopupMenu, TheOpenHookHearsTheMenuAndCanChooseFromIt) {
  std::vector<qor::ui::Opened> heard;
  qor::ui::SetOpenedHook([&](const qor::ui::Opened& what) {
    heard.push_back(what);
    Keys({VK_DOWN, VK_RETURN});
  });
  const UINT chosen = Track();
  qor::ui::SetOpenedHook({});
  EXPECT_EQ(chosen, kRefresh);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].kind, qor::ui::OpenedKind::PopupMenu);
  EXPECT_EQ(heard[0].owner, owner_);
  EXPECT_EQ(heard[0].menu, menu_);
  EXPECT_TRUE(IsWindow(heard[0].window) == FALSE) << "the menu's window is gone after it ends";
}

}  // namespace
