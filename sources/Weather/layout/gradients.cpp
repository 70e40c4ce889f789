// Alpha gradients and the two-tone shading that list items and frames lay over backgrounds.
#include "colour_conversion.h"
#include "pixel565.h"
#include "raster_clip.h"

#include <algorithm>

using namespace qor::layout;

// Blends a colour into a 16-bit buffer with alpha running from alphaFrom to alphaTo across, or
// down when vertical is nonzero. Alpha is kept times 16 and stepped before each pixel. Alpha 0 is
// skipped and 255 is written unblended. Example: 0 to 130 over 10 pixels steps 208, giving 13, 26
// and so on up to 130.
bool FillGradient(CBitmapBuffer& buffer, int x, int y, int w, int h, COLORREF colour,
                  int alphaFrom, int alphaTo, int vertical) {
  if (buffer.IsEmpty() || buffer.GetBpp() != 16) return false;
  if (!ClipToBuffer(buffer, x, y, w, h)) return true;
  const int n = vertical ? h : w;
  const int step = ((alphaTo - alphaFrom) * 16) / n;
  const WORD pixel = ColorToPixel(colour);
  auto apply = [pixel](WORD& p, int acc) {
    if (acc <= 15) return;
    const int a = std::min(acc / 16, 255);
    p = a == 255 ? pixel : BlendPixel(p, pixel, static_cast<unsigned>(a));
  };
  if (!vertical) {
    for (int row = 0; row < h; ++row) {
      WORD* p = buffer.Row16(y + row) + x;
      int acc = alphaFrom * 16;
      for (int i = 0; i < w; ++i) {
        acc += step;
        apply(p[i], acc);
      }
    }
  } else {
    for (int column = 0; column < w; ++column) {
      int acc = alphaFrom * 16;
      for (int row = 0; row < h; ++row) {
        acc += step;
        apply(buffer.Row16(y + row)[x + column], acc);
      }
    }
  }
  return true;
}

// A rect taller than wide gets a black left half and a white right half, each rising to alpha 130
// at mid-height and falling again. Otherwise the upper half is black and the lower half white. The
// left half is solid in mode 0 and otherwise rises across; the right half is solid in mode 2 and
// otherwise falls. An odd height gives the extra row to the upper half.
int ShadeRect(CBitmapBuffer& buffer, int left, int top, int right, int bottom, int mode) {
  constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF;
  constexpr int kPeak = 130;
  const int w = right - left, h = bottom - top;
  const int w1 = w / 2, w2 = w - w1, x2 = left + w1;
  const int hu = h - h / 2, hl = h / 2, yl = bottom - h / 2;
  if (w < h) {
    FillGradient(buffer, left, top, w1, hu, kBlack, 0, kPeak, 1);
    FillGradient(buffer, left, yl, w1, hl, kBlack, kPeak, 0, 1);
    FillGradient(buffer, x2, top, w2, hu, kWhite, 0, kPeak, 1);
    FillGradient(buffer, x2, yl, w2, hl, kWhite, kPeak, 0, 1);
    return 0;
  }
  if (mode == 0) {
    CBitmapBuffer::FillRect(buffer, left, top, w1, hu, kBlack, kPeak);
    CBitmapBuffer::FillRect(buffer, left, yl, w1, hl, kWhite, kPeak);
  } else {
    FillGradient(buffer, left, top, w1, hu, kBlack, 0, kPeak, 0);
    FillGradient(buffer, left, yl, w1, hl, kWhite, 0, kPeak, 0);
  }
  if (mode == 2) {
    CBitmapBuffer::FillRect(buffer, x2, top, w2, hu, kBlack, kPeak);
    CBitmapBuffer::FillRect(buffer, x2, yl, w2, hl, kWhite, kPeak);
  } else {
    FillGradient(buffer, x2, top, w2, hu, kBlack, kPeak, 0, 0);
    FillGradient(buffer, x2, yl, w2, hl, kWhite, kPeak, 0, 0);
  }
  return 0;
}
