// The home-screen item at 480 x 640 with three followed cities and six days of forecast each:
// one full render (layout, background, icons, clocks, texts) in the Normal and Multiline modes,
// beside a plain blit of the item's area, and the time from a forecast's arrival at the item's
// sink to the repainted item. The weather service library runs in this process; no service
// host is needed because the forecasts are put straight into the process's storage.
#include <benchmark/benchmark.h>

#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "config/client_config.h"
#include "interfaces/IWeatherSourceManager.h"
#include "interfaces/IWeatherStorage.h"
#include "temp_device.h"
#include "test_paths.h"
#include "today_globals.h"
#include "today_view.h"
#include "today_window.h"

#include <win/system_info.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

void SetText(HKEY root, LPCWSTR keyName, LPCWSTR name, LPCWSTR text) {
  HKEY key = nullptr;
  RegCreateKeyExW(root, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>((wcslen(text) + 1) * 2));
  RegCloseKey(key);
}

void SetNumber(HKEY root, LPCWSTR keyName, LPCWSTR name, DWORD value) {
  HKEY key = nullptr;
  RegCreateKeyExW(root, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
}

// A device with the library, the skins, three followed cities with forecasts and the item
// window in this process.
class TodayBench {
 public:
  TodayBench() {
    UseTodayClientIdentity();
    auto settings = qor::device_settings::Current();
    settings.screenWidth = 480;
    settings.screenHeight = 640;
    settings.dpiX = settings.dpiY = 192;
    qor::device_settings::Write(settings);
    fs::create_directories(device_.Root() / "Windows");
    fs::copy_file(qor::test::BuildOutput("Ambrel.dll"), device_.Root() / "Windows/Ambrel.dll");
    fs::create_directories(device_.Root() / "Today");
    fs::copy(qor::test::BuildOutput("todayskins"), device_.Root() / "Today", fs::copy_options::recursive);
    SetText(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Components\\Ambrel", u"DLL", u"\\Windows\\Ambrel.dll");
    SetText(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Skins", u"Default", u"\\Today\\Default");
    SetNumber(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, u"Num on screen", 3);
    GetWeatherGlobals().Reload();
    auto* sources = GetWeatherGlobals().CreateObjectAs<IWeatherSourceManager>(u"WeatherSourceManager");
    auto* source = GetWeatherGlobals().CreateObjectAs<IWeatherSource>(u"WeatherSource");
    if (!sources || !source) return;
    source->AddRef();
    source->SetName(u"Bench");
    source->SetFile(u"\\bench.tpl");
    sources->AddSource(source);
    const DWORD sourceId = static_cast<DWORD>(source->GetId());
    source->Release();
    auto* storage = GetWeatherGlobals().CreateObjectAs<IWeatherStorage>(u"WeatherStorage");
    const LPCWSTR names[3] = {u"Berlin", u"Tokyo", u"Lima"};
    SYSTEMTIME today{};
    GetSystemTime(&today);
    for (int i = 0; i < 3; ++i) {
      auto* city = new CFavoriteCity;
      city->id = 1000 + i;
      city->Name = names[i];
      city->SetSource(sourceId, TRUE, names[i]);
      city->ChosenSource = sourceId;
      city->FindSource(0)->RequestID = 100 + i;
      GetFavoritesList().Add(city);
      m_data[i] = MakeForecast(100 + i, today, i);
      if (storage && m_data[i]) storage->PutWeatherData(m_data[i]);
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"BenchToday";
    RegisterClassW(&wc);
    m_parent = CreateWindowExW(0, u"BenchToday", u"", WS_POPUP | WS_VISIBLE, 0, 0, 480, 600, nullptr, nullptr, nullptr, nullptr);
    m_item = CreateTodayWindow(m_parent);
  }

  ~TodayBench() {
    if (m_item) DestroyWindow(m_item);
    if (m_parent) DestroyWindow(m_parent);
    for (IWeatherData* data : m_data)
      if (data) data->Release();
    GetWeatherGlobals().Unload();
  }

  static IWeatherData* MakeForecast(INT32 request, const SYSTEMTIME& today, int city) {
    auto* data = GetWeatherGlobals().CreateObjectAs<IWeatherData>(u"WeatherData");
    if (!data) return nullptr;
    data->AddRef();
    data->SetRequestId(request);
    for (int day = 0; day < 6; ++day) {
      for (int hour : {3, 15}) {
        auto* info = GetWeatherGlobals().CreateObjectAs<IWeatherInfo>(u"WeatherInfo");
        if (!info) continue;
        info->AddRef();
        SYSTEMTIME date{};
        date.wYear = today.wYear;
        date.wMonth = today.wMonth;
        date.wDay = today.wDay;
        FILETIME file{};
        SystemTimeToFileTime(&date, &file);
        ULONGLONG ticks = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32 | file.dwLowDateTime) + 864000000000ull * day;
        file.dwLowDateTime = static_cast<DWORD>(ticks);
        file.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
        FileTimeToSystemTime(&file, &date);
        info->SetDate(&date);
        info->SetHour(hour);
        info->SetUnits(0x110);
        info->SetValue(2, hour == 3 ? 5 + day + city : 15 + day + city, 0);
        info->SetValue(1, 2 + (day + city) % 14, 0);
        data->AddItem(info);
        info->Release();
      }
    }
    return data;
  }

  CTodayView* View() const { return CTodayView::Current(); }
  HWND Item() const { return m_item; }
  HWND Parent() const { return m_parent; }
  IWeatherData* Data(int i) const { return m_data[i]; }

 private:
  qor::test::TempDevice device_;
  IWeatherData* m_data[3] = {};
  HWND m_parent = nullptr;
  HWND m_item = nullptr;
};

void UseMode(DWORD views) {
  CClientConfig& config = GetClientConfig();
  config.m_dwViewsOptions = views;
  config.m_dwNumOnScreen = 3;
  config.SaveViewSettings();
}

// The item's view laid out and rendered once in the mode the benchmark's argument names, or
// null (the benchmark then says why it was skipped).
CTodayView* RenderedView(benchmark::State& state, const TodayBench& bench) {
  CTodayView* view = bench.View();
  if (!view) {
    state.SkipWithError("no item view");
    return nullptr;
  }
  UseMode(static_cast<DWORD>(state.range(0)));
  view->Layout();
  view->Render();
  return view;
}

void FullRender(benchmark::State& state) {
  TodayBench bench;
  CTodayView* view = RenderedView(state, bench);
  if (!view) return;
  for (auto _ : state) {
    view->Layout();
    view->Render();
  }
  state.SetLabel(std::to_string(view->ItemWidth()) + " x " + std::to_string(view->ItemHeight()));
}
// 0x13: Multiline, the three cities in rows; 0x10: Normal, the current city's six days.
BENCHMARK(FullRender)->Arg(0x13)->Arg(0x10)->Unit(benchmark::kMicrosecond);

void BlitOfTheItemsArea(benchmark::State& state) {
  TodayBench bench;
  CTodayView* view = RenderedView(state, bench);
  if (!view) return;
  const int width = view->ItemWidth(), height = view->ItemHeight();
  HDC screen = GetDC(nullptr);
  HDC source = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(source, bitmap);
  // Into a second screen-compatible surface: the copy a paint makes, without the window's own
  // bookkeeping.
  HDC target = CreateCompatibleDC(source);
  HBITMAP targetBitmap = CreateCompatibleBitmap(source, width, height);
  HGDIOBJ oldTarget = SelectObject(target, targetBitmap);
  for (auto _ : state) benchmark::DoNotOptimize(BitBlt(target, 0, 0, width, height, source, 0, 0, SRCCOPY));
  SelectObject(target, oldTarget);
  DeleteObject(targetBitmap);
  DeleteDC(target);
  SelectObject(source, old);
  DeleteObject(bitmap);
  DeleteDC(source);
  state.SetLabel(std::to_string(width) + " x " + std::to_string(height));
}
BENCHMARK(BlitOfTheItemsArea)->Arg(0x13)->Arg(0x10)->Unit(benchmark::kMicrosecond);

// The item's view in Normal mode, reloaded, with the service's sink for the item, or null (the
// benchmark then says why it was skipped).
CTodayView* ReloadedView(benchmark::State& state, CWeatherClient** sink) {
  CTodayView* view = CTodayView::Current();
  *sink = GetWeatherGlobals().GetClient();
  if (!view || !*sink) {
    state.SkipWithError("no item view or sink");
    return nullptr;
  }
  UseMode(0x10);
  view->Reload(false);
  return view;
}

// Handles what waits for the item's window, as its message loop would; returns the reloads.
size_t HandleItemMessages(HWND item) {
  size_t reloads = 0;
  MSG msg;
  while (PeekMessageW(&msg, item, 0, 0, PM_REMOVE)) {
    reloads += msg.message == WM_TODAY_RELOAD;
    DispatchMessageW(&msg);
  }
  return reloads;
}

// The service hands the current city's forecast to the item's sink, on this thread here; the
// sink stores it and posts the reload, which the window reloads and repaints at once.
void ForecastToRepaintedItem(benchmark::State& state) {
  TodayBench bench;
  CWeatherClient* sink = nullptr;
  if (!ReloadedView(state, &sink)) return;
  size_t repaints = 0;
  for (auto _ : state) {
    sink->OnWeatherData(bench.Data(0));
    repaints += HandleItemMessages(bench.Item());
  }
  state.counters["repaints"] = benchmark::Counter(static_cast<double>(repaints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(ForecastToRepaintedItem)->Unit(benchmark::kMicrosecond);

// A service notice (the end of an update run) reaching the item: the sink posts the reload and
// the window handles it. Argument 1: the Today screen is hidden (a program covers it), 0: shown.
void ServiceNoticeToItem(benchmark::State& state) {
  TodayBench bench;
  CWeatherClient* sink = nullptr;
  CTodayView* view = ReloadedView(state, &sink);
  if (!view) return;
  view->RepaintNow();
  const bool hidden = state.range(0) != 0;
  if (hidden) ShowWindow(bench.Parent(), SW_HIDE);
  size_t notices = 0;
  for (auto _ : state) {
    sink->OnNotice(1);
    notices += HandleItemMessages(bench.Item());
  }
  state.counters["notices"] = benchmark::Counter(static_cast<double>(notices), benchmark::Counter::kAvgIterations);
  state.SetLabel(hidden ? "hidden" : "shown");
}
BENCHMARK(ServiceNoticeToItem)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
