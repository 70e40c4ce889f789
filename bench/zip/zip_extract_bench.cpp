// Extraction of a 4 MiB deflated entry from an archive in memory, beside zlib's own
// uncompress of the same data (zlib format) as the baseline.
#include "zip/unzippo.h"

#include "zip_writer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

namespace {

constexpr size_t kEntrySize = 4u << 20;

const std::vector<uint8_t>& Data() {
  static const std::vector<uint8_t> data = qor::test::SampleData(kEntrySize, 2024);
  return data;
}

void BM_UnzippoExtractDeflated(benchmark::State& state) {
  const bool encrypted = state.range(0) != 0;
  const auto archive = qor::test::BuildZip({{"weather.bmp", Data(), true, encrypted ? "47C21F80" : ""}});
  CUnzippo zip;
  if (!zip.Open(archive.data(), static_cast<DWORD>(archive.size()), "47C21F80")) {
    state.SkipWithError("open failed");
    return;
  }
  std::vector<uint8_t> out(kEntrySize);
  for (auto _ : state) {
    if (!zip.ExtractFile("weather.bmp", out.data(), static_cast<DWORD>(out.size()))) state.SkipWithError("extract failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kEntrySize));
}
BENCHMARK(BM_UnzippoExtractDeflated)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ZlibUncompressBaseline(benchmark::State& state) {
  std::vector<uint8_t> packed(compressBound(kEntrySize));
  uLongf packedSize = packed.size();
  compress2(packed.data(), &packedSize, Data().data(), kEntrySize, Z_BEST_COMPRESSION);
  std::vector<uint8_t> out(kEntrySize);
  for (auto _ : state) {
    uLongf outSize = out.size();
    if (uncompress(out.data(), &outSize, packed.data(), packedSize) != Z_OK) state.SkipWithError("uncompress failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kEntrySize));
}
BENCHMARK(BM_ZlibUncompressBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
