// The generated cities database (or the file QOR_BENCH_CITIES_DB names, to measure an earlier
// database beside it): opening it, and a name-prefix search over all cities through the by-name
// index beside a scan of the same records.
#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"
#include "test_paths.h"

#include <win/device.h>
#include <win/text.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

// A device holding the generated file where the program looks for it.
struct Device {
  std::filesystem::path root;
  Device() {
    root = std::filesystem::temp_directory_path() / ("citydb-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Windows" / "data");
    const char* other = std::getenv("QOR_BENCH_CITIES_DB");
    std::filesystem::copy_file(other && *other ? std::filesystem::path(other) : qor::test::BuildOutput("data/Weather.db"),
                               root / "Windows" / "data" / "Weather.db", std::filesystem::copy_options::overwrite_existing);
    qor::device::SetRoot(root);
  }
  ~Device() {
    std::error_code error;
    std::filesystem::remove_all(root, error);
  }
};

Device& TheDevice() {
  static Device device;
  return device;
}

void BM_OpenCitiesDb(benchmark::State& state) {
  TheDevice();
  for (auto _ : state) {
    CCitiesDB db;
    if (!db.Open()) state.SkipWithError("the database does not open");
    benchmark::DoNotOptimize(db.GetBase());
  }
}
BENCHMARK(BM_OpenCitiesDb)->Unit(benchmark::kMicrosecond);

const char16_t* const kPrefixes[] = {u"Ber", u"San", u"M", u"Zz", u"New Y", u"Lo"};

void BM_PrefixSearchByIndex(benchmark::State& state) {
  TheDevice();
  CCitiesDB db;
  if (!db.Open()) state.SkipWithError("the database does not open");
  size_t found = 0;
  for (auto _ : state) {
    for (const char16_t* prefix : kPrefixes) {
      FDB_SEARCH_KEY key{FDB_MATCH_PREFIX, CITYDB_COL_CITY_NAME, prefix};
      DWORD first = 0;
      found += db.FastDbSearch(CITYDB_CITIES_BY_NAME, &key, 1, &first);
    }
  }
  benchmark::DoNotOptimize(found);
  state.counters["cities"] = db.FastDbGetCount(CITYDB_TABLE_CITIES);
  state.SetItemsProcessed(state.iterations() * std::size(kPrefixes));
}
BENCHMARK(BM_PrefixSearchByIndex)->Unit(benchmark::kMicrosecond);

void BM_PrefixSearchByScan(benchmark::State& state) {
  TheDevice();
  CCitiesDB db;
  if (!db.Open()) state.SkipWithError("the database does not open");
  const DWORD count = db.FastDbGetCount(CITYDB_TABLE_CITIES);
  size_t found = 0;
  for (auto _ : state) {
    for (const char16_t* prefix : kPrefixes) {
      const size_t length = wcslen(prefix);
      for (DWORD i = 0; i < count; ++i)
        if (_wcsnicmp(db.GetRecordString(db.FastDbGetRecord(CITYDB_TABLE_CITIES, i), CITY_NAME), prefix, length) == 0) ++found;
    }
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * std::size(kPrefixes));
}
BENCHMARK(BM_PrefixSearchByScan)->Unit(benchmark::kMicrosecond);

}  // namespace
