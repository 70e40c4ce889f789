// Lookups in a CStringMap beside std::unordered_map<std::u16string, ...> with the same keys, in
// the same run. Half the probes hit, half miss.
#include "maps/string_map.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Four parallel vectors built in one pass: stored and storedStd hold the same keys in the same
// order, and so do probes and probesStd, so both maps are filled and probed alike.
struct Keys {
  std::vector<CString> stored;
  std::vector<CString> probes;
  std::vector<std::u16string> storedStd;
  std::vector<std::u16string> probesStd;
};

Keys MakeKeys(int count) {
  Keys k;
  for (int i = 0; i < count; ++i) {
    CString key;
    // For example, i = 3 gives "City 3|21.003" (3 * 7 % 90 = 21, 3 % 1000 = 3).
    key.Format(u"City %d|%d.%03d", i, i * 7 % 90, i % 1000);
    k.stored.push_back(key);
    k.storedStd.emplace_back(static_cast<LPCWSTR>(key));
    CString miss;
    miss.Format(u"Missing %d", i);
    // Odd i probes a stored key and even i a "Missing" key that no stored key can equal, so for an
    // even count exactly half the probes hit.
    k.probes.push_back(i % 2 ? key : miss);
    k.probesStd.emplace_back(static_cast<LPCWSTR>(k.probes.back()));
  }
  return k;
}

void BM_CStringMapLookup(benchmark::State& state) {
  const Keys keys = MakeKeys(static_cast<int>(state.range(0)));
  CStringMapOf<DWORD> map;
  for (size_t i = 0; i < keys.stored.size(); ++i) map.SetAt(keys.stored[i], static_cast<DWORD>(i));
  size_t found = 0;
  for (auto _ : state) {
    for (const CString& probe : keys.probes) {
      DWORD value = 0;
      // Adding each lookup's result to found, then passing it to DoNotOptimize, keeps the lookups
      // from being optimised away.
      found += map.Lookup(probe, value);
    }
  }
  benchmark::DoNotOptimize(found);
  // Each iteration makes one probe per key, so items per iteration equals range(0).
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CStringMapLookup)->Arg(64)->Arg(4096)->Arg(65536);

void BM_StdUnorderedMapLookup(benchmark::State& state) {
  const Keys keys = MakeKeys(static_cast<int>(state.range(0)));
  std::unordered_map<std::u16string, DWORD> map;
  for (size_t i = 0; i < keys.storedStd.size(); ++i) map.emplace(keys.storedStd[i], static_cast<DWORD>(i));
  size_t found = 0;
  for (auto _ : state) {
    for (const std::u16string& probe : keys.probesStd) found += map.count(probe);
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_StdUnorderedMapLookup)->Arg(64)->Arg(4096)->Arg(65536);

}  // namespace
