// A top-level window's surface file made and painted whole once, as a program's first paint does:
// the memory file made white, then every pixel written. Sizes: a quarter of the device's screen
// and the whole of it (480x640).
#include <temp_device.h>
#include <win/surface_file.h>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

void SurfaceMadeAndPaintedOnce(benchmark::State& state) {
  static qor::test::TempDevice device;
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  uint32_t hwnd = 0x1000;
  for (auto _ : state) {
    auto surface = qor::surface_file::SurfaceWriter::Create(hwnd += 2, width, height);
    if (!surface) {
      state.SkipWithError("no surface");
      break;
    }
    for (int y = 0; y < height; ++y) std::memset(surface->Pixels() + y * surface->Stride(), y, width * 2);
    surface->Damage(RECT{0, 0, width, height});
    benchmark::DoNotOptimize(surface->Pixels());
  }
}
BENCHMARK(SurfaceMadeAndPaintedOnce)->Args({240, 320})->Args({480, 640});

}  // namespace

