/*
 * Keeps the process's icon pictures in one table that maps a handle number to an immutable shared
 * picture, with a single mutex guarding it. Handles come from a counter that only increases, so
 * AddIcon does not issue a removed handle's number again. FindIcon hands out a shared pointer, so
 * a caller can keep using a picture even if RemoveIcon drops it from the table in the meantime.
 * CreateIcon and CreateIconFromPixels check and convert their input and then register it through
 * AddIcon; DestroyIcon removes it.
 */
#include "icon_table.h"

#include <win/kernel.h>

#include <map>
#include <mutex>

namespace qor::icons {

namespace {

// Largest width or height accepted for a picture.
constexpr int kMaxSide = 1024;
// Icons are told apart from other handles of the process by their range.
constexpr uintptr_t kFirstIcon = 0x7C000001;

struct IconTable {
  std::mutex lock;
  uintptr_t next = kFirstIcon;
  std::map<uintptr_t, std::shared_ptr<const IconPixels>> icons;
};

IconTable& Table() {
  // Built on first use. A function-local static is initialised only once, even when several
  // threads reach it together.
  static IconTable table;
  return table;
}

}  // namespace

bool ValidPicture(const IconPixels& pixels) {
  if (pixels.width < 1 || pixels.height < 1 || pixels.width > kMaxSide || pixels.height > kMaxSide) return false;
  const size_t count = static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height);
  // Both vectors need one entry per pixel; for example, 16 by 16 needs 256 of each.
  return pixels.colors.size() == count && pixels.transparent.size() == count;
}

std::shared_ptr<const IconPixels> FindIcon(HICON icon) {
  IconTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.icons.find(reinterpret_cast<uintptr_t>(icon));
  // The shared pointer is copied out before the lock is released, so the caller's copy outlives a
  // later RemoveIcon.
  return found == table.icons.end() ? nullptr : found->second;
}

HICON AddIcon(IconPixels pixels) {
  // The picture is made shared before the lock is taken, so the allocation happens outside it.
  auto shared = std::make_shared<const IconPixels>(std::move(pixels));
  IconTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // Post-increment, so the first handle issued is kFirstIcon.
  const uintptr_t handle = table.next++;
  table.icons.emplace(handle, std::move(shared));
  return reinterpret_cast<HICON>(handle);
}

bool RemoveIcon(HICON icon) {
  IconTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.icons.erase(reinterpret_cast<uintptr_t>(icon)) != 0;
}

bool ReadIconPixels(HICON icon, IconPixels* pixels) {
  if (!pixels) return false;
  auto found = FindIcon(icon);
  if (!found) return false;
  *pixels = *found;
  return true;
}

HICON CreateIconFromPixels(const IconPixels& pixels) {
  if (!ValidPicture(pixels)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return AddIcon(pixels);
}

}  // namespace qor::icons

using namespace qor::icons;

HICON CreateIcon(HINSTANCE, int width, int height, BYTE planes, BYTE bitsPerPixel, const BYTE* andBits,
                 const BYTE* xorBits) {
  if (planes != 1 || bitsPerPixel != 32 || !andBits || !xorBits || width < 1 || height < 1 || width > 1024 ||
      height > 1024) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  IconPixels pixels;
  pixels.width = width;
  pixels.height = height;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  pixels.colors.resize(count);
  pixels.transparent.resize(count);
  // AND-mask rows are padded to whole 16-bit words: width 20 gives 4 bytes per row, and width 16
  // gives 2.
  const size_t maskStride = ((static_cast<size_t>(width) + 15) / 16) * 2;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      const BYTE* bgra = xorBits + i * 4;
      // Bytes come in blue, green, red, alpha order and are repacked as 0xRRGGBB; alpha is
      // dropped.
      pixels.colors[i] = (static_cast<uint32_t>(bgra[2]) << 16) | (static_cast<uint32_t>(bgra[1]) << 8) | bgra[0];
      const BYTE maskByte = andBits[static_cast<size_t>(y) * maskStride + static_cast<size_t>(x) / 8];
      // The highest bit is the leftmost pixel. For example, x = 10 reads byte 1, bit 5, and a set
      // bit is stored as transparent.
      pixels.transparent[i] = (maskByte >> (7 - x % 8)) & 1;
    }
  }
  return AddIcon(std::move(pixels));
}

BOOL DestroyIcon(HICON icon) {
  if (RemoveIcon(icon)) return TRUE;
  // Handles that are unknown or already removed fail here.
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}
