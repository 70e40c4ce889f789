// The masked blend over whole rows, against a per-pixel reference written from the blend rules:
// every mask depth and alpha, rows that start and end anywhere inside a mask byte, lengths on
// both sides of a vector, and masks of long transparent and opaque runs (skipped and copied in
// one piece) as well as noise.
#include "bitmap_buffer.h"
#include "picture_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using layout_test::MakeBuffer;
using layout_test::PixelAt;

namespace {

constexpr int kWidth = 90, kHeight = 3;

int FloorDiv256(int v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); }

// The blend of one pixel as the rules state it.
uint32_t ReferenceBlend(uint32_t d, uint32_t s, int maskBpp, uint32_t m, int alpha) {
  const int shifts[3] = {11, 5, 0}, widths[3] = {31, 63, 31};
  if (maskBpp == 4 && alpha == 255) {
    if (m == 0) return d;
    if (m == 15) return s;
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
      const uint32_t dc = (d >> shifts[c]) & widths[c], sc = (s >> shifts[c]) & widths[c];
      out |= ((dc * (16 - m) + sc * m) / 16) << shifts[c];
    }
    return out;
  }
  int a = 0;
  switch (maskBpp) {
    case 1: a = m ? alpha : 0; break;
    case 4: a = static_cast<int>(m) * alpha / 16; break;
    default: a = alpha == 255 ? static_cast<int>(m) : static_cast<int>(m) * alpha / 256; break;
  }
  if (a == 0) return d;
  if (a == 255 && alpha == 255) return s;  // a set bit or a mask byte of 255 copies
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const int dc = static_cast<int>((d >> shifts[c]) & widths[c]);
    const int sc = static_cast<int>((s >> shifts[c]) & widths[c]);
    out |= static_cast<uint32_t>(dc + FloorDiv256((sc - dc) * a)) << shifts[c];
  }
  return out;
}

enum class MaskKind { kNoise, kRuns };

// Mask values of one depth: noise, or long runs of transparent and opaque with noisy edges.
std::vector<uint32_t> MaskValues(int maskBpp, MaskKind kind, std::mt19937& random) {
  const uint32_t opaque = (1u << maskBpp) - 1;
  std::vector<uint32_t> values(static_cast<size_t>(kWidth) * kHeight);
  std::uniform_int_distribution<uint32_t> any(0, opaque);
  for (size_t i = 0; i < values.size(); ++i) {
    if (kind == MaskKind::kNoise) {
      values[i] = any(random);
    } else {
      const size_t column = i % kWidth;
      const bool edge = column % 37 == 36 || column % 37 == 0;
      values[i] = edge ? any(random) : ((column / 37) % 2 ? opaque : 0);
    }
  }
  return values;
}

TEST(BlendRowsTest, EveryDepthAlphaAndRowMatchesThePerPixelRules) {
  std::mt19937 random(20261212);
  std::uniform_int_distribution<uint32_t> pixel(0, 0xFFFF);
  std::vector<uint32_t> srcPixels(static_cast<size_t>(kWidth) * kHeight), dstPixels(srcPixels.size());
  for (auto& p : srcPixels) p = pixel(random);
  for (auto& p : dstPixels) p = pixel(random);
  // pure black and white at the row starts, where channel differences are largest
  srcPixels[0] = 0xFFFF, dstPixels[0] = 0;
  srcPixels[1] = 0, dstPixels[1] = 0xFFFF;
  const auto src = MakeBuffer(BB_FORMAT_RGB565, kWidth, kHeight, srcPixels);

  const struct { int format, bpp; } depths[] = {{BB_FORMAT_1BPP, 1}, {BB_FORMAT_4BPP, 4}, {BB_FORMAT_8BPP, 8}};
  const int alphas[] = {1, 100, 128, 254, 255};
  const int starts[] = {0, 1, 3, 7, 8, 9, 13};
  const int lengths[] = {1, 7, 15, 16, 17, 31, 33, 64, 70};
  const int destinations[] = {0, 5, -4};
  for (const auto& depth : depths) {
    for (MaskKind kind : {MaskKind::kNoise, MaskKind::kRuns}) {
      const auto maskValues = MaskValues(depth.bpp, kind, random);
      const auto mask = MakeBuffer(depth.format, kWidth, kHeight, maskValues);
      for (int alpha : alphas) {
        for (int sx : starts) {
          for (int w : lengths) {
            for (int x : destinations) {
              auto dst = MakeBuffer(BB_FORMAT_RGB565, kWidth, kHeight, dstPixels);
              ASSERT_TRUE(CBitmapBuffer::BlendMasked(*dst, x, 0, w, kHeight, *src, sx, 0, *mask, alpha));
              // what the clip leaves: a negative x moves the source start by as much
              const int firstSource = sx - (x < 0 ? x : 0), firstDest = x < 0 ? 0 : x;
              const int drawn = std::min({w + (x < 0 ? x : 0), kWidth - firstSource, kWidth - firstDest});
              for (int y = 0; y < kHeight; ++y) {
                for (int col = 0; col < kWidth; ++col) {
                  const size_t at = static_cast<size_t>(y) * kWidth + col;
                  uint32_t expected = dstPixels[at];
                  const int k = col - firstDest;
                  if (k >= 0 && k < drawn) {
                    const size_t from = static_cast<size_t>(y) * kWidth + firstSource + k;
                    expected = ReferenceBlend(dstPixels[at], srcPixels[from], depth.bpp, maskValues[from], alpha);
                  }
                  ASSERT_EQ(expected, PixelAt(*dst, col, y))
                      << depth.bpp << "-bit " << (kind == MaskKind::kNoise ? "noise" : "runs") << " mask, alpha "
                      << alpha << ", source column " << sx << ", width " << w << ", x " << x << ": pixel " << col
                      << "," << y;
                }
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace
