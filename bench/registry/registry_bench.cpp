// Registry reads and writes of a DWORD and of a 4 KiB forecast-sized value, beside the same
// work done on a bare SQLite table of the same journal settings, so the cost of the registry
// layer (handle lookup, name folding, key check, transaction) shows against its floor.
// Opening a key three levels deep, reading its DWORD and closing it again is what every
// request of the download queue does first.
#include <registry/pointer_checks.h>
#include <registry/vo_registry.h>
#include <temp_device.h>
#include <win/device.h>
#include <win/registry.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

qor::test::TempDevice& Device() {
  static qor::test::TempDevice device;
  return device;
}

HKEY BenchKey() {
  static HKEY key = [] {
    Device();
    HKEY k = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Forecasts",
                       0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS)
      std::abort();
    return k;
  }();
  return key;
}

const std::vector<BYTE>& Forecast() {
  static const std::vector<BYTE> data = [] {
    std::vector<BYTE> d(4096);
    for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<BYTE>(i * 13);
    return d;
  }();
  return data;
}

void RegSetDword(benchmark::State& state) {
  HKEY key = BenchKey();
  DWORD value = 0;
  for (auto _ : state) {
    ++value;
    if (RegSetValueEx(key, u"Schedule", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4) != ERROR_SUCCESS)
      state.SkipWithError("RegSetValueEx failed");
  }
}

// A program that saves its settings sets values to what they hold already, most of the time.
// Against RegSetDword (a value that changes: a commit) and RegQueryDword (a read).
void RegSetDwordToWhatItHolds(benchmark::State& state) {
  HKEY key = BenchKey();
  DWORD value = 7;
  RegSetValueEx(key, u"Held", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
  for (auto _ : state)
    if (RegSetValueEx(key, u"Held", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4) != ERROR_SUCCESS)
      state.SkipWithError("RegSetValueEx failed");
}

void RegQueryDword(benchmark::State& state) {
  HKEY key = BenchKey();
  DWORD value = 7;
  RegSetValueEx(key, u"Schedule", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
  for (auto _ : state) {
    DWORD size = 4;
    if (RegQueryValueEx(key, u"Schedule", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
      state.SkipWithError("RegQueryValueEx failed");
    benchmark::DoNotOptimize(value);
  }
}

// What a program that watches some keys asks once a second or so: whether the registry changed
// since it last read them (here: it did not). Against RegQueryDword, the read it spares.
void RegChangeStamp(benchmark::State& state) {
  BenchKey();
  uint64_t stamp = qor::registry::ChangeStamp();
  for (auto _ : state) {
    if (qor::registry::ChangeStamp() != stamp) stamp = qor::registry::ChangeStamp();
    benchmark::DoNotOptimize(stamp);
  }
}

// The same read through the registry class, which checks the caller's name and out-value
// before it reads: the check may cost at most half the plain read. The name lives in the
// program's image, the value on the caller's stack, as in every program of the suite.
void CheckedQueryDword(benchmark::State& state) {
  BenchKey();
  CVORegistry key(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Forecasts");
  DWORD value = 7;
  RegSetValueEx(key, u"Schedule", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
  for (auto _ : state) {
    if (!key.QueryDWORD(u"Schedule", &value)) state.SkipWithError("QueryDWORD failed");
    benchmark::DoNotOptimize(value);
  }
}

// An out-value in the heap, outside the caller's stack: the kernel is asked about its page.
void CheckedQueryDwordIntoHeap(benchmark::State& state) {
  BenchKey();
  CVORegistry key(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Forecasts");
  auto value = std::make_unique<DWORD>(7);
  RegSetValueEx(key, u"Schedule", 0, REG_DWORD, reinterpret_cast<BYTE*>(value.get()), 4);
  for (auto _ : state) {
    if (!key.QueryDWORD(u"Schedule", value.get())) state.SkipWithError("QueryDWORD failed");
    benchmark::DoNotOptimize(*value);
  }
}

// A check of 64 MiB of memory nobody has touched yet, for writing: what a caller handing a large
// buffer pays, and whether the check touches (and so commits) its pages.
void CheckForWritingUntouched64MiB(benchmark::State& state) {
  constexpr size_t kSize = 64u << 20;
  void* buffer = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (buffer == MAP_FAILED) {
    state.SkipWithError("mmap failed");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    madvise(buffer, kSize, MADV_DONTNEED);  // untouched again
    state.ResumeTiming();
    if (!IsValidMemory(buffer, kSize, TRUE)) state.SkipWithError("the buffer was refused");
  }
  munmap(buffer, kSize);
}

// A value the key does not have, as a setting read before it was ever written.
void RegQueryMissing(benchmark::State& state) {
  HKEY key = BenchKey();
  for (auto _ : state) {
    DWORD value = 0, size = 4;
    if (RegQueryValueEx(key, u"Never written", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_FILE_NOT_FOUND)
      state.SkipWithError("RegQueryValueEx found a missing value");
  }
}

void RegSetBinary4K(benchmark::State& state) {
  HKEY key = BenchKey();
  std::vector<BYTE> data = Forecast();
  for (auto _ : state) {
    ++data[0];
    if (RegSetValueEx(key, u"1", 0, REG_BINARY, data.data(), 4096) != ERROR_SUCCESS)
      state.SkipWithError("RegSetValueEx failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}

void RegSetBinary4KToWhatItHolds(benchmark::State& state) {
  HKEY key = BenchKey();
  std::vector<BYTE> data = Forecast();
  RegSetValueEx(key, u"Held 4K", 0, REG_BINARY, data.data(), 4096);
  for (auto _ : state)
    if (RegSetValueEx(key, u"Held 4K", 0, REG_BINARY, data.data(), 4096) != ERROR_SUCCESS)
      state.SkipWithError("RegSetValueEx failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}

void RegQueryBinary4K(benchmark::State& state) {
  HKEY key = BenchKey();
  RegSetValueEx(key, u"1", 0, REG_BINARY, Forecast().data(), 4096);
  std::vector<BYTE> out(4096);
  for (auto _ : state) {
    DWORD size = 4096;
    if (RegQueryValueEx(key, u"1", nullptr, nullptr, out.data(), &size) != ERROR_SUCCESS)
      state.SkipWithError("RegQueryValueEx failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}

// What every request the queue serves does first: open the phone's state key, read its DWORD,
// close the key. The path is three keys deep below the root, as on the device.
HKEY PhoneStateKey() {
  static HKEY key = [] {
    Device();
    HKEY k = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"\\System\\State\\Phone", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                       nullptr) != ERROR_SUCCESS)
      std::abort();
    DWORD status = 0x20;
    RegSetValueEx(k, u"Status", 0, REG_DWORD, reinterpret_cast<BYTE*>(&status), 4);
    return k;
  }();
  return key;
}

// Opens the phone's state key as ReadPhoneStatus does; false (the run marked failed) when it cannot.
bool OpenPhoneState(benchmark::State& state, HKEY* key) {
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"\\System\\State\\Phone", 0, KEY_READ, key) == ERROR_SUCCESS) return true;
  state.SkipWithError("RegOpenKeyEx failed");
  return false;
}

void RegOpenQueryClose(benchmark::State& state) {
  PhoneStateKey();
  for (auto _ : state) {
    HKEY key = nullptr;
    if (!OpenPhoneState(state, &key)) break;
    DWORD value = 0, type = 0, size = sizeof(value);
    if (RegQueryValueEx(key, u"Status", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
      state.SkipWithError("RegQueryValueEx failed");
    RegCloseKey(key);
    benchmark::DoNotOptimize(value);
  }
}

// A process's first registry call: the device's database opened (its checks, journal settings
// and root keys) and a DWORD read three levels down. Each round sets the device again, which
// closes the store, so the next call opens it as a program's start does (warm caches aside).
void FirstCallOpensTheStore(benchmark::State& state) {
  Device();
  const char16_t* const path = u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Forecasts";
  DWORD value = 7;
  HKEY made = nullptr;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr) !=
          ERROR_SUCCESS ||
      RegSetValueEx(made, u"Schedule", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4) != ERROR_SUCCESS)
    state.SkipWithError("RegSetValueEx failed");
  RegCloseKey(made);
  for (auto _ : state) {
    qor::device::SetRoot(Device().Root());
    HKEY key = nullptr;
    DWORD size = sizeof value;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, 0, &key) != ERROR_SUCCESS ||
        RegQueryValueEx(key, u"Schedule", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
      state.SkipWithError("first read failed");
    RegCloseKey(key);
    benchmark::DoNotOptimize(value);
  }
}

void RegOpenClose(benchmark::State& state) {
  PhoneStateKey();
  for (auto _ : state) {
    HKEY key = nullptr;
    if (!OpenPhoneState(state, &key)) break;
    RegCloseKey(key);
  }
}

// The same on a device without a phone: the walk stops at a missing key.
void RegOpenMissing(benchmark::State& state) {
  PhoneStateKey();
  for (auto _ : state) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"\\System\\State\\Modem\\Status", 0, KEY_READ, &key) !=
        ERROR_FILE_NOT_FOUND)
      state.SkipWithError("RegOpenKeyEx found a missing key");
  }
}

// Listing a key's ten values by index until there are no more, as the settings pages do.
void RegEnumTenValues(benchmark::State& state) {
  static const HKEY key = [] {
    HKEY k = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Qor Software House\\Enum", 0, nullptr, 0, KEY_ALL_ACCESS,
                       nullptr, &k, nullptr) != ERROR_SUCCESS)
      std::abort();
    for (DWORD i = 0; i < 10; ++i) {
      const char16_t name[] = {u'V', static_cast<char16_t>(u'0' + i), 0};
      RegSetValueEx(k, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&i), 4);
    }
    return k;
  }();
  for (auto _ : state) {
    DWORD count = 0;
    for (;; ++count) {
      char16_t name[16];
      DWORD cch = 16, value = 0, size = 4;
      if (RegEnumValue(key, count, name, &cch, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS)
        break;
    }
    if (count != 10) state.SkipWithError("RegEnumValue did not list ten values");
  }
}

// The floor: one table, one prepared statement, autocommit, WAL with synchronous NORMAL.
class Baseline {
 public:
  Baseline() {
    const std::string path = (Device().Root() / "baseline.db").string();
    sqlite3_open(path.c_str(), &db_);
    sqlite3_busy_timeout(db_, 30000);
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                      "CREATE TABLE IF NOT EXISTS kv(k TEXT PRIMARY KEY, v BLOB NOT NULL)",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv(k, v) VALUES (?1, ?2)", -1, &insert_, nullptr);
    sqlite3_prepare_v2(db_, "SELECT v FROM kv WHERE k = ?1", -1, &select_, nullptr);
  }
  ~Baseline() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(select_);
    sqlite3_close(db_);
  }
  bool Insert(const char* key, const void* data, int size) {
    sqlite3_bind_text(insert_, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_blob(insert_, 2, data, size, SQLITE_STATIC);
    const bool ok = sqlite3_step(insert_) == SQLITE_DONE;
    sqlite3_reset(insert_);
    return ok;
  }
  bool Select(const char* key, void* out, int room) {
    sqlite3_bind_text(select_, 1, key, -1, SQLITE_STATIC);
    bool ok = sqlite3_step(select_) == SQLITE_ROW;
    if (ok) {
      const void* blob = sqlite3_column_blob(select_, 0);
      const int size = sqlite3_column_bytes(select_, 0);
      ok = size <= room;
      if (ok) std::memcpy(out, blob, static_cast<size_t>(size));
    }
    sqlite3_reset(select_);
    return ok;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
};

Baseline& Bare() {
  static Baseline baseline;
  return baseline;
}

void SqliteInsertDword(benchmark::State& state) {
  DWORD value = 0;
  for (auto _ : state) {
    ++value;
    if (!Bare().Insert("Schedule", &value, 4)) state.SkipWithError("insert failed");
  }
}

void SqliteSelectDword(benchmark::State& state) {
  DWORD value = 7;
  Bare().Insert("Schedule", &value, 4);
  for (auto _ : state) {
    if (!Bare().Select("Schedule", &value, 4)) state.SkipWithError("select failed");
    benchmark::DoNotOptimize(value);
  }
}

void SqliteInsertBinary4K(benchmark::State& state) {
  std::vector<BYTE> data = Forecast();
  for (auto _ : state) {
    ++data[0];
    if (!Bare().Insert("1", data.data(), 4096)) state.SkipWithError("insert failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}

void SqliteSelectBinary4K(benchmark::State& state) {
  Bare().Insert("1", Forecast().data(), 4096);
  std::vector<BYTE> out(4096);
  for (auto _ : state) {
    if (!Bare().Select("1", out.data(), 4096)) state.SkipWithError("select failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}

}  // namespace

BENCHMARK(RegOpenQueryClose);
BENCHMARK(RegOpenClose);
BENCHMARK(RegOpenMissing);
BENCHMARK(RegEnumTenValues);
BENCHMARK(RegQueryDword);
BENCHMARK(RegChangeStamp);
BENCHMARK(CheckedQueryDword);
BENCHMARK(CheckedQueryDwordIntoHeap);
BENCHMARK(CheckForWritingUntouched64MiB);
BENCHMARK(RegQueryMissing);
BENCHMARK(SqliteSelectDword);
BENCHMARK(RegSetDword);
BENCHMARK(RegSetDwordToWhatItHolds);
BENCHMARK(SqliteInsertDword);
BENCHMARK(RegQueryBinary4K);
BENCHMARK(SqliteSelectBinary4K);
BENCHMARK(RegSetBinary4K);
BENCHMARK(RegSetBinary4KToWhatItHolds);
BENCHMARK(SqliteInsertBinary4K);
// Last: setting the device again lets go of every key handle the others keep.
BENCHMARK(FirstCallOpensTheStore);
