// The City screen and its rows: the values its layout asks for, the commands of its menu, and
// how the start city and the Weather page's city follow the cities when the list changes.
#include "screens/city_dialog.h"

#include "config/client_config.h"
#include "screen_test_support.h"
#include "screens/city_name_plugin.h"
#include "screens/lock_screen_plugin.h"
#include "screens/screen_services.h"
#include "screens/weather_page_dialog.h"

#include <win/gdi.h>
#include <win/message_box.h>

namespace {

using namespace XmlLayouts;
using namespace screens_test;

// The fixture builds a Weather page and a City dialog, each taken with AddRef after new and given
// back with Release in TearDown.
class CityScreenTest : public ScreenTest {
 protected:
  // The page is placed in ScreenServices().mainDialog before the City dialog is made, so the City
  // commands below can move the page's shown city.
  void SetUp() override {
    ScreenTest::SetUp();
    page_ = new CWeatherPageDialog(manager_);
    page_->AddRef();
    ScreenServices().mainDialog = page_;
    city_ = new CCityDialog;
    city_->AddRef();
  }
  // Release runs in reverse order. mainDialog is cleared before the page is released, so the
  // shared slot never points at a released page.
  void TearDown() override {
    city_->Release();
    ScreenServices().mainDialog = nullptr;
    page_->Release();
    ScreenTest::TearDown();
  }
  // Builds the object info from Info() and passes extra as the event's pointer argument. The tests
  // use it to carry a row index: Command(3000, 2) opens the menu of the third row.
  HRESULT Command(int command, INT_PTR extra = 0) {
    const DIALOG_OBJECT_INFO info = Info();
    return city_->OnEvent(&info, DIALOG_EVENT_COMMAND, command, reinterpret_cast<void*>(extra));
  }
  std::u16string MainCity() { return Text(u"Dlg:MainCity"); }
  std::u16string LastCity() { return Text(u"Dlg:LastCity"); }
  // GetString can leave value null, and such a value reads as an empty string.
  std::u16string Text(LPCWSTR name) {
    BSTR value = nullptr;
    city_->GetString(name, &value);
    std::u16string text = value ? value : u"";
    SysFreeString(value);
    return text;
  }
  // Starts at -2 so that a call writing nothing stays distinct from the -1 that StartupCity
  // reports when no start city is set.
  int Int(LPCWSTR name) {
    int value = -2;
    EXPECT_EQ(city_->GetInt(name, &value), S_OK);
    return value;
  }
  // After Follow(3), the third city's id is 102; the move test checks it at index 1.
  DWORD IdAt(int index) { return GetFavoritesList().GetAt(index)->id; }

  CWeatherPageDialog* page_ = nullptr;
  CCityDialog* city_ = nullptr;
};

// With no cities, both row flags read Empty. Reading cityCount in lower case and getting 0 shows
// the names are matched without case. Once row 1's menu opens, both flags read No, because row 1
// is neither start city 2 nor the last of three. The manager records the opened menu as
// CityMenu:4.
TEST_F(CityScreenTest, TheLayoutsValues) {
  EXPECT_EQ(MainCity(), u"Empty");
  EXPECT_EQ(LastCity(), u"Empty");
  EXPECT_EQ(Int(u"StartupCity"), -1);
  EXPECT_EQ(Int(u"cityCount"), 0) << "names without case";
  Follow(3);
  GetClientConfig().SetCurrentCityIndex(2);
  EXPECT_EQ(MainCity(), u"Yes");
  EXPECT_EQ(Int(u"StartupCity"), 2);
  EXPECT_EQ(Int(u"CityCount"), 3);
  EXPECT_EQ(LastCity(), u"No");
  Command(3000, 1);  // the menu of row 1
  EXPECT_EQ(MainCity(), u"No");
  EXPECT_EQ(LastCity(), u"No");
  EXPECT_EQ(manager_->opened, std::vector<std::u16string>{u"CityMenu:4"});
  Command(3000, 2);  // the menu of the last row: the menu leaves out "Move down"
  EXPECT_EQ(LastCity(), u"Yes");
}

// Moving the shown city from index 2 up to 1 makes the page follow it to 1, while start index 0 is
// kept. Each 1050 closes the menu, even when the first row cannot move.
TEST_F(CityScreenTest, MovingACityKeepsTheShownAndTheStartCity) {
  Follow(3);
  GetClientConfig().SetCurrentCityIndex(0);
  page_->SetCurrentCity(2);
  Command(3000, 2);
  Command(1050);  // move the third city up
  EXPECT_EQ(IdAt(1), 102u);
  EXPECT_EQ(page_->GetCurrentCity(), 1) << "the page still shows the same city";
  EXPECT_EQ(GetClientConfig().m_dwCurrentCityIndex, 0u);
  EXPECT_EQ(manager_->closed, 1) << "the menu closed";

  Command(3000, 0);
  Command(1050);  // the first row up: nothing moves, the menu still closes
  EXPECT_EQ(IdAt(0), 100u);
  EXPECT_EQ(manager_->closed, 2);
}

// A message box answer of Yes is scripted, so 2010 removes the third city, which is both shown and
// the start city. The page falls back to the new last index 1, and the start index is cleared.
TEST_F(CityScreenTest, RemovingTheShownCityLeavesThePageOnItsLastCity) {
  Follow(3);
  GetClientConfig().SetCurrentCityIndex(2);
  page_->SetCurrentCity(2);
  qor::ui::ScriptMessageBoxAnswers({IDYES});
  Command(3000, 2);
  Command(2010);
  ASSERT_EQ(GetFavoritesList().GetCount(), 2);
  EXPECT_EQ(page_->GetCurrentCity(), 1);
  // m_dwCurrentCityIndex is unsigned, so the cast to int makes its all-ones value compare equal to
  // -1.
  EXPECT_EQ(static_cast<int>(GetClientConfig().m_dwCurrentCityIndex), -1) << "the start city went";
  EXPECT_EQ(Int(u"StartupCity"), -1);

  qor::ui::ScriptMessageBoxAnswers({IDNO});
  Command(3000, 0);
  Command(2010);
  EXPECT_EQ(GetFavoritesList().GetCount(), 2) << "answered No";
}

// Command 2031 with row 1 shows that city and closes the screen, giving closed 1. Command 2020 on
// row 0's menu sets the start index to 0 and closes only the menu, giving closed 2, while the page
// stays on 1.
TEST_F(CityScreenTest, ShowingACityClosesTheScreenButMakingItTheStartCityOnlyTheMenu) {
  Follow(2);
  Command(2031, 1);
  EXPECT_EQ(page_->GetCurrentCity(), 1);
  EXPECT_EQ(manager_->closed, 1);
  Command(3000, 0);
  Command(2020);
  EXPECT_EQ(GetClientConfig().m_dwCurrentCityIndex, 0u);
  EXPECT_EQ(manager_->closed, 2);
  EXPECT_EQ(page_->GetCurrentCity(), 1);
}

// The width of "Home, US" in the default font of a memory DC is the limit. The short name fits
// exactly, and the long name is cut to end in "..., GB" within that width.
TEST(CityNameTest, TheNameGivesWayToItsCountry) {
  HDC dc = CreateCompatibleDC(nullptr);
  SIZE whole{};
  GetTextExtentPoint32W(dc, u"Home, US", 8, &whole);
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(FitNameWithSuffix(dc, u"Home", u", US", whole.cx))), u"Home, US");
  const CString cut = FitNameWithSuffix(dc, u"Llanfairpwllgwyngyll", u", GB", whole.cx);
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(cut.Right(7))), u"..., GB");
  SIZE size{};
  GetTextExtentPoint32W(dc, cut, cut.GetLength(), &size);
  EXPECT_LE(size.cx, whole.cx);
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(FitNameWithSuffix(dc, u"Oslo", u", ", 1000))), u"Oslo, ")
      << "an empty country still leaves its comma";
  DeleteDC(dc);
}

TEST(LockScreenStripTest, TheMaskIsNamedAfterTheImage) {
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(MaskFileFor(u"weather.bmp"))), u"weather_m.bmp");
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(MaskFileFor(u"icons\\big.strip.bmp"))), u"big.strip_m.bmp");
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(MaskFileFor(u"plain"))), u"plain_m");
}

}  // namespace
