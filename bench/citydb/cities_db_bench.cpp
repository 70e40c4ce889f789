// The generated cities database (or the file QOR_BENCH_CITIES_DB names, to measure an earlier
// database beside it): opening it first in a fresh process and again in one that holds it, and a name-prefix search over all cities through the by-name
// index beside a scan of the same records.
#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"
#include "test_paths.h"

#include <win/device.h>
#include <win/text.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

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

// What a start pays: the first open in a process that has never touched the file. Each
// iteration forks a child that opens the database once and reports its time and the page faults
// the open took; the parent has opened nothing, so the child inherits no mapping or copy. Beside
// it, the baseline: the same child reading the whole file into memory, as the open once did.
struct FirstTouch {
  double seconds = -1;
  long faults = 0;
};

template <class Work>
FirstTouch InFreshChild(Work work) {
  int pipe[2];
  if (::pipe(pipe) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe[0]);
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto begin = std::chrono::steady_clock::now();
    FirstTouch result;
    result.seconds = work() ? std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() : -1;
    ::getrusage(RUSAGE_SELF, &after);
    result.faults = after.ru_minflt - before.ru_minflt + after.ru_majflt - before.ru_majflt;
    (void)!::write(pipe[1], &result, sizeof result);
    ::_exit(0);
  }
  ::close(pipe[1]);
  FirstTouch result;
  if (pid < 0 || ::read(pipe[0], &result, sizeof result) != sizeof result) result = {};
  ::close(pipe[0]);
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  return result;
}

void MeasureFirstTouches(benchmark::State& state, bool (*work)()) {
  TheDevice();
  long faults = 0;
  for (auto _ : state) {
    const FirstTouch touch = InFreshChild(work);
    if (touch.seconds < 0) {
      state.SkipWithError("the child did not open the database");
      break;
    }
    faults += touch.faults;
    state.SetIterationTime(touch.seconds);
  }
  state.counters["page_faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

bool OpenTheDatabase() {
  CCitiesDB db;
  if (!db.Open()) return false;
  benchmark::DoNotOptimize(db.GetBase());
  return true;
}

bool ReadTheFileWhole() {
  const auto path = TheDevice().root / "Windows" / "data" / "Weather.db";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  const auto size = std::filesystem::file_size(path);
  std::unique_ptr<char[]> bytes(new char[size]);
  const size_t got = std::fread(bytes.get(), 1, size, file);
  std::fclose(file);
  benchmark::DoNotOptimize(bytes.get());
  return got == size;
}

void BM_OpenCitiesDb(benchmark::State& state) { MeasureFirstTouches(state, OpenTheDatabase); }
BENCHMARK(BM_OpenCitiesDb)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

void BM_BaselineReadTheFileWholeInAFreshProcess(benchmark::State& state) {
  MeasureFirstTouches(state, ReadTheFileWhole);
}
BENCHMARK(BM_BaselineReadTheFileWholeInAFreshProcess)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

// An open in a process that already holds the database: what a second open costs.
void BM_OpenCitiesDbAgain(benchmark::State& state) {
  TheDevice();
  CCitiesDB held;
  if (!held.Open()) state.SkipWithError("the database does not open");
  for (auto _ : state) {
    CCitiesDB db;
    if (!db.Open()) state.SkipWithError("the database does not open");
    benchmark::DoNotOptimize(db.GetBase());
  }
}
BENCHMARK(BM_OpenCitiesDbAgain)->Unit(benchmark::kMicrosecond);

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
