// The device-independent bitmaps behind CBitmapBuffer, described the way the engine thinks of
// them and made, read back and deleted through the drawing core (the screen's device context).
#pragma once

#include <win/types.h>

#include <vector>

namespace qor::layout {

struct DibDescription {
  int width = 0;
  int height = 0;  // positive: bottom-up rows
  int bpp = 0;
  DWORD compression = 0;  // 0 plain RGB, 3 bit fields
  DWORD masks[3] = {0, 0, 0};
  std::vector<DWORD> colours;  // colour table as 0x00RRGGBB
};

constexpr DWORD kBiRgb = 0;
constexpr DWORD kBiBitfields = 3;

// Bytes per row: the row's bits rounded up to a multiple of 4 bytes.
inline int DibStride(int width, int bpp) { return (((width * bpp + 7) / 8) + 3) & ~3; }

// A new section, or null when the description is unusable or the system refuses.
HBITMAP CreateDibSection(const DibDescription& description, BYTE** bits);
// What the section is and where its pixels are; false for an unknown handle.
bool QueryDibSection(HBITMAP bitmap, DibDescription* description, BYTE** bits);
bool DeleteDibSection(HBITMAP bitmap);

}  // namespace qor::layout
