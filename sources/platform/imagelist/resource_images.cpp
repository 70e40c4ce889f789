// Icons and bitmaps from a module's resources: an icon group picks the image nearest the size
// asked for, whose device-independent bitmap (colours, then the 1-bit mask) becomes an icon of
// exactly the size asked for, scaled when the image has another; a bitmap resource (a .bmp
// without its file header) becomes a DIB section of the same format.
#include "icon_table.h"

#include <win/gdi.h>
#include <win/kernel.h>
#include <win/modules.h>
#include <win/resource_images.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

using qor::icons::IconPixels;

namespace {

// Little-endian reads done byte by byte, so the resource data needs no alignment.
uint16_t Word(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Dword(const BYTE* p) { return Word(p) | (static_cast<uint32_t>(Word(p + 2)) << 16); }

// Points into the module's loaded resource; nothing is copied or freed.
struct Blob {
  const BYTE* data = nullptr;
  DWORD size = 0;
};

// Gives no value when the resource is missing or cannot be loaded.
std::optional<Blob> Find(HINSTANCE module, LPCWSTR name, LPCWSTR type) {
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return std::nullopt;
  HGLOBAL loaded = LoadResource(module, found);
  if (!loaded) return std::nullopt;
  return Blob{static_cast<const BYTE*>(LockResource(loaded)), SizeofResource(module, found)};
}

// The picture of one icon image: a BITMAPINFOHEADER whose height counts both the colour rows
// and the mask rows, the colour table, the colours bottom-up, the mask bottom-up.
std::optional<IconPixels> DecodeIconImage(const Blob& image) {
  // 40 bytes is the smallest BITMAPINFOHEADER, and every header field read below lies within it.
  if (image.size < 40) return std::nullopt;
  const BYTE* p = image.data;
  uint32_t headerSize = Dword(p);
  int32_t width = static_cast<int32_t>(Dword(p + 4));
  int32_t doubleHeight = static_cast<int32_t>(Dword(p + 8));
  uint16_t bpp = Word(p + 14);
  uint32_t compression = Dword(p + 16);
  uint32_t used = Dword(p + 32);
  // Only uncompressed images are read, up to 1024 wide and 1024 tall (2048 when the mask rows are
  // counted).
  if (headerSize < 40 || headerSize > image.size || width < 1 || width > 1024 || doubleHeight < 2 ||
      doubleHeight > 2048 || compression != BI_RGB)
    return std::nullopt;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;
  int height = doubleHeight / 2;
  // Paletted images use biClrUsed entries, or 1 << bpp when that is zero: 4 bpp with 0 gives 16.
  uint64_t colorsInTable = bpp <= 8 ? (used ? used : (1u << bpp)) : 0;
  if (colorsInTable > 256) return std::nullopt;
  // Rows are padded to 4 bytes. Width 20 at 4 bpp is 80 bits, so each colour row takes 12 bytes;
  // the mask row for width 20 takes 4.
  uint64_t colorStride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
  uint64_t maskStride = ((static_cast<uint64_t>(width) + 31) / 32) * 4;
  uint64_t tableAt = headerSize, colorsAt = tableAt + colorsInTable * 4;
  uint64_t maskAt = colorsAt + colorStride * height;
  // A mask that does not fit completely is ignored rather than refused. The colour rows must fit,
  // which the next check enforces, since maskAt is where they end.
  bool hasMask = maskAt + maskStride * height <= image.size;
  if (maskAt > image.size) return std::nullopt;
  IconPixels out;
  out.width = width;
  out.height = height;
  out.colors.resize(static_cast<size_t>(width) * height);
  out.transparent.resize(out.colors.size());
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom-up, so y = 0 reads the last stored row of both colours and mask.
    const BYTE* row = p + colorsAt + colorStride * (height - 1 - y);
    const BYTE* maskRow = p + maskAt + maskStride * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      uint32_t color = 0;
      bool clear = hasMask && ((maskRow[x / 8] >> (7 - x % 8)) & 1);
      if (bpp <= 8) {
        // At 4 bpp the high nibble comes first, so x = 3 reads the low nibble of byte 1. At 1 bpp
        // the high bit comes first.
        unsigned index = bpp == 8 ? row[x] : bpp == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF : (row[x / 8] >> (7 - x % 8)) & 1;
        // An index past the colour table leaves the pixel black.
        if (index < colorsInTable) color = Dword(p + tableAt + index * 4) & 0xFFFFFF;
      } else if (bpp == 24) {
        const BYTE* px = row + x * 3;
        // Bytes come in blue, green, red order and are packed as 0xRRGGBB.
        color = px[0] | (px[1] << 8) | (static_cast<uint32_t>(px[2]) << 16);
      } else {
        uint32_t value = Dword(row + x * 4);
        color = value & 0xFFFFFF;
        // Images with an alpha channel say "clear" by alpha where the mask does not.
        if ((value >> 24) < 128 && !hasMask) clear = true;
      }
      size_t i = static_cast<size_t>(y) * width + x;
      out.colors[i] = color;
      out.transparent[i] = clear ? 1 : 0;
    }
  }
  return out;
}

// The picture resampled to width x height: each new pixel averages the opaque part of the source
// area it covers, and is clear when less than half of that area is opaque.
IconPixels ScalePicture(const IconPixels& from, int width, int height) {
  IconPixels out;
  out.width = width;
  out.height = height;
  out.colors.resize(static_cast<size_t>(width) * height);
  out.transparent.resize(out.colors.size());
  // The number of source pixels per new pixel: 48 down to 32 gives 1.5, and 16 up to 32 gives 0.5.
  const double stepX = static_cast<double>(from.width) / width;
  const double stepY = static_cast<double>(from.height) / height;
  for (int y = 0; y < height; ++y) {
    const double top = y * stepY, bottom = (y + 1) * stepY;
    for (int x = 0; x < width; ++x) {
      const double left = x * stepX, right = (x + 1) * stepX;
      double opaque = 0, low = 0, middle = 0, high = 0;
      for (int sy = static_cast<int>(top); sy < from.height && sy < bottom; ++sy) {
        // h and w are the overlap of one source pixel with the new pixel's area. With a step of
        // 1.5, x = 0 covers [0, 1.5), taking source pixel 0 at weight 1 and pixel 1 at weight 0.5.
        const double h = std::min<double>(sy + 1, bottom) - std::max<double>(sy, top);
        for (int sx = static_cast<int>(left); sx < from.width && sx < right; ++sx) {
          const double w = std::min<double>(sx + 1, right) - std::max<double>(sx, left);
          const size_t i = static_cast<size_t>(sy) * from.width + sx;
          if (from.transparent[i]) continue;
          const double weight = w * h;
          const uint32_t c = from.colors[i];
          opaque += weight;
          low += weight * (c & 0xFF);
          middle += weight * ((c >> 8) & 0xFF);
          high += weight * ((c >> 16) & 0xFF);
        }
      }
      const size_t o = static_cast<size_t>(y) * width + x;
      // The area is stepX * stepY. With steps of 1.5 it is 2.25, so at least 1.125 of opaque
      // weight keeps the pixel. A pixel left clear keeps colour 0 from the resize.
      if (opaque * 2 < stepX * stepY) {
        out.transparent[o] = 1;
        continue;
      }
      // Each channel is the rounded weighted mean of the opaque source pixels; opaque is above
      // zero here because the test above passed.
      auto channel = [opaque](double sum) { return static_cast<uint32_t>(std::lround(sum / opaque)) & 0xFF; };
      out.colors[o] = channel(low) | (channel(middle) << 8) | (channel(high) << 16);
    }
  }
  return out;
}

HICON LoadIconResource(HINSTANCE module, LPCWSTR name, int cx, int cy) {
  auto group = Find(module, name, RT_GROUP_ICON);
  if (!group) return nullptr;
  // The group starts with a 6-byte header. Its type word at offset 2 must be 1, and its count word
  // follows at offset 4.
  if (group->size < 6 || Word(group->data + 2) != 1) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  unsigned count = Word(group->data + 4);
  // Entries are 14 bytes each after the header, all of them must fit, and an empty group is
  // refused.
  if (group->size < 6 + 14u * count || count == 0) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The image nearest the size asked for; among equals the one with the most colours.
  int best = -1;
  long bestDistance = 0;
  int bestBits = 0;
  for (unsigned i = 0; i < count; ++i) {
    const BYTE* e = group->data + 6 + 14 * i;
    // A width or height byte of 0 means 256.
    int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256, bits = Word(e + 6);
    // The distance is the sum of the width and height differences. For 32 by 32, entries of 16, 32
    // and 48 give 32, 0 and 32.
    long distance = std::labs(static_cast<long>(w) - cx) + std::labs(static_cast<long>(h) - cy);
    // On a tie, the higher bit count wins; with equal bits, the earlier entry stays.
    if (best < 0 || distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
      best = static_cast<int>(i);
      bestDistance = distance;
      bestBits = bits;
    }
  }
  // The entry's last word is the id of the RT_ICON resource that holds that image.
  WORD imageId = Word(group->data + 6 + 14 * best + 12);
  auto image = Find(module, MAKEINTRESOURCE(imageId), RT_ICON);
  if (!image) return nullptr;
  auto picture = DecodeIconImage(*image);
  if (!picture) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // A size no icon can have (below 1, above the largest image read) keeps the image as stored.
  const bool scalable = cx >= 1 && cy >= 1 && cx <= 1024 && cy <= 1024;
  // A picture that already has the asked size is stored as decoded, without scaling.
  if (scalable && (picture->width != cx || picture->height != cy))
    return qor::icons::AddIcon(ScalePicture(*picture, cx, cy));
  return qor::icons::AddIcon(std::move(*picture));
}

HBITMAP LoadBitmapResource(HINSTANCE module, LPCWSTR name) {
  auto blob = Find(module, name, RT_BITMAP);
  if (!blob) return nullptr;
  if (blob->size < sizeof(BITMAPINFOHEADER)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  BITMAPINFOHEADER header;
  std::memcpy(&header, blob->data, sizeof header);
  // The table size is counted as in DecodeIconImage; with BI_BITFIELDS it is replaced by three
  // colour masks.
  uint64_t tableEntries = header.biBitCount <= 8 ? (header.biClrUsed ? header.biClrUsed : (1u << header.biBitCount)) : 0;
  if (header.biCompression == BI_BITFIELDS) tableEntries = 3;
  uint64_t bitsAt = header.biSize + tableEntries * 4;
  // Rows are padded to 4 bytes, and a width that is not positive counts as zero.
  uint64_t stride = ((static_cast<uint64_t>(header.biWidth > 0 ? header.biWidth : 0) * header.biBitCount + 31) / 32) * 4;
  // A negative (top-down) height still has its absolute number of rows.
  uint64_t rows = static_cast<uint64_t>(std::llabs(header.biHeight));
  // The header, the table and every pixel row must lie inside the resource before anything is
  // created.
  if (header.biSize < sizeof header || tableEntries > 256 || bitsAt + stride * rows > blob->size) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  void* bits = nullptr;
  // The header and table are passed exactly as they lie in the resource, so the section gets the
  // resource's format.
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(blob->data), DIB_RGB_COLORS, &bits,
                                    nullptr, 0);
  if (!bitmap) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The pixel bits follow the table directly and are copied as one block of stride * rows bytes.
  std::memcpy(bits, blob->data + bitsAt, static_cast<size_t>(stride * rows));
  return bitmap;
}

}  // namespace

HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT /*flags*/) {
  switch (type) {
    case IMAGE_ICON:
      // A size of 0 falls back to the system icon size, for that axis only.
      return LoadIconResource(module, name, cx ? cx : GetSystemMetrics(SM_CXICON), cy ? cy : GetSystemMetrics(SM_CYICON));
    case IMAGE_BITMAP: return LoadBitmapResource(module, name);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

HICON LoadIconW(HINSTANCE module, LPCWSTR name) {
  return LoadIconResource(module, name, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
}

HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name) { return LoadBitmapResource(module, name); }

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT /*step*/, HBRUSH /*flickerFree*/, UINT flags) {
  auto picture = qor::icons::FindIcon(icon);
  if (!picture) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A size of 0 means the system icon size when DI_DEFAULTSIZE is set, and the picture's own size
  // otherwise.
  if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : picture->width;
  if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : picture->height;
  // DI_IMAGE alone paints the whole square, the clear parts too.
  bool masked = (flags & DI_MASK) || !(flags & DI_IMAGE);
  return qor::gdi::DrawPicture(hdc, x, y, cx, cy, picture->width, picture->height, picture->colors.data(),
                               masked ? picture->transparent.data() : nullptr)
             ? TRUE
             : FALSE;
}

// With sizes of 0 and DI_NORMAL, the icon is drawn at its stored size.
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }
