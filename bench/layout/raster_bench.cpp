// Full-screen raster operations (480 x 640 RGB565) beside memcpy of the same bytes in the same
// run, so their ratios to a plain copy can be read off one report.
#include "../support/frame_copy_baseline.h"
#include "bitmap_buffer.h"
#include "colour_conversion.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 480, kHeight = 640;

CBitmapBufferPtr Make(int format) {
  auto buffer = std::make_shared<CBitmapBuffer>();
  buffer->Create(kWidth, kHeight, format);
  // varied contents: a mask with every coverage level, pixels of every channel value
  const size_t bytes = static_cast<size_t>(buffer->GetStride()) * kHeight;
  BYTE* bits = buffer->GetBits();
  uint32_t x = 12345;
  for (size_t i = 0; i < bytes; ++i) {
    x = x * 1103515245u + 12345u;
    bits[i] = static_cast<BYTE>(x >> 16);
  }
  return buffer;
}

void BM_Memcpy(benchmark::State& state) { qor::bench::CopyFrameBytes(state, static_cast<size_t>(kWidth) * kHeight * 2); }
BENCHMARK(BM_Memcpy);

void BM_Copy(benchmark::State& state) {
  auto src = Make(BB_FORMAT_RGB565), dst = Make(BB_FORMAT_RGB565);
  for (auto _ : state) {
    CBitmapBuffer::Copy(*dst, 0, 0, kWidth, kHeight, *src, 0, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(BM_Copy);

// args: mask format code, alpha
void BM_BlendMasked(benchmark::State& state) {
  auto src = Make(BB_FORMAT_RGB565), dst = Make(BB_FORMAT_RGB565);
  auto mask = Make(static_cast<int>(state.range(0)));
  const int alpha = static_cast<int>(state.range(1));
  for (auto _ : state) {
    CBitmapBuffer::BlendMasked(*dst, 0, 0, kWidth, kHeight, *src, 0, 0, *mask, alpha);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(BM_BlendMasked)
    ->ArgNames({"mask", "alpha"})
    ->Args({BB_FORMAT_8BPP, 255})
    ->Args({BB_FORMAT_8BPP, 128})
    ->Args({BB_FORMAT_4BPP, 255})
    ->Args({BB_FORMAT_4BPP, 128})
    ->Args({BB_FORMAT_1BPP, 255})
    ->Args({BB_FORMAT_1BPP, 128});

// A mask as skins draw them: an opaque disc on a transparent field with a soft rim, so most of
// every row is one long run of 0 or of full coverage.
CBitmapBufferPtr MakeDisc(int format) {
  auto mask = std::make_shared<CBitmapBuffer>();
  mask->Create(kWidth, kHeight, format);
  const int bpp = mask->GetBpp(), top = (1 << bpp) - 1;
  const double radius = kWidth * 0.45, rim = 6.0;
  for (int y = 0; y < kHeight; ++y) {
    BYTE* row = mask->Row(y);
    for (int x = 0; x < kWidth; ++x) {
      const double dx = x - kWidth / 2.0, dy = y - kHeight / 2.0;
      const double inside = (radius - std::sqrt(dx * dx + dy * dy)) / rim;
      const unsigned v = static_cast<unsigned>(std::clamp(inside, 0.0, 1.0) * top + 0.5);
      const int bit = x * bpp;
      const int shift = 8 - bpp - (bit & 7);
      row[bit >> 3] = static_cast<BYTE>((row[bit >> 3] & ~(top << shift)) | (v << shift));
    }
  }
  return mask;
}

// args: mask format code, alpha
void BM_BlendMaskedDisc(benchmark::State& state) {
  auto src = Make(BB_FORMAT_RGB565), dst = Make(BB_FORMAT_RGB565);
  auto mask = MakeDisc(static_cast<int>(state.range(0)));
  const int alpha = static_cast<int>(state.range(1));
  for (auto _ : state) {
    CBitmapBuffer::BlendMasked(*dst, 0, 0, kWidth, kHeight, *src, 0, 0, *mask, alpha);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(BM_BlendMaskedDisc)
    ->ArgNames({"mask", "alpha"})
    ->Args({BB_FORMAT_8BPP, 255})
    ->Args({BB_FORMAT_4BPP, 255})
    ->Args({BB_FORMAT_1BPP, 255})
    ->Args({BB_FORMAT_1BPP, 128});

void BM_CopyMasked8(benchmark::State& state) {
  auto grey = Make(BB_FORMAT_8BPP), mask = Make(BB_FORMAT_8BPP), dst = Make(BB_FORMAT_RGB565);
  for (auto _ : state) {
    CBitmapBuffer::CopyMasked8(*dst, 0, 0, kWidth, kHeight, *grey, 0, 0, *mask, static_cast<COLORREF>(-1));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(BM_CopyMasked8);

void BM_FillGradient(benchmark::State& state) {
  auto dst = Make(BB_FORMAT_RGB565);
  for (auto _ : state) {
    FillGradient(*dst, 0, 0, kWidth, kHeight, 0xFFFFFF, 0, 200, 1);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(BM_FillGradient);

}  // namespace
