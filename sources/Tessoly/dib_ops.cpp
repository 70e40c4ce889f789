/*
 * Composes pictures into the 24-bit DIB and turns them into 5-6-5. A sliced image keeps each
 * cell's colours in columns 0 to width - 1 and its opacity in the red byte of the pixel width
 * columns to the right on the same row; every drawing routine reads that pair, skips fully
 * transparent pixels and blends the rest by opacity. DrawCell copies a cell at 1x or 2x,
 * DrawRotatedCell turns cell 0 about its anchor with bilinear sampling, and the rect helpers scale
 * or fill pixels. QuantizeTo565 snaps the DIB to values 5-6-5 can hold, PackTo565 writes it into a
 * CMemoryDC's 16-bit bits, and BlendCellTo565 blends a cell straight into such a section.
 */
#include "dib_ops.h"

#include <algorithm>
#include <cmath>

namespace {

// round(128 sin d) for d = 0..90.
const int* SineTable() {
  // Built once, on the first call; entries run from 0 at 0 degrees to 128 at 90 degrees.
  static const auto table = [] {
    static int values[91];
    for (int d = 0; d <= 90; ++d) values[d] = static_cast<int>(std::lround(128.0 * std::sin(d * M_PI / 180.0)));
    return values;
  }();
  return table;
}

// Sine and cosine of whole degrees in 1/128, through the quadrant and the table.
void SinCos(int degrees, int& sine, int& cosine) {
  const int* table = SineTable();
  // Splits into a quadrant and the rest within it and uses sin(90 - r) for the cosine. For 120:
  // quadrant 1, rest 30, so sine = table[60] = 111 and cosine = -table[30] = -64. Degrees must be
  // 0 or more, which DrawRotatedCell ensures, since a negative rest would index before the table.
  const int quadrant = (degrees / 90) % 4, rest = degrees % 90;
  const int s = table[rest], c = table[90 - rest];
  switch (quadrant) {
    case 0: sine = s; cosine = c; break;
    case 1: sine = c; cosine = -s; break;
    case 2: sine = -s; cosine = -c; break;
    default: sine = -c; cosine = s; break;
  }
}

}  // namespace

void DrawCell(CDibBitmap& target, const CSlicedBitmap& image, int index, int x, int y, bool doubled) {
  const SLICE_CELL* cell = image.GetCell(index);
  if (!cell || !target.IsValid()) return;
  const CDibBitmap& source = image.Source();
  const int width = image.CellWidth(), scale = doubled ? 2 : 1;
  // Rows are limited to those the source still has below the cell's top.
  const int height = std::min(cell->height, source.Height() - cell->top);
  // When doubled, each source pixel fills a 2x2 block through row / scale and column / scale;
  // target pixels outside the DIB are skipped one by one.
  for (int row = 0; row < height * scale; ++row) {
    const int ty = y + row;
    if (ty < 0 || ty >= target.Height()) continue;
    const int sy = cell->top + row / scale;
    for (int column = 0; column < width * scale; ++column) {
      const int tx = x + column;
      if (tx < 0 || tx >= target.Width()) continue;
      const int sx = column / scale;
      const int a = source.Pixel(width + sx, sy)[2];
      if (a == 0) continue;
      const BYTE* s = source.Pixel(sx, sy);
      BYTE* d = target.Pixel(tx, ty);
      // With a = 128, a target byte of 200 and a source byte of 100 give (200 * 127 + 100 * 128) /
      // 256 = 149.
      for (int i = 0; i < 3; ++i) d[i] = static_cast<BYTE>((d[i] * (255 - a) + s[i] * a) / 256);
    }
  }
}

// The bounding box of the cell's non-transparent pixels, found at 1x and then scaled; empty when
// the cell is missing or has no ink.
RECT CellInk(const CSlicedBitmap& image, int index, bool doubled) {
  RECT ink{};
  const SLICE_CELL* cell = image.GetCell(index);
  if (!cell) return ink;
  const CDibBitmap& source = image.Source();
  const int width = image.CellWidth(), scale = doubled ? 2 : 1;
  const int height = std::min(cell->height, source.Height() - cell->top);
  bool any = false;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      if (source.Pixel(width + column, cell->top + row)[2] == 0) continue;
      if (!any) ink = RECT{column, row, column + 1, row + 1};
      any = true;
      ink.left = std::min<LONG>(ink.left, column);
      ink.right = std::max<LONG>(ink.right, column + 1);
      ink.top = std::min<LONG>(ink.top, row);
      ink.bottom = std::max<LONG>(ink.bottom, row + 1);
    }
  return RECT{ink.left * scale, ink.top * scale, ink.right * scale, ink.bottom * scale};
}

// The union of the cells' ink boxes; empty boxes are skipped and the first non-empty one starts
// the union.
RECT ImageInk(const CSlicedBitmap& image, bool doubled) {
  RECT all{};
  for (int i = 0; i < image.CellCount(); ++i) {
    const RECT ink = CellInk(image, i, doubled);
    if (IsRectEmpty(&ink)) continue;
    if (IsRectEmpty(&all)) {
      all = ink;
      continue;
    }
    all.left = std::min(all.left, ink.left);
    all.top = std::min(all.top, ink.top);
    all.right = std::max(all.right, ink.right);
    all.bottom = std::max(all.bottom, ink.bottom);
  }
  return all;
}

namespace {

// Calls the action for each pixel of the rect clipped to the DIB, right and bottom exclusive; does
// nothing for an invalid DIB.
template <typename Action>
void ForEachPixel(CDibBitmap& target, const RECT& rect, Action action) {
  if (!target.IsValid()) return;
  const int left = std::max<int>(0, rect.left), right = std::min<int>(target.Width(), rect.right);
  const int top = std::max<int>(0, rect.top), bottom = std::min<int>(target.Height(), rect.bottom);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) action(target.Pixel(x, y));
}

}  // namespace

// Multiplies each channel by percent / 100, capped at 255: 150 percent of 200 gives 255, and 50
// halves it.
void ScaleDibRect(CDibBitmap& target, const RECT& rect, int percent) {
  ForEachPixel(target, rect, [percent](BYTE* p) {
    for (int i = 0; i < 3; ++i) p[i] = static_cast<BYTE>(std::min(255, p[i] * percent / 100));
  });
}

void FillDibRect(CDibBitmap& target, const RECT& rect, COLORREF colour) {
  // COLORREF keeps red in its low byte, but DIB pixels store blue first, so the bytes are written
  // in reverse order.
  const BYTE blue = GetBValue(colour), green = GetGValue(colour), red = GetRValue(colour);
  ForEachPixel(target, rect, [=](BYTE* p) {
    p[0] = blue;
    p[1] = green;
    p[2] = red;
  });
}

// Only cell 0 is drawn: its anchor lands on (x, y), it turns about that point by whole degrees,
// and magnify doubles its size.
void DrawRotatedCell(CDibBitmap& target, const CSlicedBitmap& image, int x, int y, int degrees, bool magnify) {
  const SLICE_CELL* cell = image.GetCell(0);
  if (!cell || !target.IsValid() || cell->height <= 0) return;
  const CDibBitmap& source = image.Source();
  const int width = image.CellWidth(), height = std::min(cell->height, source.Height() - cell->top);
  int sine = 0, cosine = 0;
  SinCos(std::max(0, degrees), sine, cosine);
  const int scale = magnify ? 2 : 1;
  // The rotated cell's corners around the destination point bound the rows and columns walked.
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  const int cornersX[4] = {-cell->anchorX, width - cell->anchorX, -cell->anchorX, width - cell->anchorX};
  const int cornersY[4] = {-cell->anchorY, -cell->anchorY, height - cell->anchorY, height - cell->anchorY};
  for (int i = 0; i < 4; ++i) {
    const int cx = cornersX[i] * scale, cy = cornersY[i] * scale;
    // The forward turn in 1/128 units, brought back by >> 7. For a 10x10 cell anchored at (5, 5)
    // at 90 degrees (sine 128, cosine 0), corner (-5, -5) goes to (5, -5).
    const int rx = (cx * cosine - cy * sine) >> 7, ry = (cx * sine + cy * cosine) >> 7;
    if (i == 0 || rx < minX) minX = rx;
    if (i == 0 || rx > maxX) maxX = rx;
    if (i == 0 || ry < minY) minY = ry;
    if (i == 0 || ry > maxY) maxY = ry;
  }
  auto opacity = [&](int sx, int sy) -> int {
    if (sx < 0 || sy < 0 || sx >= width || sy >= height) return 0;
    return source.Pixel(width + sx, cell->top + sy)[2];
  };
  auto colour = [&](int sx, int sy, int channel) -> int {
    if (sx < 0 || sy < 0 || sx >= width || sy >= height) return 0;
    return source.Pixel(sx, cell->top + sy)[channel];
  };
  // The box is widened by one pixel on each side, so bilinear edges that spill past the corners
  // are still drawn.
  for (int dy = minY - 1; dy <= maxY + 1; ++dy) {
    const int ty = y + dy;
    if (ty < 0 || ty >= target.Height()) continue;
    for (int dx = minX - 1; dx <= maxX + 1; ++dx) {
      const int tx = x + dx;
      if (tx < 0 || tx >= target.Width()) continue;
      // Back into the cell by the inverse turn, in 1/128 pixel.
      int sx128 = dx * cosine + dy * sine, sy128 = -dx * sine + dy * cosine;
      if (magnify) {
        sx128 /= 2;
        sy128 /= 2;
      }
      sx128 += cell->anchorX * 128;
      sy128 += cell->anchorY * 128;
      // The shift floors and the mask keeps the fraction, for negative values as well: -1 gives
      // pixel -1 with fraction 127.
      const int sx = sx128 >> 7, sy = sy128 >> 7, fx = sx128 & 127, fy = sy128 & 127;
      // The four weights add up to 128 * 128, so >> 14 returns to the 0 to 255 range; samples
      // outside the cell count as 0, which fades the edges.
      auto bilinear = [&](auto sample) {
        return ((128 - fy) * ((128 - fx) * sample(sx, sy) + fx * sample(sx + 1, sy)) +
                fy * ((128 - fx) * sample(sx, sy + 1) + fx * sample(sx + 1, sy + 1))) >>
               14;
      };
      const int a = std::min(255, bilinear(opacity));
      if (a == 0) continue;
      BYTE* d = target.Pixel(tx, ty);
      for (int channel = 0; channel < 3; ++channel) {
        const int c = std::min(255, bilinear([&](int px, int py) { return colour(px, py, channel); }));
        // The same opacity blend as DrawCell, with >> 8 for the division by 256.
        d[channel] = static_cast<BYTE>((c * a + d[channel] * (255 - a)) >> 8);
      }
    }
  }
}

bool BlendCellTo565(HBITMAP destination, const CSlicedBitmap& image, int index, const RECT& rect) {
  DIBSECTION section{};
  // GetObjectW fills a whole DIBSECTION only for a DIB section, so other bitmaps are refused; the
  // pixels must be 16 bits and are read as 5-6-5.
  if (!destination || GetObjectW(destination, sizeof(section), &section) != sizeof(section)) return false;
  if (section.dsBm.bmBitsPixel != 16 || !section.dsBm.bmBits) return false;
  const SLICE_CELL* cell = image.GetCell(index);
  const CDibBitmap& source = image.Source();
  if (!cell) return false;
  const int width = image.CellWidth(), height = std::min(cell->height, source.Height() - cell->top);
  const int targetWidth = section.dsBm.bmWidth, targetHeight = std::abs(section.dsBm.bmHeight);
  // Row order follows the sign of the header's height.
  const bool bottomUp = section.dsBmih.biHeight > 0;
  const int stride = section.dsBm.bmWidthBytes;
  BYTE* bits = static_cast<BYTE*>(section.dsBm.bmBits);
  // Centres the cell in the rect: a 10-pixel cell in 0 to 40 starts at 15.
  const int left = (rect.left + rect.right - width) / 2, top = (rect.top + rect.bottom - height) / 2;
  for (int row = 0; row < height; ++row) {
    const int ty = top + row;
    if (ty < 0 || ty >= targetHeight) continue;
    auto* line = reinterpret_cast<WORD*>(bits + static_cast<size_t>(bottomUp ? targetHeight - 1 - ty : ty) * stride);
    for (int column = 0; column < width; ++column) {
      const int tx = left + column;
      if (tx < 0 || tx >= targetWidth) continue;
      const int a = source.Pixel(width + column, cell->top + row)[2];
      if (a == 0) continue;
      const BYTE* s = source.Pixel(column, cell->top + row);
      int red = s[2], green = s[1], blue = s[0];
      // Fully opaque pixels skip reading the target.
      if (a != 255) {
        const WORD d = line[tx];
        // Each field is widened to 8 bits by repeating its top bits in the low ones, so red 31
        // becomes 248 | 7 = 255.
        const int dr = ((d >> 11) << 3) | (d >> 13), dg = (((d >> 5) & 63) << 2) | ((d >> 9) & 3),
                  db = ((d & 31) << 3) | ((d >> 2) & 7);
        red = (dr * (256 - a) + red * a) / 256;
        green = (dg * (256 - a) + green * a) / 256;
        blue = (db * (256 - a) + blue * a) / 256;
      }
      // Keeps the top 5, 6 and 5 bits of red, green and blue.
      line[tx] = static_cast<WORD>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
    }
  }
  return true;
}

// Gives each channel the value a 5-6-5 round trip yields: the top bits kept and repeated below, as
// BlendCellTo565 widens them. Blue 100 becomes 96 | 3 = 99, and 255 stays 255; row padding is left
// untouched.
void QuantizeTo565(CDibBitmap& target) {
  if (!target.IsValid()) return;
  for (int row = 0; row < target.Height(); ++row) {
    BYTE* pixel = target.Bits() + static_cast<size_t>(row) * target.Stride();
    for (int x = 0; x < target.Width(); ++x, pixel += 3) {
      pixel[0] = static_cast<BYTE>((pixel[0] & 0xF8) | (pixel[0] >> 5));
      pixel[1] = static_cast<BYTE>((pixel[1] & 0xFC) | (pixel[1] >> 6));
      pixel[2] = static_cast<BYTE>((pixel[2] & 0xF8) | (pixel[2] >> 5));
    }
  }
}

bool PackTo565(const CDibBitmap& source, CMemoryDC& target) {
  // Sizes must match; the strides differ (3 against 2 bytes a pixel), so each row starts from its
  // own surface's stride.
  if (!source.IsValid() || !target.Bits() || source.Width() != target.Width() || source.Height() != target.Height())
    return false;
  // Both are bottom-up: row i of one is row i of the other.
  for (int row = 0; row < source.Height(); ++row) {
    const BYTE* pixel = source.Bits() + static_cast<size_t>(row) * source.Stride();
    auto* out = reinterpret_cast<WORD*>(target.Bits() + static_cast<size_t>(row) * target.Stride());
    for (int x = 0; x < source.Width(); ++x, pixel += 3)
      out[x] = static_cast<WORD>(((pixel[2] >> 3) << 11) | ((pixel[1] >> 2) << 5) | (pixel[0] >> 3));
  }
  return true;
}
