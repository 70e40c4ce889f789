// Icons and the common controls' image lists: lists of equally sized images, each with an
// optional transparency mask, into which icons of any size are put (stretched to the cell) and
// from which icons are taken back.
//
// Icons are kept as 32-bit colour plus a 1-bit mask; they belong to the process that made them.
#pragma once

#include <win/types.h>

#include <cstdint>
#include <vector>

typedef HIMAGELIST__ HIMAGELIST;

// ImageList_Create flags.
#define ILC_COLOR 0x0000u
#define ILC_MASK 0x0001u
#define ILC_COLOR32 0x0020u
// ImageList_GetIcon / ImageList_Draw flags.
#define ILD_NORMAL 0x0000u
#define ILD_TRANSPARENT 0x0001u

extern "C" {

// ---- icons -----------------------------------------------------------------------------------
// andBits: a monochrome mask, rows top-down padded to 2 bytes, bit set = transparent.
// xorBits: the colours, rows top-down; 32 bits per pixel (B, G, R, unused) is the only format.
// Null with ERROR_INVALID_PARAMETER for another format or a size outside 1..1024.
HICON CreateIcon(HINSTANCE instance, int width, int height, BYTE planes, BYTE bitsPerPixel, const BYTE* andBits,
                 const BYTE* xorBits);
BOOL DestroyIcon(HICON icon);

// ---- image lists -----------------------------------------------------------------------------
// initial and grow only size the storage; the list starts empty.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
// Grows the list with blank (fully transparent) images or cuts it.
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Puts the icon, stretched to the cell, at index (-1 appends); the index used, or -1. The icon
// stays the caller's.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
#define ImageList_AddIcon(list, icon) ImageList_ReplaceIcon((list), -1, (icon))
// A new icon of the cell's size from an image; with ILD_TRANSPARENT the image's mask is kept,
// otherwise the icon is opaque. The caller destroys it.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
// Appends the cells of a strip bitmap (as many cells of the list's width as fit); with a mask
// bitmap, its non-black pixels mark clear pixels. AddMasked takes pixels of the key colour as
// clear. The first new index, or -1. The bitmaps stay the caller's.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
// Draws an image at (x, y); the clear parts of a masked list's images are left alone.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT flags);

}  // extern "C"

namespace qor::icons {

// An icon's picture: colours 0x00RRGGBB and mask bytes (1 = transparent), rows top-down.
struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> colors;
  std::vector<uint8_t> transparent;
};

// For drawing and checking icons: false when the handle is no icon of this process.
bool ReadIconPixels(HICON icon, IconPixels* pixels);
// The icon made from a picture (sizes as CreateIcon); null when the picture is malformed.
HICON CreateIconFromPixels(const IconPixels& pixels);

}  // namespace qor::icons
