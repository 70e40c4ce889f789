// The service store's saves of its requests and pairs on a device like a busy one: two clients
// of one group following ten cities (twenty pairs). Each save is timed, and the rows it wrote
// into the registry's database (keys made or deleted, values added, changed or deleted) are
// counted by comparing the database before and after it through a second connection, with the
// highest key id, which grows with every key made.
#include "store/WeatherStore.h"
#include "temp_device.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <win/device.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace {

REQUEST_REC Request(UINT32 source, const std::u16string& code) {
  REQUEST_REC r;
  r.sourceId = source;
  r.cityCode = code.c_str();
  return r;
}

// The database's keys and values as a second connection sees them.
struct Snapshot {
  std::set<long long> keys;
  std::map<std::tuple<long long, std::string>, std::string> values;  // (key, name) -> type and bytes
  long long highestKey = 0;
};

Snapshot Take(sqlite3* db) {
  Snapshot snapshot;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT id FROM reg_keys", -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    snapshot.keys.insert(sqlite3_column_int64(statement, 0));
    snapshot.highestKey = std::max(snapshot.highestKey, sqlite3_column_int64(statement, 0));
  }
  sqlite3_finalize(statement);
  sqlite3_prepare_v2(db, "SELECT key, fold, type, data FROM reg_values", -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const auto* name = static_cast<const char*>(sqlite3_column_blob(statement, 1));
    std::string key(name ? name : "", static_cast<size_t>(sqlite3_column_bytes(statement, 1)));
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 3));
    std::string value = std::to_string(sqlite3_column_int(statement, 2)) + ":" +
                        std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement, 3)));
    snapshot.values[{sqlite3_column_int64(statement, 0), key}] = value;
  }
  sqlite3_finalize(statement);
  return snapshot;
}

// Rows made, deleted or changed between two snapshots.
size_t RowsWritten(const Snapshot& before, const Snapshot& after) {
  size_t rows = 0;
  for (long long key : before.keys) rows += after.keys.count(key) == 0;
  for (long long key : after.keys) rows += before.keys.count(key) == 0;
  for (const auto& [name, value] : before.values) {
    auto found = after.values.find(name);
    rows += found == after.values.end() || found->second != value;
  }
  for (const auto& [name, value] : after.values) rows += before.values.count(name) == 0;
  return rows;
}

class BusyStore {
 public:
  BusyStore() {
    nimbra_ = store_.RegisterClient(u"Nimbra", u"Weather");
    tessoly_ = store_.RegisterClient(u"Tessoly", u"Weather");
    for (int i = 0; i < 10; ++i) store_.AddRequest(nimbra_, Request(1, u"city" + std::u16string(1, char16_t(u'0' + i))));
    const std::string file = (std::filesystem::path(device_.Root()) / "registry.db").string();
    sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
  }
  ~BusyStore() { sqlite3_close(db_); }

  // Runs one save and counts what it wrote.
  template <typename Save>
  void Count(benchmark::State& state, const char* name, Save save) {
    const Snapshot before = Take(db_);
    save();
    const Snapshot after = Take(db_);
    state.counters[std::string(name) + "_rows"] = static_cast<double>(RowsWritten(before, after));
    state.counters[std::string(name) + "_new_key_ids"] = static_cast<double>(after.highestKey - before.highestKey);
  }

  qor::test::TempDevice device_;  // first: the store works in it
  CWeatherStore store_;
  UINT32 nimbra_ = 0, tessoly_ = 0;
  sqlite3* db_ = nullptr;
};

// One request more, then that request removed: two saves, each with one request changed. The
// counters give the rows each wrote, and the rows of a save that changed nothing (a client
// adding a request it already holds, as the weather program does on every forced update).
void BM_SaveWithOneRequestChanged(benchmark::State& state) {
  BusyStore busy;
  CWeatherStore& store = busy.store_;
  UINT32 added = 0;
  busy.Count(state, "add", [&] { added = store.AddRequest(busy.tessoly_, Request(2, u"rome")); });
  busy.Count(state, "remove", [&] { store.RemoveRequest(busy.tessoly_, added); });
  busy.Count(state, "unchanged", [&] { store.AddRequest(busy.nimbra_, Request(1, u"city3")); });
  for (auto _ : state) {
    added = store.AddRequest(busy.tessoly_, Request(2, u"rome"));
    store.RemoveRequest(busy.tessoly_, added);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_SaveWithOneRequestChanged)->Unit(benchmark::kMicrosecond);

void BM_SaveWithNothingChanged(benchmark::State& state) {
  BusyStore busy;
  for (auto _ : state) busy.store_.AddRequest(busy.nimbra_, Request(1, u"city3"));
}
BENCHMARK(BM_SaveWithNothingChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
