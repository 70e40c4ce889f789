// The item's context menu as it is built for a point, and what its commands change, with the
// item's view in this process over the service library's own objects.
#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "config/client_config.h"
#include "interfaces/IWeatherSourceManager.h"
#include "service_library.h"
#include "temp_device.h"
#include "test_paths.h"
#include "today_globals.h"
#include "today_menu.h"
#include "today_view.h"
#include "today_window.h"

#include <win/message_box.h>
#include <win/system_info.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A snapshot of one menu entry; popup is set when the entry opens a submenu.
struct ITEM {
  UINT id;
  std::u16string text;
  bool checked, grayed, popup;
};

// Reads the entries by position (the TRUE argument), so index i in the result is the same position
// GetSubMenu takes. Entries with id 0 are included too, as the first test's id list expects.
std::vector<ITEM> Items(HMENU menu) {
  std::vector<ITEM> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    WCHAR text[128] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;
    info.dwTypeData = text;
    // One unit less than the buffer, which leaves room for the terminating null.
    info.cch = 127;
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    items.push_back({info.wID, text, (info.fState & MFS_CHECKED) != 0, (info.fState & MFS_GRAYED) != 0, info.hSubMenu != nullptr});
  }
  return items;
}

// Returns the first popup whose text matches exactly. A null result is how tests check that a
// submenu is not offered at all.
HMENU SubMenu(HMENU menu, const std::u16string& text) {
  const std::vector<ITEM> items = Items(menu);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].popup && items[i].text == text) return GetSubMenu(menu, static_cast<int>(i));
  return nullptr;
}

// Only plain commands count, so a popup entry never matches an id.
bool HasId(HMENU menu, UINT id) {
  for (const ITEM& item : Items(menu))
    if (!item.popup && item.id == id) return true;
  return false;
}

class ItemMenu : public qor::test::DeviceTest {
 protected:
  // The screen is set to 480 x 640 before the service library loads. A single source, "Pages", is
  // added; every city followed later gets a code for it. Favourites are loaded from the device.
  void SetUp() override {
    UseTodayClientIdentity();
    auto settings = qor::device_settings::Current();
    settings.screenWidth = 480;
    settings.screenHeight = 640;
    ASSERT_TRUE(qor::device_settings::Write(settings));
    tessoly_test::LoadServiceLibrary(device_);
    sourceId_ = tessoly_test::AddSource(u"Pages", u"\\pages.tpl");
    ASSERT_NE(sourceId_, 0u);
    GetFavoritesList().Load();
  }
  void TearDown() override {
    if (item_) DestroyWindow(item_);
    if (parent_) DestroyWindow(parent_);
    GetWeatherGlobals().Unload();
  }
  // The city's code for the Pages source is its own name, and Pages is marked as its chosen
  // source. The list is handed the pointer; the test never frees it.
  void Follow(DWORD id, LPCWSTR name) {
    auto* city = new CFavoriteCity;
    city->id = id;
    city->Name = name;
    ASSERT_TRUE(city->SetSource(sourceId_, TRUE, name));
    city->ChosenSource = sourceId_;
    GetFavoritesList().Add(city);
  }
  // Stored before Start so the view reads them when it is created. In "Views options" the low
  // nibble is the view mode and bits 8-15 are the current city's index. For example, 0x110 means
  // mode 0, bits 4-7 equal to 1, and city index 1.
  void Settings(DWORD views, DWORD numOnScreen = 3) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExW(key, u"Views options", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&views), sizeof(views));
    RegSetValueExW(key, u"Num on screen", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&numOnScreen), sizeof(numOnScreen));
    RegCloseKey(key);
  }
  // The parent is 480 x 600. The view is taken from CTodayView::Current(), which may be null; the
  // tests assert on it.
  CTodayView* Start() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"MenuTestParent";
    RegisterClassW(&wc);
    parent_ = CreateWindowExW(0, u"MenuTestParent", u"", WS_POPUP, 0, 0, 480, 600, nullptr, nullptr, nullptr, nullptr);
    item_ = CreateTodayWindow(parent_);
    return CTodayView::Current();
  }
  DWORD sourceId_ = 0;
  HWND parent_ = nullptr, item_ = nullptr;
};

// With no city followed the menu holds just three commands and, at position 1, an entry with id 0.
TEST_F(ItemMenu, WithoutCitiesOnlyAddingOptionsAndTheProgramAreOffered) {
  CTodayView* view = Start();
  ASSERT_NE(view, nullptr);
  HMENU menu = view->BuildMenu(POINT{200, 20});
  std::vector<UINT> ids;
  for (const ITEM& item : Items(menu)) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<UINT>{10003, 0, 10008, 10002}));
  DestroyMenu(menu);
}

// With a single city there is no Refresh All (10000) and no Cities submenu. In Normal mode Number
// of Cities is missing, while Header is present. Time View has six entries: Left at index 1 and
// Digital at index 5.
TEST_F(ItemMenu, OneCityHasNoRefreshAllAndNoCitiesButItsView) {
  Follow(2950159, u"Berlin");
  Settings(0x10);
  CTodayView* view = Start();
  ASSERT_NE(view, nullptr);
  HMENU menu = view->BuildMenu(POINT{300, 60});
  const std::vector<ITEM> items = Items(menu);
  ASSERT_GE(items.size(), 4u);
  EXPECT_EQ(items[0].id, 10003u);
  EXPECT_EQ(items[1].text, u"Remove Berlin");
  EXPECT_EQ(items[2].text, u"Refresh Berlin");
  EXPECT_FALSE(HasId(menu, 10000));
  EXPECT_EQ(SubMenu(menu, u"Cities"), nullptr);
  EXPECT_EQ(SubMenu(menu, u"Weather Sources"), nullptr) << "one source with a code: no choice";
  HMENU viewMenu = SubMenu(menu, u"View");
  ASSERT_NE(viewMenu, nullptr);
  HMENU modes = SubMenu(viewMenu, u"View Mode");
  ASSERT_NE(modes, nullptr);
  EXPECT_TRUE(Items(modes)[0].checked) << "Normal";
  EXPECT_NE(SubMenu(viewMenu, u"Header"), nullptr);
  EXPECT_EQ(SubMenu(viewMenu, u"Number of Cities"), nullptr);
  HMENU time = SubMenu(viewMenu, u"Time View");
  ASSERT_NE(time, nullptr);
  const std::vector<ITEM> times = Items(time);
  ASSERT_EQ(times.size(), 6u);
  EXPECT_TRUE(times[1].checked) << "Left";
  EXPECT_FALSE(times[4].grayed) << "the clock kinds are open with the time on the left";
  EXPECT_TRUE(times[5].checked) << "Digital";
  DestroyMenu(menu);
}

// Of the service's sources, only those the city has a code for are offered, each with the
// command 10700 + its place in the service's list, the city's chosen one checked; choosing
// another stores it as the city's "ChosenSource".
TEST_F(ItemMenu, WeatherSourcesOffersOnlyTheSourcesWithACodeForTheCity) {
  // Third is given a code for Berlin; Second gets none, so it must not appear in the menu.
  const DWORD second = tessoly_test::AddSource(u"Second", u"\\second.tpl");
  const DWORD third = tessoly_test::AddSource(u"Third", u"\\third.tpl");
  ASSERT_NE(second, 0u);
  ASSERT_NE(third, 0u);
  auto* city = new CFavoriteCity;
  city->id = 2950159;
  city->Name = u"Berlin";
  ASSERT_TRUE(city->SetSource(sourceId_, TRUE, u"Berlin"));
  ASSERT_TRUE(city->SetSource(third, TRUE, u"10382"));
  city->ChosenSource = third;
  GetFavoritesList().Add(city);
  Settings(0x10);
  CTodayView* view = Start();
  ASSERT_NE(view, nullptr);
  auto* manager = GetWeatherGlobals().CreateObjectAs<IWeatherSourceManager>(u"WeatherSourceManager");
  ASSERT_NE(manager, nullptr);
  ASSERT_GE(manager->GetCount(), 3);
  // The command id is 10700 plus the source's index in the manager's list, not its id.
  const UINT pages = 10700u + static_cast<UINT>(manager->FindSource(static_cast<INT32>(sourceId_)));

  HMENU menu = view->BuildMenu(POINT{300, 60});
  HMENU sources = SubMenu(menu, u"Weather Sources");
  ASSERT_NE(sources, nullptr) << "two sources with a code";
  const std::vector<ITEM> items = Items(sources);
  ASSERT_EQ(items.size(), 2u) << "not Second, which has no code for Berlin";
  EXPECT_EQ(items[0].text, u"Pages");
  EXPECT_EQ(items[0].id, pages);
  EXPECT_FALSE(items[0].checked);
  EXPECT_EQ(items[1].text, u"Third");
  EXPECT_EQ(items[1].id, 10700u + static_cast<UINT>(manager->FindSource(static_cast<INT32>(third))));
  EXPECT_TRUE(items[1].checked);
  DestroyMenu(menu);

  // Choosing Pages writes its id as "ChosenSource" under the city's key, which is named by the
  // city's id.
  view->RunCommand(pages, POINT{300, 60});
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Cities\\2950159", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD chosen = 0, size = sizeof(chosen);
  EXPECT_EQ(RegQueryValueExW(key, u"ChosenSource", nullptr, nullptr, reinterpret_cast<BYTE*>(&chosen), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(chosen, sourceId_);
}

// Five cities are asked for but only three are followed, so the count submenu lists three entries
// from 10901 upward, with the third checked. In Multiline mode Time View drops Top: the stored Top
// is shown checked as Left, and index 3 is greyed.
TEST_F(ItemMenu, MultilineOffersTheNumberOfCitiesAndNoTopTime) {
  Follow(2950159, u"Berlin");
  Follow(1850147, u"Tokyo");
  Follow(3936456, u"Lima");
  Settings(0x23, 5);  // Multiline, the time stored as Top
  CTodayView* view = Start();
  ASSERT_NE(view, nullptr);
  HMENU menu = view->BuildMenu(POINT{100, 10});
  EXPECT_TRUE(HasId(menu, 10000)) << "Refresh All with three cities";
  HMENU cities = SubMenu(menu, u"Cities");
  ASSERT_NE(cities, nullptr);
  EXPECT_EQ(Items(cities).size(), 3u);
  EXPECT_TRUE(Items(cities)[0].checked);
  HMENU viewMenu = SubMenu(menu, u"View");
  ASSERT_NE(viewMenu, nullptr);
  EXPECT_EQ(SubMenu(viewMenu, u"Header"), nullptr);
  HMENU number = SubMenu(viewMenu, u"Number of Cities");
  ASSERT_NE(number, nullptr);
  const std::vector<ITEM> counts = Items(number);
  ASSERT_EQ(counts.size(), 3u);
  EXPECT_EQ(counts[0].id, 10901u);
  EXPECT_TRUE(counts[2].checked) << "five asked for, three to show";
  const std::vector<ITEM> times = Items(SubMenu(viewMenu, u"Time View"));
  ASSERT_EQ(times.size(), 5u) << "no Top";
  EXPECT_TRUE(times[1].checked) << "a stored Top shows as Left";
  EXPECT_TRUE(times[3].grayed);
  DestroyMenu(menu);
}

// Tokyo is current because bits 8-15 of 0x110 are 1.
TEST_F(ItemMenu, CommandsChangeTheSettingsAndRemovingTheLastCityMovesTheCurrentOne) {
  Follow(2950159, u"Berlin");
  Follow(1850147, u"Tokyo");
  Settings(0x110);  // Normal, time on the left, Tokyo current
  CTodayView* view = Start();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->CurrentCity(), 1);
  // The offset from TODAY_CMD_VIEW_MODE becomes the mode in the low nibble: +2 gives 2.
  view->RunCommand(TODAY_CMD_VIEW_MODE + 2, POINT{});
  EXPECT_EQ(GetClientConfig().m_dwViewsOptions & 0xF, 2u);
  view->RunCommand(TODAY_CMD_CLOCK, POINT{});
  EXPECT_TRUE(GetClientConfig().m_dwViewsOptions & 0x80);
  view->RunCommand(TODAY_CMD_HEADER_PLACE + 2, POINT{});
  EXPECT_EQ(GetClientConfig().m_dwTodayHeaderPlace, 2u);
  view->RunCommand(TODAY_CMD_SKIN + 7, POINT{});  // no such skin: nothing
  // Remove Tokyo, the current and last city, confirmed: Berlin becomes current.
  qor::ui::ScriptMessageBoxAnswers({IDYES});
  // The message box is scripted to answer yes. Removing Tokyo, index 1, leaves one city, and the
  // current index in bits 8-15 moves back to 0.
  view->RunCommand(TODAY_CMD_REMOVE, POINT{300, 60});
  EXPECT_EQ(GetFavoritesList().GetCount(), 1);
  EXPECT_EQ((GetClientConfig().m_dwViewsOptions >> 8) & 0xFF, 0u);
  // Declined: nothing goes.
  qor::ui::ScriptMessageBoxAnswers({IDNO});
  // A "no" answer leaves the list at one city.
  view->RunCommand(TODAY_CMD_REMOVE, POINT{300, 60});
  EXPECT_EQ(GetFavoritesList().GetCount(), 1);
}

}  // namespace
