// Composing a whole 480 x 640 screen of three windows against the floor it can't beat: copying
// the frame's bytes once. Each pixel is written once, from the window on top, so composing
// should stay within twice the plain copy.
#include <benchmark/benchmark.h>

#include "compositor.h"

#include <cstring>
#include <vector>

namespace {

using namespace qor::screen;

constexpr int kWidth = 480, kHeight = 640;

struct Surface {
  Surface(int w, int h, uint16_t colour) : width(w), height(h), bits(size_t(w) * h, colour) {}
  PixelSource Pixels() const { return PixelSource{reinterpret_cast<const uint8_t*>(bits.data()), width * 2, width, height}; }
  int width, height;
  std::vector<uint16_t> bits;
};

void BM_CopyFrameBytes(benchmark::State& state) {
  std::vector<uint16_t> from(size_t(kWidth) * kHeight, 0x1234), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * 2);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(BM_CopyFrameBytes);

void BM_ComposeThreeWindows(benchmark::State& state) {
  // The desktop under everything, a program's window below the task bar, a dialog over it.
  Surface desktop(kWidth, kHeight, 0x1F00), program(kWidth, kHeight - 52, 0xFFFF), dialog(440, 300, 0x07E0);
  const Layer layers[] = {{RECT{0, 0, kWidth, kHeight}, desktop.Pixels()},
                          {RECT{0, 52, kWidth, kHeight}, program.Pixels()},
                          {RECT{20, 200, 460, 500}, dialog.Pixels()}};
  std::vector<uint16_t> screen(size_t(kWidth) * kHeight);
  const Frame frame{reinterpret_cast<uint8_t*>(screen.data()), kWidth * 2, kWidth, kHeight};
  const RECT all{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    Compose(frame, layers, {&all, 1}, 0);
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(BM_ComposeThreeWindows);

}  // namespace
