// What the item tells the other programs when a city's day moves on: "TODAY_UPDATED{...}" to every
// window when what it shows changed, and nothing when a rebuilt day table is as empty as before.
// The item's view runs in this process over the service library's own objects and storage.
#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "config/client_config.h"
#include "interfaces/IWeatherStorage.h"
#include "service_library.h"
#include "temp_device.h"
#include "today_globals.h"
#include "today_view.h"
#include "today_window.h"

#include <win/system_info.h>

#include "sent_from_another_process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr DWORD kRequest = 77;

// Top-level windows get the broadcast; this one counts it.
int g_updates = 0;
UINT g_updatedMessage = 0;

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g_updatedMessage && message != 0) ++g_updates;
  return DefWindowProcW(window, message, wParam, lParam);
}

SYSTEMTIME Utc(WORD day, WORD hour) {
  SYSTEMTIME time{};
  time.wYear = 2026;
  time.wMonth = 6;
  time.wDay = day;
  time.wHour = hour;
  return time;
}

class TodayUpdates : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    UseTodayClientIdentity();
    // The name other programs register; the item's constant is not used, so a wrong one fails.
    g_updatedMessage = RegisterWindowMessageW(u"TODAY_UPDATED{9620A364-953C-4B31-B593-9717F4B91603}");
    ASSERT_TRUE(qor::kernel::FreezeSystemTime(Utc(1, 9)));
    tessoly_test::LoadServiceLibrary(device_);
    sourceId_ = tessoly_test::AddSource(u"Pages", u"\\pages.tpl");
    ASSERT_NE(sourceId_, 0u);
    GetFavoritesList().Load();
    auto* city = new CFavoriteCity;
    city->id = 2950159;
    city->Name = u"Berlin";
    ASSERT_TRUE(city->SetSource(sourceId_, TRUE, u"Berlin"));
    city->FindSource(sourceId_)->RequestID = kRequest;
    city->ChosenSource = sourceId_;
    GetFavoritesList().Add(city);
    WNDCLASSW wc{};
    wc.lpfnWndProc = ListenerProc;
    wc.lpszClassName = u"TodayUpdatesListener";
    RegisterClassW(&wc);
    listener_ = CreateWindowExW(0, u"TodayUpdatesListener", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"TodayUpdatesParent";
    RegisterClassW(&wc);
    parent_ = CreateWindowExW(0, u"TodayUpdatesParent", u"", WS_POPUP, 0, 0, 480, 600, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    if (item_) DestroyWindow(item_);
    if (parent_) DestroyWindow(parent_);
    if (listener_) DestroyWindow(listener_);
    GetWeatherGlobals().Unload();
  }
  // Berlin's forecast from 1 June for `days` days, night and afternoon, in the process's storage.
  void StoreForecast(int days) {
    auto* data = GetWeatherGlobals().CreateObjectAs<IWeatherData>(u"WeatherData");
    ASSERT_NE(data, nullptr);
    data->AddRef();
    data->SetRequestId(static_cast<INT32>(kRequest));
    for (int day = 1; day <= days; ++day) {
      for (int hour : {3, 15}) {
        auto* info = GetWeatherGlobals().CreateObjectAs<IWeatherInfo>(u"WeatherInfo");
        ASSERT_NE(info, nullptr);
        info->AddRef();
        SYSTEMTIME date = Utc(static_cast<WORD>(day), 0);
        info->SetDate(&date);
        info->SetHour(hour);
        info->SetUnits(0x110);
        info->SetValue(TODAY_KIND_SKY, 9, 0);
        info->SetValue(TODAY_KIND_TEMPERATURE, hour == 3 ? 8 : 21, 0);
        data->AddItem(info);
        info->Release();
      }
    }
    auto* storage = GetWeatherGlobals().CreateObjectAs<IWeatherStorage>(u"WeatherStorage");
    ASSERT_NE(storage, nullptr);
    storage->PutWeatherData(data);
    data->Release();
  }
  // The broadcasts that reached the listener since the last call.
  int Updates() {
    MSG msg;
    while (PeekMessageW(&msg, listener_, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    const int counted = g_updates;
    g_updates = 0;
    return counted;
  }

  DWORD sourceId_ = 0;
  HWND listener_ = nullptr, parent_ = nullptr, item_ = nullptr;
};

TEST_F(TodayUpdates, ADayMovingOnIsToldOnlyWhenWhatTheItemShowsChanged) {
  const struct {
    const char* what;
    int forecastDays;  // 0: no forecast stored
    int told;          // broadcasts when the city's day moves from 1 to 2 June
  } cases[] = {
      {"a forecast for both days", 5, 1},
      {"a forecast that ended on the first day", 1, 1},
      {"no forecast on either day", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(qor::kernel::FreezeSystemTime(Utc(1, 9)));
    if (c.forecastDays > 0) StoreForecast(c.forecastDays);
    item_ = CreateTodayWindow(parent_);
    CTodayView* view = CTodayView::Current();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetDayTable(0), nullptr);
    Updates();  // the item's start is told, as it should be
    view->GetDayTable(0);
    view->Render();
    EXPECT_EQ(Updates(), 0) << "the same day again: nothing changed";
    ASSERT_TRUE(qor::kernel::FreezeSystemTime(Utc(2, 9)));
    view->Render();
    view->GetDayTable(0);
    EXPECT_EQ(Updates(), c.told) << "the day moved on";
    view->Render();
    EXPECT_EQ(Updates(), 0) << "after the move";
    DestroyWindow(item_);
    item_ = nullptr;
    GetWeatherGlobals().CreateObjectAs<IWeatherStorage>(u"WeatherStorage")->Clear();
  }
}

// The container's three queries point at its record (wParam) and its answer (lParam): the item
// answers them from its own process, and refuses them from another, whose numbers would point
// anywhere here (they name this process's own record and answer, which must stay untouched).
TEST_F(TodayUpdates, TheContainersQueriesAreAnsweredWithinTheItemsProcessOnly) {
  StoreForecast(5);
  item_ = CreateTodayWindow(parent_);
  ASSERT_NE(item_, nullptr);
  struct {
    INT32 firstDay = -1, lastDay = -1;
  } range;
  DWORD answer = 0xAAAA;
  SendMessageW(item_, 1032, reinterpret_cast<WPARAM>(&range), reinterpret_cast<LPARAM>(&answer));
  EXPECT_EQ(answer, 1u) << "the forecast's range, asked within the process";
  EXPECT_GE(range.firstDay, 0);
  for (UINT query : {1032u, 1033u, 1034u}) {
    SCOPED_TRACE(query);
    range = {};
    answer = 0xAAAA;
    EXPECT_EQ(qor::test::SentFromAnotherProcess(item_, query, reinterpret_cast<WPARAM>(&range), reinterpret_cast<LPARAM>(&answer)),
              "result 0\n");
    EXPECT_EQ(answer, 0xAAAAu) << "the item wrote through another process's number";
    EXPECT_EQ(range.firstDay, -1);
  }
}

}  // namespace

