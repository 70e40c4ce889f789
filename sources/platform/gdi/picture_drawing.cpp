// Drawing a plain picture (colours and a transparency mask) scaled into a DC: the one place
// icons and image lists reach the pixels.
#include "gdi_objects.h"

using namespace qor::gdi;

namespace qor::gdi {

bool DrawPicture(HDC hdc, int x, int y, int width, int height, int pictureWidth, int pictureHeight,
                 const uint32_t* colors, const uint8_t* transparent) {
  auto dc = LookupDc(hdc);
  if (!dc || !colors || width <= 0 || height <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return false;
  Target t;
  if (!ResolveTarget(*dc, &t)) return false;
  Surface& s = t.bitmap->surface;
  RECT area{x, y, x + width, y + height}, clipped;
  if (!ClipToTarget(t, area, &clipped)) return true;
  for (int sy = clipped.top; sy < clipped.bottom; ++sy) {
    int py = static_cast<int>(static_cast<long long>(sy - t.origin.y - y) * pictureHeight / height);
    for (int sx = clipped.left; sx < clipped.right; ++sx) {
      int px = static_cast<int>(static_cast<long long>(sx - t.origin.x - x) * pictureWidth / width);
      size_t i = static_cast<size_t>(py) * pictureWidth + px;
      if (transparent && transparent[i]) continue;
      uint32_t c = colors[i];
      PutColor(s, sx, sy, RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
    }
  }
  return true;
}

}  // namespace qor::gdi
