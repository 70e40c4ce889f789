// The home screen end to end: the service host with the weather service fed by a local mirror,
// the screen program, the shell's Today screen loading Tessoly.dll as its item. The followed
// city's forecast reaches the item as the client "Tessoly" and is drawn in every view mode; the
// keys move the selection in and out; the menu's commands act; the clock follows the city's
// time zone; taking the item away leaves no thread or window.
#include "today_device.h"

#include <win/screen_link.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <iterator>

#include <win/message_box.h>
#include <win/today.h>

namespace qor::test {
namespace {

constexpr DWORD kTokyo = 1850147;
// The item's text colour and selection colour as the 16-bit screen holds them (white, and the
// palette's accent 40, 86, 153).
constexpr COLORREF kWhite = RGB(255, 255, 255), kSelection = RGB(41, 85, 156);

struct ModeCase {
  DWORD viewsOptions;
  int height;
  uint64_t hash;  // the item's pixels with Berlin at 11:41 on 1 June 2026
  const char* name;
};

class TodayScreen : public TodayDevice {
 protected:
  // The item after a settings change told to it as the weather program tells it.
  Picture ReloadAndWait(HWND item, const std::function<bool(const Picture&)>& ready) {
    PostMessageW(item, WM_USER + 5, 1, 0);
    return WaitForItemPicture(item, ready);
  }
  // Every view mode at one screen size: the height the layout gives and the pinned picture.
  void CheckModes(HWND item, int width, const std::vector<ModeCase>& modes, const std::string& size) {
    for (const ModeCase& mode : modes) {
      SetViewsOptions(mode.viewsOptions);
      const Picture picture = ReloadAndWait(item, [&](const Picture& p) { return p.height == mode.height && WhitePixels(p) > 40; });
      SavePicture(picture, "item_" + size + "_" + mode.name);
      EXPECT_EQ(picture.width, width) << mode.name;
      EXPECT_EQ(picture.height, mode.height) << mode.name;
      EXPECT_EQ(picture.Hash(), mode.hash) << mode.name << " changed: look at it (TODAY_SCREENSHOTS=<folder>)";
    }
  }

  static size_t WhitePixels(const Picture& picture) {
    size_t n = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) n += picture.At(x, y) == kWhite;
    return n;
  }
};

TEST_F(TodayScreen, DrawsTheFollowedCitysForecastInEveryViewModeAt480x640) {
  const HWND item = StartWithBerlin(480, 640, 192);
  ASSERT_NE(item, nullptr);
  // Heights: the mode's band and the 32-pixel header; Multiline one 44-pixel row and no header.
  CheckModes(item, 480,
             {{0x10, 76 + 32, 15519364307764728850ull, "normal"},
              {0x11, 120 + 32, 17036641171692373841ull, "wide"},
              {0x12, 68 + 32, 2011190831018466655ull, "narrow"},
              {0x13, 44, 11808315874283855253ull, "multiline"},
              {0x14, 160 + 32, 7618778406696705229ull, "detailed"}},
             "480");
  SavePicture(Screen(), "screen_480");
}

TEST_F(TodayScreen, DrawsTheFollowedCitysForecastInEveryViewModeAt240x320) {
  const HWND item = StartWithBerlin(240, 320, 96);
  ASSERT_NE(item, nullptr);
  CheckModes(item, 240,
             {{0x10, 38 + 16, 3677420776681119859ull, "normal"},
              {0x11, 60 + 16, 7024307415835486115ull, "wide"},
              {0x12, 34 + 16, 3079031280044362770ull, "narrow"},
              {0x13, 22, 123887419864744950ull, "multiline"},
              {0x14, 80 + 16, 9313608759919163510ull, "detailed"}},
             "240");
  SavePicture(Screen(), "screen_240");
}

TEST_F(TodayScreen, KeysMoveTheSelectionIntoThroughAndOutOfTheItem) {
  const HWND item = StartWithBerlin(480, 640, 192);
  ASSERT_NE(item, nullptr);
  const HWND screen = TodayScreenWindow();
  ASSERT_NE(screen, nullptr);
  WaitForItemPicture(item, [](const Picture& p) { return p.height == 108; });
  auto selectionRows = [&](const Picture& p) {
    int top = p.height, bottom = -1;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (p.At(x, y) == kSelection) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    return std::make_pair(top, bottom);
  };
  // Down into the item: the header (on top) takes the selection first.
  PostMessageW(screen, WM_KEYDOWN, VK_DOWN, 0);
  Picture picture = WaitForItemPicture(item, [&](const Picture& p) { return HasColour(p, kSelection); });
  SavePicture(picture, "selected_header");
  EXPECT_EQ(selectionRows(picture), std::make_pair(0, 31)) << "the 32-pixel header band";
  // Down again: the rows, with the first day column selected.
  PostMessageW(screen, WM_KEYDOWN, VK_DOWN, 0);
  picture = WaitForItemPicture(item, [&](const Picture& p) { return selectionRows(p).first == 32; });
  SavePicture(picture, "selected_day");
  EXPECT_EQ(selectionRows(picture), std::make_pair(32, 107));
  EXPECT_EQ(picture.At(250, 40), kSelection) << "the first day column, right of the clock";
  EXPECT_NE(picture.At(400, 40), kSelection);
  // Right moves to the next day.
  PostMessageW(screen, WM_KEYDOWN, VK_RIGHT, 0);
  picture = WaitForItemPicture(item, [&](const Picture& p) { return p.At(400, 40) == kSelection; });
  EXPECT_NE(picture.At(250, 40), kSelection);
  // Down from the rows leaves the item: it loses the selection.
  PostMessageW(screen, WM_KEYDOWN, VK_DOWN, 0);
  picture = WaitForItemPicture(item, [&](const Picture& p) { return !HasColour(p, kSelection); });
  EXPECT_FALSE(HasColour(picture, kSelection));
  // Up brings it back from below: rows first, then the header, then out at the top.
  PostMessageW(screen, WM_KEYDOWN, VK_UP, 0);
  picture = WaitForItemPicture(item, [&](const Picture& p) { return selectionRows(p).first == 32; });
  EXPECT_EQ(selectionRows(picture).first, 32);
  PostMessageW(screen, WM_KEYDOWN, VK_UP, 0);
  picture = WaitForItemPicture(item, [&](const Picture& p) { return selectionRows(p).first == 0; });
  EXPECT_EQ(selectionRows(picture), std::make_pair(0, 31));
  // The Action key pressed on the selected header opens today's forecast in the weather program.
  PostMessageW(screen, WM_KEYDOWN, VK_RETURN, 0);
  PostMessageW(screen, WM_KEYUP, VK_RETURN, 0);
  EXPECT_TRUE(WaitForLaunch("Nimbra.exe Select 2950159 0")) << ::testing::PrintToString(Launches());
  EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr) << "a pressed key is no hold: no menu";
}

// The Today screen's action on the selected item with no key or pen lifted after it: the
// recogniser takes it as held, and the menu opens at the selection.
TEST_F(TodayScreen, AHeldActionOpensTheMenuAtTheSelectionAndTheKeysChooseFromIt) {
  const HWND item = StartWithBerlin(480, 640, 192);
  ASSERT_NE(item, nullptr);
  const HWND screen = TodayScreenWindow();
  WaitForItemPicture(item, [](const Picture& p) { return p.height == 108; });
  PostMessageW(screen, WM_KEYDOWN, VK_DOWN, 0);
  WaitForItemPicture(item, [&](const Picture& p) { return HasColour(p, kSelection); });
  PostMessageW(item, WM_TODAYCUSTOM_ACTION, 0, 0);
  HWND menu = nullptr;
  WaitUntil([&] { return (menu = FindWindowW(u"#32768", nullptr)) != nullptr; });
  ASSERT_NE(menu, nullptr);
  RECT itemRect{}, menuRect{};
  GetWindowRect(item, &itemRect);
  GetWindowRect(menu, &menuRect);
  EXPECT_EQ(menuRect.top, itemRect.top + 16) << "at the middle of the 32-pixel header";
  // Down highlights "Add City...", Enter chooses it.
  PostMessageW(screen, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(screen, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(WaitForLaunch("Nimbra.exe AddCity")) << ::testing::PrintToString(Launches());
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(menu); }));
}

// The home screen takes the device's keys: Down selects the item, and the Action key held on it
// opens the item's menu with its first entry highlighted, as a menu opened by a key does: Return
// then chooses "Add City...".
TEST_F(TodayScreen, TheHeldActionKeyOpensTheMenuWithItsFirstEntryHighlighted) {
  const HWND item = StartWithBerlin(480, 640, 192);
  ASSERT_NE(item, nullptr);
  WaitForItemPicture(item, [](const Picture& p) { return p.height == 108; });
  EXPECT_EQ(screen_link::ForegroundWindow(), TodayScreenWindow()) << "the Today screen takes the keys";
  ASSERT_TRUE(Call("key down"));
  WaitForItemPicture(item, [&](const Picture& p) { return HasColour(p, kSelection); });
  ASSERT_TRUE(Call("keydown return"));
  HWND menu = nullptr;
  WaitUntil([&] { return (menu = FindWindowW(u"#32768", nullptr)) != nullptr; });
  ASSERT_NE(menu, nullptr) << "the held key opens no menu";
  ASSERT_TRUE(Call("keyup return"));
  ASSERT_TRUE(Call("idle 200 3000"));
  SavePicture(Screen(), "menu_by_key_480");
  ASSERT_TRUE(Call("key return"));
  EXPECT_TRUE(WaitForLaunch("Nimbra.exe AddCity")) << ::testing::PrintToString(Launches());
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(menu); }));
}

TEST_F(TodayScreen, TheMenusCommandsAct) {
  const HWND item = StartWithBerlin(480, 640, 192);
  ASSERT_NE(item, nullptr);
  WaitForItemPicture(item, [](const Picture& p) { return p.height == 108; });
  // A tap on Tuesday's column (the second of two) opens that day; a press on the icon, the weather
  // program. Both through the screen, as a person taps: a press posted to the item carries no
  // time, and could only be told from a hold by how soon its lift arrived.
  RECT itemRect{};
  GetWindowRect(item, &itemRect);
  auto onItem = [&](int x, int y) { return std::to_string(itemRect.left + x) + " " + std::to_string(itemRect.top + y); };
  ASSERT_TRUE(Call("tap " + onItem(420, 60)));
  EXPECT_TRUE(WaitForLaunch("Nimbra.exe Select 2950159 1")) << ::testing::PrintToString(Launches());
  EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr) << "a tap is no hold: no menu";
  ASSERT_TRUE(Call("pen down " + onItem(10, 10)));
  EXPECT_TRUE(WaitForLaunch("Nimbra.exe")) << ::testing::PrintToString(Launches());
  ASSERT_TRUE(Call("pen up " + onItem(10, 10)));

  // Held on the city's row, the menu opens there and its commands concern Berlin: a tap on its
  // third row, "Refresh Berlin" (under "Add City..." and "Remove Berlin"), fetches it again.
  const HWND menu = HoldForMenu(item, 300, 60);
  ASSERT_NE(menu, nullptr) << "no menu after holding the pen on the item";
  SavePicture(Screen(), "menu_480");
  const size_t fetches = ForecastFetches();
  TapMenuRow(menu, 2, 0);
  EXPECT_TRUE(WaitForFetchesAbove(fetches)) << "the service fetched Berlin again";
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(menu); })) << "the menu closes on its choice";

  // The other commands chosen with the keys, each in a menu of its own. Berlin's menu from the
  // bottom up: "Run QOR Weather...", "Options...", "View"; from the top down: "Add City...",
  // "Remove Berlin". "View" holds "View Mode", "Header", "Time View", "Skin" and, last, "Show
  // Today Icon"; "Header" holds "All Cities (Tabs)", "Selected City", "No Header"; "Time View"
  // holds "No Time", "Left", "Top".
  auto itemHeight = [&] {
    RECT r{};
    GetWindowRect(item, &r);
    return r.bottom - r.top;
  };
  auto skinName = [] {
    HKEY key = nullptr;
    WCHAR name[32] = {};
    DWORD size = sizeof(name) - 2, type = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Skins\\Current", 0, KEY_READ, &key) == 0) {
      RegQueryValueExW(key, u"Name", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
      RegCloseKey(key);
    }
    return std::u16string(name);
  };
  auto launched = [&](const std::string& line) {
    const auto lines = Launches();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  struct Choice {
    const char* what;
    std::vector<UINT> keys;
    std::function<bool()> done;
  };
  const Choice choices[] = {
      {"View Mode: Wide", {VK_UP, VK_UP, VK_UP, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN},
       [&] { return (ReadSetting(u"Views options") & 0xF) == 1 && itemHeight() == 152; }},
      {"Time View: Top", {VK_UP, VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_DOWN, VK_RETURN},
       [&] { return ((ReadSetting(u"Views options") >> 4) & 7) == 2 && itemHeight() == 152 + 40; }},
      {"Header: No Header", {VK_UP, VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_RIGHT, VK_DOWN, VK_DOWN, VK_RETURN},
       [&] { return ReadSetting(u"Today header") == 2 && itemHeight() == 120 + 40; }},
      {"Show Today Icon: off", {VK_UP, VK_UP, VK_UP, VK_RIGHT, VK_UP, VK_RETURN},
       [&] { return ReadSetting(u"Today icon") == 0; }},
      {"Skin: \"contrast\", first of the sorted names", {VK_UP, VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN},
       [&] { return skinName() == u"contrast"; }},
      {"Add City...", {VK_DOWN, VK_RETURN}, [&] { return launched("Nimbra.exe AddCity"); }},
      {"Options...", {VK_UP, VK_UP, VK_RETURN}, [&] { return launched("Corvale.exe"); }},
  };
  for (const Choice& choice : choices) {
    ASSERT_TRUE(ChooseFromMenu(item, choice.keys)) << choice.what << ": the menu did not open and close";
    EXPECT_TRUE(WaitUntil(choice.done)) << choice.what;
  }

  // Remove Berlin, confirmed: the list is empty and the item asks for a city.
  qor::ui::ScriptMessageBoxAnswers({IDYES});
  ASSERT_TRUE(ChooseFromMenu(item, {VK_DOWN, VK_DOWN, VK_RETURN}));
  const Picture empty = WaitForItemPicture(item, [](const Picture& p) { return p.height == 48; });
  SavePicture(empty, "no_city");
  EXPECT_EQ(empty.height, 48);
  HKEY cities = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Cities", 0, KEY_READ, &cities), 0);
  DWORD size = 0, type = 0;
  EXPECT_NE(RegQueryValueExW(cities, u"Order", nullptr, &type, nullptr, &size), 0) << "no city left: no order";
  RegCloseKey(cities);
}

// A tap beside the open Start menu closes the menu and does nothing else. Its press goes to the
// menu, which closes on it; a person lifts the pen only after that, over the Today item that the
// menu no longer covers, and that lift is no tap on the item: Tuesday's column under it opens
// nothing. The same tap with no menu open opens Tuesday, once.
TEST_F(TodayScreen, ATapBesideTheStartMenuOnlyClosesIt) {
  const HWND item = StartWithBerlin(480, 640, 192);
  ASSERT_NE(item, nullptr);
  WaitForItemPicture(item, [](const Picture& p) { return p.height == 108; });
  RECT itemRect{};
  GetWindowRect(item, &itemRect);
  const std::string tuesday = std::to_string(itemRect.left + 420) + " " + std::to_string(itemRect.top + 60);
  const int bar = screen_link::TaskBarHeight();
  ASSERT_TRUE(Call("tap " + std::to_string(bar / 2) + " " + std::to_string(bar / 2)));
  HWND menu = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (menu = FindWindowW(u"#32768", nullptr)) != nullptr && IsWindowVisible(menu); }))
      << "the start icon opened no menu";
  RECT menuRect{};
  GetWindowRect(menu, &menuRect);
  ASSERT_LT(menuRect.right, itemRect.left + 420) << "Tuesday's column lies under the menu";

  ASSERT_TRUE(Call("pen down " + tuesday));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(menu); })) << "the press beside the menu left it open";
  ASSERT_TRUE(Call("idle 200 5000"));
  ASSERT_TRUE(Call("pen up " + tuesday));
  ASSERT_TRUE(Call("tap " + tuesday));
  ASSERT_TRUE(WaitForLaunch("Nimbra.exe Select 2950159 1")) << ::testing::PrintToString(Launches());
  ASSERT_TRUE(Call("idle 200 5000"));
  const std::vector<std::string> launches = Launches();
  EXPECT_EQ(std::count(launches.begin(), launches.end(), "Nimbra.exe Select 2950159 1"), 1)
      << "the lift after the menu closed opened Tuesday too: " << ::testing::PrintToString(launches);
}

TEST_F(TodayScreen, TheClockFollowsTheCitysTimeZone) {
  UseScreen(480, 640, 192);
  InstallItem();
  FollowCity(kBerlin, u"Berlin", u"DE", -60, -60);
  FollowCity(kTokyo, u"Tokyo", u"JP", -540, 0);
  SetViewsOptions(0x20);  // Normal, the time on top
  ASSERT_TRUE(StartScreen());
  ASSERT_TRUE(StartShell());
  const HWND item = WaitForItem();
  ASSERT_NE(item, nullptr);
  // The time band under the 32-pixel header: 11:41 in Berlin at 9:41 UTC.
  const RECT band{0, 32, 480, 72};
  const Picture berlin = Crop(WaitForItemPicture(item, [](const Picture& p) { return p.height == 148 && WhitePixels(p) > 200; }), band);
  // Tokyo at the same moment: 18:41. "Cities" is the fourth entry from the menu's bottom, Tokyo
  // the second city in it.
  ASSERT_TRUE(ChooseFromMenu(item, {VK_UP, VK_UP, VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}));
  const Picture early = Crop(WaitForItemPicture(item, [&](const Picture& p) { return Crop(p, band).Hash() != berlin.Hash(); }), band);
  EXPECT_NE(early.Hash(), berlin.Hash());
  // At 2:41 UTC Tokyo's clock shows what Berlin's showed at 9:41.
  SYSTEMTIME later{};
  later.wYear = 2026;
  later.wMonth = 6;
  later.wDay = 1;
  later.wHour = 2;
  later.wMinute = 41;
  ASSERT_TRUE(qor::kernel::FreezeSystemTime(later));
  PostMessageW(item, WM_USER + 5, 0, 0);
  const Picture tokyo = Crop(WaitForItemPicture(item, [&](const Picture& p) { return Crop(p, band).Hash() == berlin.Hash(); }), band);
  EXPECT_EQ(tokyo.Hash(), berlin.Hash());
}

TEST_F(TodayScreen, TakingTheItemAwayLeavesNoThreadOrWindow) {
  UseScreen(480, 640, 192);
  InstallItem();
  FollowCity(kBerlin, u"Berlin", u"DE", -60, -60);
  // The shell first runs without the item.
  HKEY items = nullptr;
  const std::u16string key = u"\\Software\\Microsoft\\Today\\Items\\\"QOR Weather\"";
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &items), 0);
  DWORD off = 0, on = 1;
  RegSetValueExW(items, u"Enabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof(off));
  ASSERT_TRUE(StartScreen());
  const pid_t shell = StartShell();
  ASSERT_NE(shell, 0);
  ASSERT_TRUE(WaitUntil([&] { return TodayScreenWindow() != nullptr; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto threads = [shell] {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(shell) + "/task")) ++n;
    return n;
  };
  const size_t alone = threads();
  // Enabled: the screen notices within its polling time and loads the item.
  RegSetValueExW(items, u"Enabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof(on));
  const HWND item = WaitForItem();
  ASSERT_NE(item, nullptr);
  WaitForItemPicture(item, [](const Picture& p) { return p.height == 108 && WhitePixels(p) > 200; });
  EXPECT_GT(threads(), alone) << "the item's service transport runs";
  // Disabled again: the window goes, the library is freed and its threads end.
  RegSetValueExW(items, u"Enabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof(off));
  RegCloseKey(items);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(item); }));
  // The window goes first; the shell frees the library and the item's threads end after it.
  WaitUntil([&] { return threads() == alone; });
  EXPECT_EQ(threads(), alone);
  auto mapped = [shell] {
    std::ifstream maps("/proc/" + std::to_string(shell) + "/maps");
    const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return text.find("Tessoly.dll") != std::string::npos;
  };
  EXPECT_TRUE(WaitUntil([&] { return !mapped(); })) << "the library is unloaded";
}

}  // namespace
}  // namespace qor::test
