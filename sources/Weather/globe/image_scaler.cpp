/*
 * Scales pictures in fixed point, where positions and steps count 1/128 of a source texel.
 * ComputeImageFit turns a fit code into per-axis steps, starting offsets and the covered part of
 * the target. ScaleBitmap allocates the output at that covered size. It copies directly when no
 * scaling is needed and otherwise resamples through Resample, with read and store lambdas chosen
 * by depth. ScaleImage fetches a skin picture and checks its depth before the same path.
 */
#include "image_scaler.h"

#include "pixel565.h"
#include "skin.h"

#include <algorithm>
#include <cstring>

namespace qor::globe {
namespace {

using qor::layout::ExpandBlue;
using qor::layout::ExpandGreen;
using qor::layout::ExpandRed;
using qor::layout::PackPixel;

// Crop takes the smaller step on both axes and starts the other axis part-way into the source.
int CropStart(int sourceLength, int targetLength, int step, int alignment) {
  // spare is how far, in 1/128 texels, the source runs past what the target covers. Example:
  // source width 200, target 100, step 128 gives 25600 − 12800 = 12800, and centring starts at
  // 6400, which is 50 texels in.
  const int spare = std::max(0, sourceLength * 128 - step * targetLength);
  if (alignment == 1) return spare;
  if (alignment == 2) return 0;
  return spare / 2;
}

// Whole takes the larger step and shrinks the placed length on the other axis.
void PlaceWhole(int sourceLength, int targetLength, int step, int alignment, LONG& from, LONG& to) {
  // Example: source height 100 with step 256 covers 100·128/256 = 50 rows. In a 100-row target,
  // centring places them from 25 to 75.
  const int length = std::clamp(sourceLength * 128 / step, 1, targetLength);
  const int spare = targetLength - length;
  from = alignment == 1 ? 0 : alignment == 2 ? spare : spare / 2;
  to = from + length;
}

struct Channels {
  int r = 0, g = 0, b = 0;
};

Channels ReadColour(const CBitmapBuffer& source, int x, int y) {
  const BYTE* row = source.Row(y);
  switch (source.GetBpp()) {
    case 16: {
      const WORD p = reinterpret_cast<const WORD*>(row)[x];
      return {ExpandRed(p), ExpandGreen(p), ExpandBlue(p)};
    }
    // 24 and 32-bit rows hold blue, green, red in memory order, so red is read from the third
    // byte.
    case 24: return {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
    default: return {row[x * 4 + 2], row[x * 4 + 1], row[x * 4]};
  }
}

// Samples outside the source count as black.
template <class Sample, class Read>
void Resample(const CBitmapBuffer& source, const ImageFit& fit, int width, int height, Read read, Sample store) {
  const int sw = source.GetWidth(), sh = source.GetHeight();
  for (int j = 0; j < height; ++j) {
    const int sy = fit.startY + j * fit.stepY;
    const int iy = sy >> 7, fy = sy & 127;
    for (int i = 0; i < width; ++i) {
      const int sx = fit.startX + i * fit.stepX;
      const int ix = sx >> 7, fx = sx & 127;
      const bool right = ix + 1 < sw, below = iy + 1 < sh;
      // The four weights always sum to 128·128 = 16384, which is why each sum is shifted down by
      // 14. Example: fx = 32 and fy = 0 give 96·128 and 32·128, a 3:1 blend of the texel and its
      // right neighbour.
      const int w00 = (128 - fx) * (128 - fy), w10 = fx * (128 - fy), w01 = (128 - fx) * fy, w11 = fx * fy;
      Channels sum;
      auto add = [&](int x, int y, int weight) {
        // Zero-weight corners are skipped, so a sample landing exactly on a texel reads only that
        // texel.
        if (weight == 0) return;
        const Channels c = read(x, y);
        sum.r += c.r * weight, sum.g += c.g * weight, sum.b += c.b * weight;
      };
      if (ix < sw && iy < sh) add(ix, iy, w00);
      if (right && iy < sh) add(ix + 1, iy, w10);
      if (below && ix < sw) add(ix, iy + 1, w01);
      if (right && below) add(ix + 1, iy + 1, w11);
      store(i, j, Channels{sum.r >> 14, sum.g >> 14, sum.b >> 14});
    }
  }
}

}  // namespace

bool ComputeImageFit(int sourceWidth, int sourceHeight, int width, int height, int fitCode, ImageFit& fit) {
  if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) return false;
  // Example: FitCode(kFitWhole, 1) is 0x102, giving mode 2 and alignment 1.
  const int mode = fitCode & 0xFF, alignment = (fitCode >> 8) & 0xFF;
  // Example: a 200-pixel source scaled to 100 pixels gives a step of 256, two texels per target
  // pixel.
  const int stepX = sourceWidth * 128 / width, stepY = sourceHeight * 128 / height;
  fit = ImageFit{};
  fit.placed = RECT{0, 0, width, height};
  switch (mode) {
    case kFitStretch:
      fit.stepX = stepX, fit.stepY = stepY;
      return true;
    case kFitCrop: {
      // Crop takes the finer step so that both axes fill the target. The max of 1 keeps the step
      // positive when a large enlargement rounds it to 0.
      const int step = std::max(1, std::min(stepX, stepY));
      fit.stepX = fit.stepY = step;
      // Only the axis with spare source gets an offset. When stepX > stepY the width is the axis
      // with too much source.
      if (stepX > stepY) fit.startX = CropStart(sourceWidth, width, step, alignment);
      else fit.startY = CropStart(sourceHeight, height, step, alignment);
      return true;
    }
    case kFitWhole: {
      const int step = std::max(1, std::max(stepX, stepY));
      fit.stepX = fit.stepY = step;
      if (stepX < stepY) PlaceWhole(sourceWidth, width, step, alignment, fit.placed.left, fit.placed.right);
      else PlaceWhole(sourceHeight, height, step, alignment, fit.placed.top, fit.placed.bottom);
      return true;
    }
    default:
      return false;
  }
}

CBitmapBufferPtr ScaleBitmap(const CBitmapBuffer& source, int width, int height, int fitCode, RECT* placed) {
  const int bpp = source.GetBpp();
  if (source.IsEmpty() || (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)) return nullptr;
  ImageFit fit;
  if (!ComputeImageFit(source.GetWidth(), source.GetHeight(), width, height, fitCode, fit)) return nullptr;
  const int w = fit.placed.right - fit.placed.left, h = fit.placed.bottom - fit.placed.top;
  auto out = std::make_shared<CBitmapBuffer>();
  // Only an 8-bit source stays 8-bit; 16, 24 and 32-bit sources all become RGB565.
  if (!out->Create(w, h, bpp == 8 ? BB_FORMAT_8BPP : BB_FORMAT_RGB565)) return nullptr;
  if (placed) *placed = fit.placed;

  // Same size: a plain copy (24 and 32-bit pixels packed), from the bottom row up.
  if (w == source.GetWidth() && h == source.GetHeight() && fit.startX == 0 && fit.startY == 0) {
    for (int y = h - 1; y >= 0; --y) {
      if (bpp == 8 || bpp == 16) {
        std::memcpy(out->Row(y), source.Row(y), static_cast<size_t>(w) * (bpp / 8));
        continue;
      }
      WORD* row = out->Row16(y);
      for (int x = 0; x < w; ++x) {
        const Channels c = ReadColour(source, x, y);
        row[x] = PackPixel(c.r, c.g, c.b);
      }
    }
    return out;
  }
  if (bpp == 8) {
    // An 8-bit value is carried in the red channel alone and written back from it.
    Resample(source, fit, w, h, [&](int x, int y) { const int v = source.Row(y)[x]; return Channels{v, 0, 0}; },
             [&](int x, int y, Channels c) { out->Row(y)[x] = static_cast<BYTE>(c.r); });
  } else {
    Resample(source, fit, w, h, [&](int x, int y) { return ReadColour(source, x, y); },
             [&](int x, int y, Channels c) { out->Row16(y)[x] = PackPixel(c.r, c.g, c.b); });
  }
  return out;
}

CBitmapBufferPtr ScaleImage(UniformSkin::CSkin& skin, LPCWSTR name, int width, int height, int fitCode,
                            bool eightBit, RECT* placed) {
  CBitmapBufferPtr source;
  if (!name || !skin.GetBitmap(name, source, true) || !source) return nullptr;
  // The picture's depth must match the request, so a colour picture asked for as a mask gives
  // null.
  if (eightBit != (source->GetBpp() == 8)) return nullptr;
  return ScaleBitmap(*source, width, height, fitCode, placed);
}

}  // namespace qor::globe
