// The frame a city switch makes on the Weather page at 480 x 640: the page opened again for the
// other city (its rows filled from a five-day forecast, laid out and painted with the program's
// own skin), beside a plain copy of a frame's bytes. The scroll between the two frames is
// measured by the transition benchmarks.
#include "dialog_manager.h"
#include "factories.h"
#include "../support/frame_copy_baseline.h"
#include "screen_facts.h"
#include "temp_device.h"
#include "test_paths.h"

#include "cities/favorites_list.h"
#include "config/app_path.h"
#include "data/WeatherData.h"
#include "data/WeatherInfo.h"
#include "forecast/day_parts.h"
#include "screens/screen_openers.h"
#include "screens/screen_services.h"
#include "screens/weather_page_dialog.h"

#include <benchmark/benchmark.h>

#include <win/device_paths.h>
#include <win/kernel.h>

#include <filesystem>

namespace {

using namespace XmlLayouts;

// Holds everything the Weather page needs to open and paint. The constructor sets it up in order,
// and the destructor takes down the manager and the page before the services and factories they
// were built with.
class PageFixture {
 public:
  PageFixture() {
    qor::layout::ScreenFacts facts;
    // The page is laid out for a 480 x 640 screen at 192 dpi. This has to be in place before any
    // dialog is made.
    facts.width = 480, facts.height = 640, facts.dpiX = facts.dpiY = 192;
    qor::layout::SetScreenFacts(facts);
    SYSTEMTIME noon{};
    noon.wYear = 2026, noon.wMonth = 6, noon.wDay = 1, noon.wHour = 12;
    // Every forecast date below is built from this same noon, with only the day changed.
    qor::kernel::FreezeSystemTime(noon);
    GetAppPath(u"\\Program Files\\Qor Weather\\");
    const auto skins = qor::device::HostPath(u"\\Program Files\\Qor Weather\\skins\\default");
    std::filesystem::create_directories(skins);
    // The skin files are copied from the build output into the device's folder for the program's
    // default skin.
    for (const auto& entry : std::filesystem::directory_iterator(qor::test::BuildOutput("skins/default")))
      std::filesystem::copy_file(entry.path(), skins / entry.path().filename());
    SetSkinFactory(new CUniformSkinFactoryImpl);
    SetPluginFactory(new CPluginFactoryImpl);
    SetEnvironmentFactory(new CEnviromentFactoryImpl);
    SetDialogScriptFactory(new CDialogScriptFactoryImpl);
    RegisterScreens(true);
    SetWeatherInfoMaker([] { return static_cast<IWeatherInfo*>(new CWeatherInfo); });
    // The forecast keeps the reference taken here until the destructor releases it.
    forecast = new CWeatherData;
    forecast->AddRef();
    // Five days with four hours each gives 20 items. For hour 15, hour / 3 is 5, so the item's two
    // values for index 2 are 15 and 23.
    for (int day = 0; day < 5; ++day) {
      for (int hour : {3, 9, 15, 21}) {
        auto* info = new CWeatherInfo;
        info->AddRef();
        SYSTEMTIME date = noon;
        date.wDay = static_cast<WORD>(1 + day);
        info->SetDate(&date);
        info->SetHour(hour);
        info->SetValue(1, 2 + day, 0);
        info->SetValue(2, 10 + hour / 3, 1);
        info->SetValue(2, 18 + hour / 3, 2);
        forecast->AddItem(info);
        // The local reference taken at creation is dropped once the item is in the forecast.
        info->Release();
      }
    }
    // The same forecast is returned for any city. The lambda captures `this`, so the destructor
    // clears it before releasing the forecast.
    ScreenServices().forecast = [this](CFavoriteCity*) { return static_cast<IWeatherData*>(forecast); };
    // Two favourite cities; `SetCurrentCity` later picks them by index 0 and 1.
    for (DWORD id : {2950159u, 2988507u}) {
      auto* city = new CFavoriteCity;
      city->id = id;
      city->Name = id == 2950159u ? u"Berlin" : u"Paris";
      GetFavoritesList().Add(city);
    }
    CDialogManager* made = nullptr;
    // The reference handed out in `made` is released once `manager` holds the object.
    CreateDialogManager(&made);
    manager = made;
    made->Release();
    // The manager's area is 480 x 588, the same size the copy baseline copies.
    manager->Resize(480, 588);
    // `Adopt` takes over the reference returned by `GetHandler` instead of adding one.
    const auto handler = CComPtr<IDialogManager>::Adopt(manager->GetHandler());
    page = new CWeatherPageDialog(handler.Get());
    // Pushing with `DIALOG_PUSH_CLEAR` leaves the page as the only open dialog.
    manager->OpenDialog(u"Weather", DIALOG_PUSH_CLEAR, page.Get());
  }
  ~PageFixture() {
    manager = nullptr;
    page = CComPtr<CWeatherPageDialog>();
    ScreenServices().forecast = nullptr;
    forecast->Release();
    GetFavoritesList().RemoveAll();
    SetWeatherInfoMaker(nullptr);
    RegisterScreens(false);
    ClearSkinFactory();
    ClearPluginFactory();
    ClearEnvironmentFactory();
    ClearDialogScriptFactory();
  }
  // Declared first, so the temporary device exists before the constructor body runs and outlives
  // the destructor body.
  qor::test::TempDevice device;
  CWeatherData* forecast = nullptr;
  CComPtr<CWeatherPageDialog> page;
  CRefPtr<CDialogManager> manager;
};

// Counts the rows a fill gives, so the figure shows the page was not empty.
struct CRowCount : IListItemSink {
  void AddItem(CListItem*) override { ++rows; }
  // Clearing resets the count, so `rows` is the size of the last fill only.
  void ClearItems() override { rows = 0; }
  int rows = 0;
};

void BM_CitySwitchFrame(benchmark::State& state) {
  PageFixture fixture;
  CRowCount count;
  // One fill for city 0, made before timing, only to report how many rows it gave.
  fixture.page->FillList(&count, 0);
  state.counters["rows"] = count.rows;
  int city = 0;
  for (auto _ : state) {
    // The index alternates 1, 0, 1, …, so every iteration switches city.
    city ^= 1;
    fixture.page->SetCurrentCity(city);
    // `DIALOG_PUSH_REPLACE` replaces the open page instead of stacking another on it.
    fixture.manager->OpenDialog(u"Weather", DIALOG_PUSH_REPLACE, fixture.page.Get());
    benchmark::DoNotOptimize(fixture.manager->ProcessPaint());
  }
}
BENCHMARK(BM_CitySwitchFrame)->Unit(benchmark::kMicrosecond);

// 480 × 588 × 2 = 564480 bytes, two per pixel of the manager's area.
void BM_CopyFrame480x588(benchmark::State& state) { qor::bench::CopyFrameBytes(state, 480 * 588 * 2); }
BENCHMARK(BM_CopyFrame480x588)->Unit(benchmark::kMicrosecond);

}  // namespace
