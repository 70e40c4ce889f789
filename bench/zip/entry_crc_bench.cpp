// The CRC-32 check of a stored skin picture the size of the largest one (992 KiB), beside
// zlib's crc32 of the same bytes as the baseline.
#include "zip/entry_crc.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace {

const std::vector<unsigned char>& Picture() {
  static const std::vector<unsigned char> bytes = [] {
    std::mt19937 generator(5);
    std::vector<unsigned char> b(1015874);
    for (auto& v : b) v = static_cast<unsigned char>(generator());
    return b;
  }();
  return bytes;
}

void BM_EntryCrcOfTheLargestPicture(benchmark::State& state) {
  const auto& bytes = Picture();
  for (auto _ : state) benchmark::DoNotOptimize(qor::zip::EntryCrc(0, bytes.data(), bytes.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_EntryCrcOfTheLargestPicture)->Unit(benchmark::kMicrosecond);

void BM_BaselineZlibCrcOfTheLargestPicture(benchmark::State& state) {
  const auto& bytes = Picture();
  for (auto _ : state) benchmark::DoNotOptimize(crc32_z(0, bytes.data(), bytes.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_BaselineZlibCrcOfTheLargestPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
