/*
 * Turns a zip archive kept in a module resource into a logo and its mask. The resource's bytes are
 * opened as an archive, and each item is extracted, checked and copied into a DIB section by
 * BitmapFromBmpData. The result is S_OK only when both pictures were made.
 */
#include "images/provider_logo.h"

#include "images/bmp_data.h"
#include "zip/unzippo.h"

#include <win/gdi.h>
#include <win/modules.h>

#include <cstdlib>

namespace {

// Null when the item is missing or is not a BMP that BitmapFromBmpData accepts. The extracted
// bytes can be freed at once because the pixels were copied into the DIB section.
HBITMAP BitmapFromZipItem(CUnzippo& zip, const char* name) {
  DWORD size = 0;
  BYTE* bytes = zip.ExtractFileAlloc(name, &size);
  if (bytes == nullptr) return nullptr;
  BMP_BITMAP made = BitmapFromBmpData(bytes, size);
  std::free(bytes);
  return made.bitmap;
}

}  // namespace

HRESULT LoadProviderLogo(HMODULE module, HBITMAP* logo, HBITMAP* mask) {
  // Cleared before the null check, so every early return leaves any given output null.
  if (logo) *logo = nullptr;
  if (mask) *mask = nullptr;
  if (logo == nullptr || mask == nullptr) return E_FAIL;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCE(kProviderLogoResource), RT_RCDATA);
  if (found == nullptr) return E_FAIL;
  const void* image = LockResource(LoadResource(module, found));
  const DWORD size = SizeofResource(module, found);
  if (image == nullptr || size == 0) return E_FAIL;

  CUnzippo zip;
  if (!zip.Open(image, size, nullptr)) return E_FAIL;
  HBITMAP picture = BitmapFromZipItem(zip, "Logo.bmp");
  HBITMAP pictureMask = BitmapFromZipItem(zip, "Logo_m.bmp");
  // Closing the archive here is harmless, since neither bitmap keeps a reference into its
  // extracted data.
  zip.Close();
  if (picture == nullptr || pictureMask == nullptr) {
    if (picture) DeleteObject(picture);
    if (pictureMask) DeleteObject(pictureMask);
    return E_FAIL;
  }
  *logo = picture;
  *mask = pictureMask;
  return S_OK;
}
