/*
 * Packs a DibDescription into a BITMAPINFOHEADER followed by its colour table or bit masks, and
 * hands the block to CreateDIBSection on the screen DC; a section can also be read back into a
 * description and deleted. Create and query both return the pixel pointer.
 */
#include "dib_section.h"

#include <win/gdi.h>

#include <cstring>
#include <vector>

namespace qor::layout {

HBITMAP CreateDibSection(const DibDescription& description, BYTE** bits) {
  // Cleared first so every failure leaves it null.
  if (bits) *bits = nullptr;
  const int bpp = description.bpp;
  // Also keeps the size arithmetic below in range: no picture of the device comes near this.
  constexpr int kMaxSide = 32768;
  if (description.width <= 0 || description.height <= 0) return nullptr;
  if (description.width > kMaxSide || description.height > kMaxSide) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  // Four-byte entries after the header: 1 << bpp for palette depths (8 bpp gives 256), three masks
  // for bit fields, none otherwise.
  const size_t tableEntries = bpp <= 8 ? (size_t{1} << bpp) : (description.compression == kBiBitfields ? 3 : 0);
  std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + tableEntries * 4, 0);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = description.width;
  header.biHeight = description.height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bpp);
  header.biCompression = description.compression;
  // Example: width 10 at 24 bpp is 30 bytes, a stride of 32, so 20 rows give 640.
  header.biSizeImage = static_cast<DWORD>(DibStride(description.width, bpp)) * description.height;
  header.biXPelsPerMeter = 3780;
  header.biYPelsPerMeter = 3780;
  std::memcpy(block.data(), &header, sizeof header);
  BYTE* table = block.data() + sizeof header;
  if (bpp <= 8) {
    // every entry present: missing ones stay black
    for (size_t i = 0; i < description.colours.size() && i < tableEntries; ++i) {
      const DWORD c = description.colours[i];
      // Low byte first, matching RGBQUAD's blue, green, red order: 0x00FF8000 gives blue 0x00,
      // green 0x80, red 0xFF.
      const RGBQUAD quad{static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0};
      std::memcpy(table + 4 * i, &quad, 4);
    }
  } else if (description.compression == kBiBitfields) {
    std::memcpy(table, description.masks, sizeof description.masks);
  }
  HDC screen = GetDC(nullptr);
  void* memory = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(block.data()),
                                    DIB_RGB_COLORS, &memory, nullptr, 0);
  if (screen) ReleaseDC(nullptr, screen);
  if (bitmap && bits) *bits = static_cast<BYTE*>(memory);
  return bitmap;
}

bool QueryDibSection(HBITMAP bitmap, DibDescription* description, BYTE** bits) {
  if (!bitmap) return false;
  DIBSECTION section{};
  // Only a DIB section fills the whole DIBSECTION; a plain bitmap returns a smaller size and is
  // refused.
  if (GetObject(bitmap, sizeof section, &section) != static_cast<int>(sizeof section)) return false;
  if (description) {
    description->width = section.dsBmih.biWidth;
    description->height = section.dsBmih.biHeight;
    description->bpp = section.dsBmih.biBitCount;
    description->compression = section.dsBmih.biCompression;
    // The colour table is not read back, so colours keeps whatever the caller left in it.
    for (int i = 0; i < 3; ++i) description->masks[i] = section.dsBitfields[i];
  }
  if (bits) *bits = static_cast<BYTE*>(section.dsBm.bmBits);
  return true;
}

bool DeleteDibSection(HBITMAP bitmap) { return bitmap && DeleteObject(bitmap); }

}  // namespace qor::layout
