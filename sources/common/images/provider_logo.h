// A provider's logo: the zip archive in its module's RCDATA resource 101 holds "Logo.bmp" (the
// picture) and "Logo_m.bmp" (its mask).
#pragma once

#include <windows.h>

inline constexpr int kProviderLogoResource = 101;

// S_OK with both bitmaps, which the caller takes over. E_FAIL when the resource, the archive or
// either picture is missing or damaged; both outputs are null then, so a half-made pair is never
// handed out (and never leaked).
HRESULT LoadProviderLogo(HMODULE module, HBITMAP* logo, HBITMAP* mask);
