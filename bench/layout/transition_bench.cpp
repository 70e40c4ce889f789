// One 480 x 640 frame of every transition effect beside memcpy of the same 16-bit frame, in one
// run: the flat effects should stay within a few copies, the 3-D ones within a few milliseconds.
#include "../support/frame_copy_baseline.h"
#include "screen_facts.h"
#include "temp_device.h"
#include "transition_3d.h"
#include "transition_flat.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 480, kHeight = 640;

CBitmapBufferPtr Picture(unsigned seed) {
  auto buffer = std::make_shared<CBitmapBuffer>();
  buffer->Create(kWidth, kHeight, BB_FORMAT_RGB565);
  uint32_t x = seed;
  for (int y = 0; y < kHeight; ++y) {
    WORD* row = buffer->Row16(y);
    for (int i = 0; i < kWidth; ++i) {
      x = x * 1103515245u + 12345u;
      row[i] = static_cast<WORD>(x >> 16);
    }
  }
  return buffer;
}

// A device with a 480 x 640, 192-dpi screen and a window of that size.
struct Stage {
  qor::test::TempDevice device;
  HWND window = nullptr;
  CBitmapBufferPtr from = Picture(1), to = Picture(2);

  Stage() {
    qor::layout::ScreenFacts facts;
    facts.width = kWidth;
    facts.height = kHeight;
    facts.dpiX = facts.dpiY = 192;
    qor::layout::SetScreenFacts(facts);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"TransitionBench";
    RegisterClassW(&wc);
    window = CreateWindowExW(0, u"TransitionBench", u"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr,
                             nullptr);
  }
  ~Stage() {
    DestroyWindow(window);
    qor::layout::ResetScreenFacts();
  }
};

void BM_Memcpy(benchmark::State& state) { qor::bench::CopyFrameBytes(state, static_cast<size_t>(kWidth) * kHeight * 2); }
BENCHMARK(BM_Memcpy);

using Maker = std::function<CTransitionEffect*(HWND, CBitmapBufferPtr, CBitmapBufferPtr)>;

// The effect's frame a third of the way through, drawn into its work buffer; with toWindow also copied to
// the window with the strip cross-faded, as the animation thread does.
void RunEffect(benchmark::State& state, const Maker& make, DWORD duration, bool toWindow) {
  Stage stage;
  CRefPtr<CTransitionEffect> effect(make(stage.window, stage.from, stage.to));
  effect->Prepare();
  for (auto _ : state) {
    if (toWindow) {
      effect->DrawFrame(duration / 3);
    } else {
      effect->RenderFrame(duration / 3);
    }
    benchmark::ClobberMemory();
  }
}

const RECT kItem{40, 100, 200, 180};

}  // namespace

BENCHMARK_CAPTURE(RunEffect, Sweep, [](HWND w, auto f, auto t) { return new CTransitionEffect_Sweep(w, f, t, 300, 0); }, 300, false);
BENCHMARK_CAPTURE(RunEffect, Scroll, [](HWND w, auto f, auto t) { return new CTransitionEffect_Scroll(w, f, t, 300, 1); }, 300, false);
BENCHMARK_CAPTURE(RunEffect, Emerge, [](HWND w, auto f, auto t) { return new CTransitionEffect_Emerge(w, f, t, 200); }, 200, false);
BENCHMARK_CAPTURE(RunEffect, Rotate, [](HWND w, auto f, auto t) { return new CTransitionEffect_Rotate(w, f, t, 400, 1, 300); }, 400, false);
BENCHMARK_CAPTURE(RunEffect, Revolve, [](HWND w, auto f, auto t) { return new CTransitionEffect_Revolve(w, f, t, 400, 1, 300); }, 400, false);
BENCHMARK_CAPTURE(RunEffect, Flip, [](HWND w, auto f, auto t) { return new CTransitionEffect_Flip(w, f, t, 300, 1, 240); }, 300, false);
BENCHMARK_CAPTURE(RunEffect, Cube, [](HWND w, auto f, auto t) { return new CTransitionEffect_Cube(w, f, t, 320, kItem, true); }, 320, false);
BENCHMARK_CAPTURE(RunEffect, Chest, [](HWND w, auto f, auto t) { return new CTransitionEffect_Chest(w, f, t, 320, kItem, true); }, 320, false);
BENCHMARK_CAPTURE(RunEffect, EmergeToWindow, [](HWND w, auto f, auto t) { return new CTransitionEffect_Emerge(w, f, t, 200); }, 200, true);
BENCHMARK_CAPTURE(RunEffect, RotateToWindow, [](HWND w, auto f, auto t) { return new CTransitionEffect_Rotate(w, f, t, 400, 1, 300); }, 400, true);
