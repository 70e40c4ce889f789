// The details screen: which rows a day gets, how the day moves with keys (and which transitions
// the host is asked for), and the texts of a quarter's values and of the date.
#include "screens/details_dialog.h"

#include "data/WeatherData.h"
#include "screen_test_support.h"
#include "screens/rows/details_rows.h"
#include "screens/screen_services.h"

#include <win/message_box.h>

namespace {

using namespace XmlLayouts;
using namespace screens_test;

// These value kinds are what Period passes to SetValue.
enum : int { SKY = 1, TEMPERATURE = 2, HUMIDITY = 3, PRESSURE = 4, WIND_SPEED = 5, WIND_DIRECTION = 6 };

// A period of 1 June 2026 + `day` at `hour` with the given values (kind, value) for both lists.
IWeatherInfo* Period(int day, int hour, std::initializer_list<std::pair<int, int>> values) {
  auto* info = new CWeatherInfo;
  SYSTEMTIME date{};
  // day is an offset from 1 June and only wDay changes, so Period(3, ...) is 4 June, and day must
  // stay within June.
  date.wYear = 2026, date.wMonth = 6, date.wDay = static_cast<WORD>(1 + day);
  info->SetDate(&date);
  info->SetHour(hour);
  for (const auto& [kind, value] : values) info->SetValue(kind, value, 0);
  return info;
}

class DetailsTest : public ScreenTest {
 protected:
  // Freezing the clock at noon on 1 June makes day 0 today. The forecast hook returns forecast_
  // for any city, and Follow(1) gives the dialog one city.
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_TRUE(qor::kernel::FreezeSystemTime(Noon()));
    forecast_ = new CWeatherData;
    forecast_->AddRef();
    ScreenServices().forecast = [this](CFavoriteCity*) { return static_cast<IWeatherData*>(forecast_); };
    Follow(1);
    details_ = new CWeatherDetailsDialog(manager_, nullptr);
    details_->AddRef();
  }
  // The dialog is released before the hook it reads through is cleared and the forecast is
  // released.
  void TearDown() override {
    details_->Release();
    ScreenServices().forecast = nullptr;
    forecast_->Release();
    ScreenTest::TearDown();
  }
  static SYSTEMTIME Noon() {
    SYSTEMTIME noon{};
    noon.wYear = 2026, noon.wMonth = 6, noon.wDay = 1, noon.wHour = 12;
    return noon;
  }
  // Add balances its own AddRef with a Release, so what remains held is whatever AddItem took.
  void Add(IWeatherInfo* info) {
    info->AddRef();
    forecast_->AddItem(info);
    info->Release();
  }
  // Rows counts the items FillList adds for the chosen day; index 0 is not checked.
  size_t Rows(int day) {
    details_->SetDay(day);
    CItemCounter list;
    EXPECT_EQ(details_->FillList(&list, 0), S_OK);
    return list.items.size();
  }

  CWeatherData* forecast_ = nullptr;
  CWeatherDetailsDialog* details_ = nullptr;
};

// On day 0, the 9 h and 15 h periods each have a picture or a temperature, while the 21 h period
// has humidity only. With the header and today's observation, that makes 4 rows.
TEST_F(DetailsTest, ADayListsItsQuartersWithAPictureOrATemperature) {
  Add(Period(0, 9, {{SKY, 2}, {TEMPERATURE, 20}}));
  Add(Period(0, 15, {{TEMPERATURE, 24}}));
  Add(Period(0, 21, {{HUMIDITY, 60}}));  // neither picture nor temperature: no row
  Add(Period(3, 15, {{SKY, 7}}));
  EXPECT_EQ(Rows(0), 4u) << "header, today's observation, morning, day";
  EXPECT_EQ(Rows(3), 2u) << "header and the day quarter; no observation after today";
  EXPECT_EQ(Rows(1), 1u) << "a day without data: the header only";
}

// Right skips the empty days 1 and 2 to reach day 3. The second host message asks for transition
// 3, and the manager reopens WeatherDetails:1. At the last day Right posts nothing. Left goes back
// to day 0 with transition 4.
TEST_F(DetailsTest, ArrowsMoveToTheNextDayWithDataAndStopAtTheLast) {
  Add(Period(0, 15, {{SKY, 2}}));
  Add(Period(3, 15, {{SKY, 7}}));
  Rows(0);
  EXPECT_EQ(details_->OnEvent(nullptr, DIALOG_EVENT_KEY_DOWN, VK_RIGHT, nullptr), S_OK);
  EXPECT_EQ(details_->GetDay(), 3);
  ASSERT_EQ(HostMessages().size(), 2u);
  EXPECT_EQ(HostMessages()[1], std::make_pair(UINT(WM_APP + 502), WPARAM(3)));
  EXPECT_EQ(manager_->opened, std::vector<std::u16string>{u"WeatherDetails:1"});

  HostMessages().clear();
  details_->OnEvent(nullptr, DIALOG_EVENT_KEY_DOWN, VK_RIGHT, nullptr);
  EXPECT_EQ(details_->GetDay(), 3);
  EXPECT_TRUE(HostMessages().empty()) << "no day with data after the last";
  details_->OnEvent(nullptr, DIALOG_EVENT_KEY_DOWN, VK_LEFT, nullptr);
  EXPECT_EQ(details_->GetDay(), 0);
  EXPECT_EQ(HostMessages().back(), std::make_pair(UINT(WM_APP + 502), WPARAM(4)));
}

TEST_F(DetailsTest, TheDoneCommandClosesTheScreen) {
  EXPECT_EQ(details_->OnEvent(nullptr, DIALOG_EVENT_COMMAND, IDOK, nullptr), S_OK);
  EXPECT_EQ(manager_->closed, 1);
}

// Init takes day[0] and quarter index 1. With bits 0x000 and no pressure set, only humidity and
// wind lines come out: 90 degrees reads E and speed 4 reads knots.
TEST_F(DetailsTest, AQuartersValueLines) {
  Add(Period(0, 9, {{SKY, 2}, {HUMIDITY, 80}, {WIND_SPEED, 4}, {WIND_DIRECTION, 90}}));
  auto* quarter = new CWeatherDetailsPartListItem;
  quarter->AddRef();
  // GroupForecastByDay sorts forecast_ into FORECAST_DAYS entries counted from the frozen noon, so
  // day[0] is 1 June.
  CDayParts day[FORECAST_DAYS];
  GroupForecastByDay(Noon(), day, forecast_);
  quarter->Init(&day[0], 1);
  // knots (wind bits 0), hPa (pressure bits 0): no pressure line, so wind follows humidity
  EXPECT_EQ(quarter->ValueLines(0x000).size(), 2u);
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(quarter->ValueLines(0x000)[0])), u"Hmd: 80%");
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(quarter->ValueLines(0x000)[1])), u"Wind: E 4 knots");
  quarter->Release();
}

// Equal ends give one number and unequal ends give "low - high". Landscape prepends the full
// weekday when it is missing and keeps a picture that already has it. Portrait shortens to ddd and
// MMM.
TEST(DetailsTextTest, RangesAndDatePictures) {
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(FormatValueRange(80, 80))), u"80");
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(FormatValueRange(55, 71))), u"55 - 71");
  const struct {
    const char16_t* picture;
    bool landscape;
    const char16_t* result;
  } cases[] = {{u"MMMM d, yyyy", true, u"dddd, MMMM d, yyyy"},
               {u"MMMM d, yyyy", false, u"ddd, MMM d, yyyy"},
               {u"dddd, MMMM d, yyyy", false, u"ddd, MMM d, yyyy"},
               {u"dddd d MMMM yyyy", true, u"dddd d MMMM yyyy"}};
  for (const auto& c : cases)
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(DetailsDatePicture(CString(c.picture), c.landscape))), c.result);
}

}  // namespace
