// A keystroke on the Add City sheet's by-name page over the whole generated cities database:
// from the edit's change notification to the list repainted with the matching rows. The
// database measured is the generated one, or the file QOR_BENCH_CITIES_DB names (to measure an
// earlier database beside it).
#include "addcity/add_city_ids.h"
#include "addcity/add_city_sheet.h"
#include "citydb/fast_db.h"
#include "test_paths.h"

#include <win/device.h>
#include <win/open_hook.h>
#include <win/property_sheet.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

// A 480 x 640 device holding the generated database where the program looks for it.
struct Device {
  std::filesystem::path root;
  CCitiesDB database;
  Device() {
    root = std::filesystem::temp_directory_path() / ("addcity-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Windows" / "data");
    const char* other = std::getenv("QOR_BENCH_CITIES_DB");
    std::filesystem::copy_file(other && *other ? std::filesystem::path(other) : qor::test::BuildOutput("data/Weather.db"),
                               root / "Windows" / "data" / "Weather.db", std::filesystem::copy_options::overwrite_existing);
    qor::device::SetRoot(root);
    database.Open();
  }
  ~Device() {
    database.Close();
    std::error_code error;
    std::filesystem::remove_all(root, error);
  }
};

Device& TheDevice() {
  static Device device;
  return device;
}

// Runs the sheet and, once it shows, the work on its by-name page; then cancels it.
void WithByNamePage(const std::function<void(HWND page, HWND edit, HWND list)>& work) {
  qor::ui::SetOpenedHook([&work](const qor::ui::Opened& opened) {
    if (opened.kind != qor::ui::OpenedKind::Dialog) return;
    qor::ui::SetOpenedHook({});
    const HWND page = PropSheet_GetCurrentPageHwnd(opened.window);
    work(page, GetDlgItem(page, IDC_SEARCH_EDIT), GetDlgItem(page, IDC_RESULT_LIST));
    PostMessageW(opened.window, WM_COMMAND, IDCANCEL, 0);
  });
  CFavoriteCity city;
  CAddCityPropertySheet sheet(u"Add City", nullptr);
  sheet.Run(city);
  qor::ui::SetOpenedHook({});
}

const char16_t* const kTyped[] = {u"B", u"Be", u"Ber", u"Berl", u"Berli", u"Berlin", u"Berli", u"Berl", u"Ber", u"Be", u"B", u""};

void BM_KeystrokeToRepaintedList(benchmark::State& state) {
  if (!TheDevice().database.IsOpen()) {
    state.SkipWithError("the generated database does not open");
    return;
  }
  WithByNamePage([&state](HWND page, HWND edit, HWND list) {
    size_t i = 0;
    for (auto _ : state) {
      SetWindowTextW(edit, kTyped[i++ % std::size(kTyped)]);
      SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_SEARCH_EDIT, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
      UpdateWindow(list);
    }
    state.counters["rows_now"] = static_cast<double>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  });
}
BENCHMARK(BM_KeystrokeToRepaintedList)->Unit(benchmark::kMillisecond);

// The keystroke with the longest list of matches: "S" typed into the empty edit (the clearing
// keystroke back to the empty text is not timed).
void BM_TypingSToRepaintedList(benchmark::State& state) {
  if (!TheDevice().database.IsOpen()) {
    state.SkipWithError("the generated database does not open");
    return;
  }
  WithByNamePage([&state](HWND page, HWND edit, HWND list) {
    auto type = [&](LPCWSTR text) {
      SetWindowTextW(edit, text);
      SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_SEARCH_EDIT, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
      UpdateWindow(list);
    };
    for (auto _ : state) {
      type(u"S");
      state.PauseTiming();
      state.counters["rows"] = static_cast<double>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
      type(u"");
      state.ResumeTiming();
    }
  });
}
BENCHMARK(BM_TypingSToRepaintedList)->Unit(benchmark::kMillisecond);

}  // namespace
