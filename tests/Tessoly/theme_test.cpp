// The item's colours follow the device's theme: the line colour (HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Color", value "6") is read when the view is made and when the theme
// changes (WM_SYSCOLORCHANGE, WM_SETTINGCHANGE), never at a render, which happens at every
// forecast and every minute.
#include "cities/favorites_list.h"
#include "config/client_config.h"
#include "service_library.h"
#include "temp_device.h"
#include "today_globals.h"
#include "today_view.h"
#include "today_window.h"

#include <win/system_info.h>

#include <gtest/gtest.h>

#include <utility>

namespace {

// The colour is stored as a REG_DWORD COLORREF. The view reads it only when it is made and at a
// theme notice, so it must be written before CreateTodayWindow or before the notice is sent.
void SetLineColour(COLORREF colour) {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Color", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegSetValueExW(key, u"6", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&colour), sizeof(colour));
  RegCloseKey(key);
}

// The fixture sets a 480x640 screen, loads the service library, adds one source and two favourite
// cities bound to it, and creates a popup parent for the item.
class TodayTheme : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    UseTodayClientIdentity();
    auto settings = qor::device_settings::Current();
    settings.screenWidth = 480;
    settings.screenHeight = 640;
    ASSERT_TRUE(qor::device_settings::Write(settings));
    tessoly_test::LoadServiceLibrary(device_);
    const DWORD source = tessoly_test::AddSource(u"Pages", u"\\pages.tpl");
    ASSERT_NE(source, 0u);
    GetFavoritesList().Load();
    // Each city gets its id and name and takes the single added source as its chosen one.
    // SetSource must succeed, or the setup stops.
    for (const auto& [id, name] : {std::pair<DWORD, LPCWSTR>{2950159, u"Berlin"}, {1850147, u"Tokyo"}}) {
      auto* city = new CFavoriteCity;
      city->id = id;
      city->Name = name;
      ASSERT_TRUE(city->SetSource(source, TRUE, name));
      city->ChosenSource = source;
      GetFavoritesList().Add(city);
    }
    // Normal mode, the cities' tabs on top: their dividers are drawn in the line colour.
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    const DWORD views = 0x10, header = 0, place = 1;
    RegSetValueExW(key, u"Views options", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&views), sizeof(views));
    RegSetValueExW(key, u"Today header", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&header), sizeof(header));
    RegSetValueExW(key, u"Today header place", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&place), sizeof(place));
    RegCloseKey(key);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ThemeTestParent";
    RegisterClassW(&wc);
    // The parent uses only DefWindowProcW. The item window is created under it by the test itself.
    parent_ = CreateWindowExW(0, u"ThemeTestParent", u"", WS_POPUP, 0, 0, 480, 600, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    if (item_) DestroyWindow(item_);
    if (parent_) DestroyWindow(parent_);
    // The windows go first, so the item is destroyed before the service library it used is let go.
    GetWeatherGlobals().Unload();
  }
  // Whether the header band of the last render holds the colour.
  bool HeaderHas(CTodayView* view, COLORREF colour) {
    // Only the rows above the header's height and the item's width are scanned, on the view's
    // image DC, and a colour must match the COLORREF exactly to count.
    const int header = view->HeaderHeight();
    for (int y = 0; y < header; ++y)
      for (int x = 0; x < view->ItemWidth(); ++x)
        if (GetPixel(view->ImageDC(), x, y) == colour) return true;
    return false;
  }

  HWND parent_ = nullptr, item_ = nullptr;
};

TEST_F(TodayTheme, TheLineColourIsReadWhenTheThemeChangesNotAtARender) {
  // The two colours trade places after each round, so the second notice is checked against a fresh
  // change and not against the colour the first notice already brought in.
  COLORREF shown = RGB(255, 0, 0), next = RGB(0, 255, 0);
  SetLineColour(shown);
  item_ = CreateTodayWindow(parent_);
  CTodayView* view = CTodayView::Current();
  ASSERT_NE(view, nullptr);
  view->Render();
  ASSERT_GT(view->HeaderHeight(), 0);
  EXPECT_TRUE(HeaderHas(view, shown)) << "the tabs' dividers in the theme's line colour";
  for (UINT notice : {UINT{WM_SYSCOLORCHANGE}, UINT{WM_SETTINGCHANGE}}) {
    SCOPED_TRACE(notice);
    // The new colour is stored before the render, so the render that follows shows whether Render
    // reads the registry.
    SetLineColour(next);
    view->Render();
    EXPECT_TRUE(HeaderHas(view, shown)) << "a render reads no colour";
    EXPECT_FALSE(HeaderHas(view, next));
    // SendMessageW returns only after the item has handled the notice, so the colour has been read
    // again before the next Render.
    SendMessageW(item_, notice, 0, 0);
    view->Render();
    EXPECT_TRUE(HeaderHas(view, next)) << "the theme changed";
    EXPECT_FALSE(HeaderHas(view, shown));
    std::swap(shown, next);
  }
}

}  // namespace
