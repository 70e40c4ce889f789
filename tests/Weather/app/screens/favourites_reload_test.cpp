// Rows and screens made for a favourite while another program removes that city: the
// favourites are read again (the options program saved them) while the Weather page's header,
// the details rows and a city handed to a layout are still on the screens. Those are painted and
// asked again before the screens are laid out afresh; none may reach the city that went (the
// sanitizer build sees a read of it), and the city that stays is still found.
#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "data/WeatherInfo.h"
#include "fake_service.h"
#include "screen_facts.h"
#include "screen_test_support.h"
#include "screens/city_dialog.h"
#include "screens/details_dialog.h"
#include "screens/rows/current_conditions_row.h"
#include "screens/rows/details_rows.h"
#include "screens/rows/weather_page_rows.h"
#include "screens/weather_page_dialog.h"

#include <win/registry.h>

#include <gtest/gtest.h>

namespace {

using namespace XmlLayouts;
using screens_test::CItemCounter;
using screens_test::CRecordingManager;

#define CITIES u"Software\\Qor Software House\\QOR Weather\\Cities"

const DWORD kOslo = 4567, kBergen = 4568;

std::u16string Text(const CString& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

class FavouritesReloadTest : public qor::test::FakeServiceTest {
 protected:
  void SetUp() override {
    FakeServiceTest::SetUp();
    AddSource(1, u"Built-in", 31);
    SetWeatherInfoMaker([] { return static_cast<IWeatherInfo*>(new CWeatherInfo); });
    qor::layout::ScreenFacts facts;
    facts.width = 480, facts.height = 640, facts.dpiX = facts.dpiY = 192;
    qor::layout::SetScreenFacts(facts);
    manager_ = new CRecordingManager(nullptr);
    manager_->AddRef();
    GetFavoritesList().RemoveAll();
    // Oslo two hours ahead of UTC all year; Bergen on UTC.
    Follow(kOslo, u"Oslo", -120);
    Follow(kBergen, u"Bergen", 0);
    GetFavoritesList().Load();
    ASSERT_EQ(GetFavoritesList().GetCount(), 2);
  }
  void TearDown() override {
    manager_->Release();
    GetFavoritesList().RemoveAll();
    qor::layout::ResetScreenFacts();
    SetWeatherInfoMaker(nullptr);
    GetWeatherGlobals().Unload();  // the stand-in library goes while the device is still there
  }

  static void Follow(DWORD id, LPCWSTR name, LONG bias) {
    auto* city = new CFavoriteCity;
    city->id = id;
    city->Name = name;
    city->Timezone.Bias = bias;
    ASSERT_TRUE(city->SetSource(1, TRUE, u"code"));
    city->ChosenSource = 1;
    GetFavoritesList().Add(city);
  }

  // What the options program does: it writes the order without the city and says it saved; the
  // program reads the favourites again.
  static void AnotherProgramFollowsOnly(DWORD id) {
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, CITIES, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegSetValueExW(key, u"Order", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&id), sizeof(id));
    RegCloseKey(key);
    GetFavoritesList().Load();
    ASSERT_EQ(GetFavoritesList().GetCount(), 1);
  }

  static HRESULT PaintRow(CListItem* row) {
    CBitmapBuffer image;
    if (!image.Create(480, 200, BB_FORMAT_RGB565)) return E_OUTOFMEMORY;
    const RECT rect{0, 0, 480, 200};
    return row->Paint(&image, image.GetDC(), 0, &rect);
  }

  CRecordingManager* manager_ = nullptr;
};

TEST_F(FavouritesReloadTest, TheRowsOfACityThatWentPaintWithoutIt) {
  CComPtr<CWeatherPageDialog> page(new CWeatherPageDialog(manager_));
  page->SetCurrentCity(0);
  CItemCounter pageRows;
  ASSERT_EQ(page->FillList(&pageRows, 0), S_OK);
  ASSERT_FALSE(pageRows.items.empty());
  auto* header = dynamic_cast<CWeatherHeaderListItem*>(pageRows.items[0]);
  ASSERT_NE(header, nullptr);

  CComPtr<CWeatherDetailsDialog> details(new CWeatherDetailsDialog(manager_, nullptr));
  details->SetCity(0);
  details->SetDay(0);
  CItemCounter detailRows;
  ASSERT_EQ(details->FillList(&detailRows, 0), S_OK);
  ASSERT_GE(detailRows.items.size(), 2u) << "the header and today's observation";
  auto* observation = dynamic_cast<CWeatherCurrentDetailsListItem*>(detailRows.items[1]);
  ASSERT_NE(observation, nullptr);
  CURRENT_WEATHER observed;
  observed.time.wYear = 2026, observed.time.wMonth = 6, observed.time.wDay = 1, observed.time.wHour = 9;
  observation->SetObservation(observed);
  ASSERT_EQ(Text(observation->Lines(0).at(0).second), u"Mon, Jun 1, 2026 11:00 AM") << "Oslo's time";

  AnotherProgramFollowsOnly(kBergen);

  EXPECT_EQ(PaintRow(header), S_OK);
  for (CListItem* row : detailRows.items) EXPECT_EQ(PaintRow(row), S_OK);
  EXPECT_EQ(Text(observation->Lines(0).at(0).second), u"Mon, Jun 1, 2026 9:00 AM")
      << "the observation's own time: the city whose zone it was is gone";
}

TEST_F(FavouritesReloadTest, ACityHandedToALayoutIsNoneOnceItWent) {
  CComPtr<CCityDialog> screen(new CCityDialog);
  CComPtr<ICityData> first, second;
  ASSERT_EQ(screen->QueryService(IID_ICityData, first.OutVoid()), S_OK);
  ASSERT_NE(first->GetCity(), nullptr);
  EXPECT_EQ(first->GetCity()->id, kOslo);

  AnotherProgramFollowsOnly(kBergen);
  EXPECT_EQ(first->GetCity(), nullptr) << "Oslo is no longer followed";
  ASSERT_EQ(screen->QueryService(IID_ICityData, second.OutVoid()), S_OK);
  ASSERT_NE(second->GetCity(), nullptr);
  EXPECT_EQ(second->GetCity()->id, kBergen) << "the first favourite now";

  AnotherProgramFollowsOnly(kBergen);  // read again: Bergen is a city that stays
  ASSERT_NE(second->GetCity(), nullptr);
  EXPECT_EQ(Text(second->GetCity()->GetDisplayName()), u"Bergen");
}

}  // namespace
