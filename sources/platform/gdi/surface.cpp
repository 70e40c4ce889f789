/*
 * Converts between COLORREFs and a Surface's raw pixel values, reads and writes single pixels, and
 * fills rectangles. DescribeSurface and DescribeRgb565 set a surface's size, depth, row order and
 * channel masks or palette. MakeChannel turns each mask into a shift and width, which EncodeColor
 * and DecodeColor use to pack and unpack the 8-bit channels. GetRaw, PutRaw and FillRaw address
 * pixels in the rows Surface::Row returns and don't check coordinates against the surface, so
 * callers pass clipped ones.
 */
#include "surface.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>

namespace qor::gdi {

// The shift is the position of the lowest set bit and bits is the length of the run of set bits
// from there; for example, 0x07E0 gives shift 5 and bits 6.
ChannelMask MakeChannel(DWORD mask) {
  ChannelMask c;
  c.mask = mask;
  if (!mask) return c;
  while (!((mask >> c.shift) & 1)) ++c.shift;
  while (c.shift + c.bits < 32 && ((mask >> (c.shift + c.bits)) & 1)) ++c.bits;
  return c;
}

// Describes a 5-6-5 layout with red in the top five bits and blue in the bottom five, stored
// bottom-up with no palette.
void DescribeRgb565(int width, int height, Surface* s) {
  s->width = width;
  s->height = height;
  s->bpp = 16;
  s->stride = StrideOf(width, 16);
  s->bottomUp = true;
  s->compression = BI_BITFIELDS;
  s->red = MakeChannel(0xF800);
  s->green = MakeChannel(0x07E0);
  s->blue = MakeChannel(0x001F);
  s->colors.clear();
}

// Accepts 1, 4, 8, 16, 24 or 32 bpp uncompressed, or BI_BITFIELDS at 16 or 32 bpp. A positive
// height means rows are stored bottom-up.
bool DescribeSurface(const BITMAPINFO* info, Surface* s) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1) return false;
  // Negating INT_MIN overflows an int, so this height is rejected before its sign is taken.
  if (h.biHeight == INT_MIN) return false;
  const int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) return false;
  // Guard the size arithmetic: the device never has pictures near these limits.
  if (h.biWidth > 32768 || (h.biHeight > 0 ? h.biHeight : -h.biHeight) > 32768) return false;
  s->width = h.biWidth;
  s->height = h.biHeight > 0 ? h.biHeight : -h.biHeight;
  s->bottomUp = h.biHeight > 0;
  s->bpp = bpp;
  s->stride = StrideOf(s->width, bpp);
  s->compression = h.biCompression;
  s->colors.clear();
  const BYTE* after = reinterpret_cast<const BYTE*>(info) + h.biSize;
  // A biClrUsed of 0 means a full table, and a larger count is cut to 2^bpp. The table is padded
  // with black so every index decodes; for example, 4 bpp with biClrUsed 3 gives 16 entries, 3
  // copied and 13 black.
  if (bpp <= 8) {
    DWORD count = h.biClrUsed ? h.biClrUsed : (1u << bpp);
    if (count > (1u << bpp)) count = 1u << bpp;
    s->colors.resize(1u << bpp, RGBQUAD{0, 0, 0, 0});
    std::memcpy(s->colors.data(), after, count * sizeof(RGBQUAD));
  } else if (h.biCompression == BI_BITFIELDS) {
    DWORD masks[3];
    std::memcpy(masks, after, sizeof masks);
    if (!masks[0] || !masks[1] || !masks[2]) return false;
    s->red = MakeChannel(masks[0]);
    s->green = MakeChannel(masks[1]);
    s->blue = MakeChannel(masks[2]);
  } else if (bpp == 16) {
    s->red = MakeChannel(0x7C00);
    s->green = MakeChannel(0x03E0);
    s->blue = MakeChannel(0x001F);
  } else {
    s->red = MakeChannel(0xFF0000);
    s->green = MakeChannel(0x00FF00);
    s->blue = MakeChannel(0x0000FF);
  }
  return true;
}

namespace {

// Keeps the top c.bits of the 8-bit value; for example, 200 in a 5-bit channel becomes 200 >> 3 =
// 25.
DWORD PackChannel(const ChannelMask& c, BYTE v) {
  if (!c.bits) return 0;
  DWORD value = c.bits >= 8 ? static_cast<DWORD>(v) << (c.bits - 8) : static_cast<DWORD>(v) >> (8 - c.bits);
  return (value << c.shift) & c.mask;
}

BYTE UnpackChannel(const ChannelMask& c, DWORD raw) {
  if (!c.bits) return 0;
  DWORD v = (raw & c.mask) >> c.shift;
  if (c.bits >= 8) return static_cast<BYTE>(v >> (c.bits - 8));
  // Replicate the top bits into the bottom ones so that full intensity stays 255.
  DWORD wide = v << (8 - c.bits);
  for (int filled = c.bits; filled < 8; filled += c.bits) wide |= v << (8 - c.bits) >> filled;
  return static_cast<BYTE>(wide);
}

}  // namespace

// For palettes, the entry nearest in squared RGB distance wins, with the first entry kept on ties
// and the search stopping at an exact match; an empty palette gives 0. Masked 16 bpp surfaces that
// aren't 5-6-5 take the 32 bpp path.
DWORD EncodeColor(const Surface& s, COLORREF c) {
  switch (s.bpp) {
    case 16:
      if (s.IsRgb565()) return ToRgb565(c);
      [[fallthrough]];
    case 32:
      return PackChannel(s.red, GetRValue(c)) | PackChannel(s.green, GetGValue(c)) | PackChannel(s.blue, GetBValue(c));
    case 24:
      return (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) | GetBValue(c);
    default: {
      DWORD best = 0;
      long bestDistance = LONG_MAX;
      for (size_t i = 0; i < s.colors.size(); ++i) {
        const RGBQUAD& q = s.colors[i];
        long dr = q.rgbRed - GetRValue(c), dg = q.rgbGreen - GetGValue(c), db = q.rgbBlue - GetBValue(c);
        long d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
          bestDistance = d;
          best = static_cast<DWORD>(i);
          if (!d) break;
        }
      }
      return best;
    }
  }
}

COLORREF DecodeColor(const Surface& s, DWORD raw) {
  switch (s.bpp) {
    case 16:
      if (s.IsRgb565()) return FromRgb565(static_cast<WORD>(raw));
      [[fallthrough]];
    case 32:
      return RGB(UnpackChannel(s.red, raw), UnpackChannel(s.green, raw), UnpackChannel(s.blue, raw));
    case 24:
      return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
    default: {
      if (raw >= s.colors.size()) return 0;
      const RGBQUAD& q = s.colors[raw];
      return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
  }
}

DWORD GetRaw(const Surface& s, int x, int y) {
  const BYTE* row = s.Row(y);
  switch (s.bpp) {
    // At 1 bpp the leftmost pixel is the high bit, so x = 3 reads byte 0 shifted by 4. At 4 bpp
    // even x is the high nibble.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8: return row[x];
    // memcpy reads 16- and 32-bit pixels at any alignment.
    case 16: { WORD v; std::memcpy(&v, row + 2 * x, 2); return v; }
    // The first byte in memory becomes the low byte of the raw value, matching the order
    // EncodeColor builds for 24 bpp.
    case 24: { const BYTE* p = row + 3 * x; return p[0] | (p[1] << 8) | (static_cast<DWORD>(p[2]) << 16); }
    default: { DWORD v; std::memcpy(&v, row + 4 * x, 4); return v; }
  }
}

void PutRaw(Surface& s, int x, int y, DWORD raw) {
  BYTE* row = s.Row(y);
  switch (s.bpp) {
    case 1: {
      BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
      // Only the pixel's own bit changes; the other pixels in the byte are kept.
      row[x >> 3] = static_cast<BYTE>(raw & 1 ? row[x >> 3] | bit : row[x >> 3] & ~bit);
      break;
    }
    case 4: {
      BYTE& b = row[x >> 1];
      b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | (raw & 0xF)) : static_cast<BYTE>((b & 0x0F) | ((raw & 0xF) << 4));
      break;
    }
    case 8: row[x] = static_cast<BYTE>(raw); break;
    case 16: { WORD v = static_cast<WORD>(raw); std::memcpy(row + 2 * x, &v, 2); break; }
    case 24: {
      BYTE* p = row + 3 * x;
      p[0] = static_cast<BYTE>(raw);
      p[1] = static_cast<BYTE>(raw >> 8);
      p[2] = static_cast<BYTE>(raw >> 16);
      break;
    }
    default: std::memcpy(row + 4 * x, &raw, 4); break;
  }
}

namespace {

// Writes `count` pixels of `value` from `at`. Filling only writes: memset when the value's
// bytes are all alike (white, black: most backgrounds), the library's wide-character fill, four
// bytes at a time, for other colours. Copying a first row instead would read as much as it writes.
template <class Pixel>
void FillRun(Pixel* at, size_t count, Pixel value, bool bytesAlike) {
  // The wide fill writes 4-byte units, so the code requires a 4-byte wchar_t.
  static_assert(sizeof(wchar_t) == 4);
  if (!count) return;
  if (bytesAlike) {
    std::memset(at, static_cast<unsigned char>(value), count * sizeof(Pixel));
    return;
  }
  if constexpr (sizeof(Pixel) == 2) {
    // Example: 5 pixels at an address 2 bytes past a 4-byte boundary get one pixel alone, then two
    // wide units cover 4 more, and nothing is left over.
    if (reinterpret_cast<uintptr_t>(at) % 4) {  // pixels lie on 2 bytes; the wide fill needs 4
      *at++ = value;
      if (!--count) return;
    }
    const uint32_t pair = value | (static_cast<uint32_t>(value) << 16);
    std::wmemset(reinterpret_cast<wchar_t*>(at), static_cast<wchar_t>(pair), count / 2);
    if (count % 2) at[count - 1] = value;
  } else {
    std::wmemset(reinterpret_cast<wchar_t*>(at), static_cast<wchar_t>(value), count);
  }
}

template <class Pixel>
void FillRows(Surface& s, const RECT& r, Pixel value) {
  const size_t count = static_cast<size_t>(r.right - r.left), bytes = count * sizeof(Pixel);
  const size_t rows = static_cast<size_t>(r.bottom - r.top);
  unsigned char parts[sizeof(Pixel)];
  std::memcpy(parts, &value, sizeof value);
  // For example, black (0) or 5-6-5 white (0xFFFF) has alike bytes and goes to memset.
  const bool bytesAlike = std::all_of(parts, parts + sizeof parts, [&](unsigned char b) { return b == parts[0]; });
  // Rows as wide as the surface with no padding between them are one block (full-width list rows,
  // backgrounds): one long fill instead of a call per row.
  if (r.left == 0 && r.right == s.width && static_cast<size_t>(s.stride) == bytes) {
    // With bottom-up rows, row r.bottom - 1 lies lowest in memory, so the smaller pointer is where
    // the block starts.
    Pixel* first = reinterpret_cast<Pixel*>(std::min(s.Row(r.top), s.Row(r.bottom - 1)));
    return FillRun(first, count * rows, value, bytesAlike);
  }
  for (int y = r.top; y < r.bottom; ++y) FillRun(reinterpret_cast<Pixel*>(s.Row(y)) + r.left, count, value, bytesAlike);
}

}  // namespace

void FillRaw(Surface& s, const RECT& r, DWORD raw) {
  // An empty or inverted rectangle writes nothing.
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (s.bpp == 16) return FillRows<WORD>(s, r, static_cast<WORD>(raw));
  if (s.bpp == 32) return FillRows<DWORD>(s, r, raw);
  // Depths of 1, 4, 8 and 24 bpp are filled pixel by pixel through PutRaw.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) PutRaw(s, x, y, raw);
}

}  // namespace qor::gdi
