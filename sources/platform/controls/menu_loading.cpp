// Menus from templates: the stored form of a menu resource (a header, then each level's items,
// a popup followed by its own level, the last item of a level marked MF_END).
#include <win/kernel.h>
#include <win/menus.h>
#include <win/modules.h>

#include <cstddef>
#include <string>

namespace {

constexpr WORD kEnd = 0x80;
constexpr int kMaxDepth = 16;

// Reads the template as a byte stream: words are little-endian, and a read that would pass the end
// fails without moving the position.
class MenuReader {
 public:
  MenuReader(const BYTE* data, size_t size) : data_(data), size_(size) {}

  bool Word(WORD* out) {
    if (pos_ + 2 > size_) return false;
    *out = static_cast<WORD>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  // Reads a zero-terminated UTF-16 string; running out of data before the zero fails.
  bool Text(std::u16string* out) {
    out->clear();
    for (WORD c = 0;;) {
      if (!Word(&c)) return false;
      if (c == 0) return true;
      *out += static_cast<char16_t>(c);
    }
  }
  bool Skip(size_t n) {
    if (pos_ + n > size_) return false;
    pos_ += n;
    return true;
  }

 private:
  const BYTE* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Appends one level's items to `menu` until it reaches the item marked kEnd; the depth cap bounds
// recursion through nested popups.
bool ReadLevel(MenuReader& r, HMENU menu, int depth) {
  if (depth > kMaxDepth) return false;
  for (;;) {
    WORD flags = 0, id = 0;
    std::u16string text;
    if (!r.Word(&flags)) return false;
    // Popup entries carry no id word, so their text comes straight after the flags.
    if (!(flags & MF_POPUP) && !r.Word(&id)) return false;
    if (!r.Text(&text)) return false;
    // A popup's own level follows it in the stream, so that level is read in full before the popup
    // item is appended.
    if (flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      if (!ReadLevel(r, sub, depth + 1)) {
        DestroyMenu(sub);
        return false;
      }
      AppendMenuW(menu, MF_POPUP | (flags & (MF_GRAYED | MF_DISABLED)), reinterpret_cast<UINT_PTR>(sub), text.c_str());
    } else if (id == 0 && text.empty() && !(flags & ~kEnd)) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      // Only the grey, disabled and checked flags are kept from the template.
      AppendMenuW(menu, MF_STRING | (flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), id, text.c_str());
    }
    if (flags & kEnd) return true;
  }
}

HMENU FromTemplate(const BYTE* data, size_t size) {
  MenuReader r(data, size);
  WORD version = 0, headerSize = 0;
  // The header is a version word, which must be 0, then a size word giving how many bytes to skip
  // before the items: version 0 with size 0 puts the first item at byte 4.
  if (!r.Word(&version) || !r.Word(&headerSize) || version != 0 || !r.Skip(headerSize)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  HMENU menu = CreateMenu();
  if (!ReadLevel(r, menu, 0)) {
    // On failure the partial tree goes, together with the popups appended so far.
    DestroyMenu(menu);
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return menu;
}

}  // namespace

HMENU LoadMenuIndirectW(const void* menuTemplate) {
  if (!menuTemplate) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // An in-memory template carries no size; the caller vouches for it as on the device.
  return FromTemplate(static_cast<const BYTE*>(menuTemplate), SIZE_MAX / 2);
}

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
  HRSRC found = FindResourceW(instance, name, RT_MENU);
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(instance, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return nullptr;
  // The resource's own size bounds every read.
  return FromTemplate(static_cast<const BYTE*>(data), SizeofResource(instance, found));
}
