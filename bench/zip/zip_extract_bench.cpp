// Extraction of a 4 MiB deflated entry from an archive in memory, beside zlib's own
// uncompress of the same data (zlib format) as the baseline; and a weather-image frame taken
// from an archive of about 1 MiB whose one entry inflates to 1 GiB: extracted whole as any
// entry (how frames were taken before) and with the limit of a layer's frame.
#include "zip/unzippo.h"

#include "zip_writer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fstream>
#include <string>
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

// The largest frame of layer 256 of a cloud layer: 6 x 256 by 256 pixels at 8 bits, with the
// largest BMP headers (what the weather-image cache allows a frame of that layer).
constexpr DWORD kLayer256CloudFrame = 14 + 124 + 1024 + 12 + 1536 * 256;

const std::vector<uint8_t>& BombArchive() {
  static const std::vector<uint8_t> archive = [] {
    std::vector<uint8_t> frame(1u << 30, 0);
    frame[0] = 'B';
    frame[1] = 'M';
    return qor::test::BuildZip({{"clouds-2009031512.bmp", frame, true, "47C21F80"}});
  }();
  return archive;
}

// The process's peak resident memory in MiB since the last reset.
double PeakMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Arg 0: the whole entry, as a frame used to be taken; arg 1: with the layer's frame limit.
void BM_FrameFromABombArchive(benchmark::State& state) {
  const auto& archive = BombArchive();
  CUnzippo zip;
  if (!zip.Open(archive.data(), static_cast<DWORD>(archive.size()), "47C21F80")) {
    state.SkipWithError("open failed");
    return;
  }
  const DWORD limit = state.range(0) ? kLayer256CloudFrame : 0xFFFFFFFFu;
  const double before = PeakMiB();
  ResetPeak();
  for (auto _ : state) {
    DWORD size = 0;
    BYTE* frame = zip.ExtractFileAlloc("clouds-2009031512.bmp", &size, limit);
    benchmark::DoNotOptimize(frame);
    std::free(frame);
  }
  state.counters["archive_KiB"] = static_cast<double>(archive.size()) / 1024.0;
  state.counters["peak_MiB"] = PeakMiB();
  state.counters["peak_before_MiB"] = before;
}
BENCHMARK(BM_FrameFromABombArchive)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
