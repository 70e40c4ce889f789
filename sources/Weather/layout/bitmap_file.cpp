// Windows bitmap files (as skins store them) into shared buffers.
#include "dib_section.h"
#include "skin.h"

#include <algorithm>
#include <cstring>

using namespace qor::layout;

namespace {

DWORD Le32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;
// Far beyond any picture of a skin.
constexpr int kMaxSide = 32768;
constexpr size_t kMaxPixels = size_t{4096} * 4096;

}  // namespace

CBitmapBufferPtr BitmapFromFileBytes(const BYTE* bytes, size_t size) {
  if (!bytes || size < kFileHeader || Le16(bytes) != 0x4D42) return nullptr;
  const size_t pixelOffset = Le32(bytes + 10);
  if (pixelOffset > size || pixelOffset < kFileHeader + kInfoHeader) return nullptr;
  const BYTE* info = bytes + kFileHeader;
  const size_t infoSize = pixelOffset - kFileHeader;
  if (Le32(info) < kInfoHeader) return nullptr;
  DibDescription d;
  d.width = static_cast<int>(Le32(info + 4));
  d.height = static_cast<int>(Le32(info + 8));  // top-down files (negative) are not read
  d.bpp = Le16(info + 14);
  d.compression = Le32(info + 16);
  if (d.width <= 0 || d.height <= 0) return nullptr;
  if (d.compression != kBiRgb && d.compression != kBiBitfields) return nullptr;
  size_t tableOffset = Le32(info);
  if (d.compression == kBiBitfields) {
    if (d.bpp != 16 && d.bpp != 32) return nullptr;
    // The masks follow a 40-byte header; larger headers carry them inside.
    if (infoSize < kInfoHeader + 12) return nullptr;
    for (int i = 0; i < 3; ++i) d.masks[i] = Le32(info + kInfoHeader + 4 * i);
    if (tableOffset == kInfoHeader) tableOffset += 12;
  }
  if (d.bpp <= 8) {
    const DWORD used = Le32(info + 32);
    size_t entries = used ? used : (size_t{1} << d.bpp);
    entries = std::min(entries, size_t{1} << d.bpp);
    if (tableOffset < infoSize) entries = std::min(entries, (infoSize - tableOffset) / 4);
    else entries = 0;
    for (size_t i = 0; i < entries; ++i) d.colours.push_back(Le32(info + tableOffset + 4 * i) & 0xFFFFFF);
  }
  // A short file fills only the bytes it has, so the size its header claims is bounded before a
  // section that large is made: no skin picture comes near it.
  if (d.width > kMaxSide || d.height > kMaxSide) return nullptr;
  if (static_cast<size_t>(d.width) * static_cast<size_t>(d.height) > kMaxPixels) return nullptr;
  auto buffer = std::make_shared<CBitmapBuffer>();
  if (!buffer->CreateFromDescription(d)) return nullptr;
  const size_t wanted = static_cast<size_t>(buffer->GetStride()) * buffer->GetHeight();
  const size_t present = std::min(size - pixelOffset, wanted);
  // File rows are bottom-up, as the section's memory is.
  std::memcpy(buffer->GetBits(), bytes + pixelOffset, present);
  return buffer;
}
