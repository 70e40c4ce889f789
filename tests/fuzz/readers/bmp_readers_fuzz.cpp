// Fuzz entry for both readers of .bmp bytes: the skins' reader into shared buffers and the
// providers' logo reader into DIB sections.
#include "images/bmp_data.h"
#include "skin.h"

#include <win/gdi.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (CBitmapBufferPtr bitmap = BitmapFromFileBytes(data, size)) {
    volatile BYTE first = bitmap->GetBits()[0];
    (void)first;
  }
  const BMP_BITMAP logo = BitmapFromBmpData(data, static_cast<DWORD>(size));
  if (logo.bitmap) DeleteObject(logo.bitmap);
  return 0;
}
