// Icons and bitmaps loaded from a module's resources, and drawing icons.
#pragma once

#include <win/types.h>

#define IMAGE_BITMAP 0u
#define IMAGE_ICON 1u
#define IMAGE_CURSOR 2u
#define LR_DEFAULTCOLOR 0x0000u
#define LR_DEFAULTSIZE 0x0040u

#define DI_MASK 0x0001u
#define DI_IMAGE 0x0002u
#define DI_NORMAL 0x0003u
#define DI_DEFAULTSIZE 0x0008u

extern "C" {

// IMAGE_ICON: the image of the icon group nearest cx x cy (0 = the system icon size), as an
// icon of that image's own size. IMAGE_BITMAP: a DIB section holding the bitmap as stored.
// Null with the last error set when there is no such resource or it is malformed
// (ERROR_INVALID_DATA).
HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
HICON LoadIconW(HINSTANCE module, LPCWSTR name);
HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name);

// Draws the icon scaled to cx x cy (0: the icon's own size, or the system size with
// DI_DEFAULTSIZE). DI_NORMAL leaves the icon's clear parts alone; DI_IMAGE alone paints them.
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFree, UINT flags);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);

}  // extern "C"

// Functions rather than macros, so that classes may have methods of these names.
inline HANDLE LoadImage(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  return LoadImageW(module, name, type, cx, cy, flags);
}
inline HICON LoadIcon(HINSTANCE module, LPCWSTR name) { return LoadIconW(module, name); }
inline HBITMAP LoadBitmap(HINSTANCE module, LPCWSTR name) { return LoadBitmapW(module, name); }
