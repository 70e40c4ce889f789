// The device's system colours. The theme keeps them in HKEY_LOCAL_MACHINE
// "Software\Microsoft\Color", one DWORD (a COLORREF) per colour named by the colour's index in
// decimal ("5" is COLOR_WINDOW); a colour the theme does not name keeps the device's default.
// The values are read once per device and kept, as the device keeps its colours in memory.
// The defaults are the suite's one palette (assets/README.md): captions, highlights and pop-up
// menus in the weather program's blues, pages white with black text.
#include "gdi_objects.h"

#include <win/device.h>
#include <win/registry.h>

#include <array>
#include <mutex>
#include <string>

namespace {

constexpr int kColorCount = COLOR_GRADIENTINACTIVECAPTION + 1;
constexpr const WCHAR* kThemeKey = u"Software\\Microsoft\\Color";

constexpr std::array<COLORREF, kColorCount> kDefaults = {
    RGB(224, 224, 224),  // COLOR_SCROLLBAR: a track lighter than the thumb and arrows on it
    RGB(255, 255, 255),  // COLOR_BACKGROUND
    RGB(40, 86, 153),    // COLOR_ACTIVECAPTION: the accent
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(32, 48, 80),     // COLOR_MENU: the weather program's menu blue
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(255, 255, 255),  // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(40, 86, 153),    // COLOR_HIGHLIGHT: the accent
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),        // COLOR_3DDKSHADOW
    RGB(224, 224, 224),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(255, 255, 255),  // COLOR_STATIC
    RGB(0, 0, 0),        // COLOR_STATICTEXT
    RGB(40, 86, 153),    // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
};

struct Palette {
  std::mutex lock;
  bool loaded = false;
  unsigned generation = 0;
  std::array<COLORREF, kColorCount> colors = kDefaults;
};

Palette& ThePalette() {
  static Palette* palette = new Palette;
  return *palette;
}

std::array<COLORREF, kColorCount> ReadTheme() {
  std::array<COLORREF, kColorCount> colors = kDefaults;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kThemeKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return colors;
  for (int i = 0; i < kColorCount; ++i) {
    std::u16string name;
    for (char c : std::to_string(i)) name.push_back(static_cast<char16_t>(c));
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof value)
      colors[static_cast<size_t>(i)] = value & 0x00FFFFFF;
  }
  RegCloseKey(key);
  return colors;
}

int ColorIndex(int index) { return index & ~SYS_COLOR_INDEX_FLAG; }

}  // namespace

DWORD GetSysColor(int index) {
  int i = ColorIndex(index);
  if (i < 0 || i >= kColorCount) return 0;
  Palette& p = ThePalette();
  std::lock_guard<std::mutex> guard(p.lock);
  unsigned generation = qor::device::RootGeneration();
  if (!p.loaded || p.generation != generation) {
    p.colors = ReadTheme();
    p.loaded = true;
    p.generation = generation;
  }
  return p.colors[static_cast<size_t>(i)];
}

HBRUSH GetSysColorBrush(int index) {
  int i = ColorIndex(index);
  if (i < 0 || i >= kColorCount) return nullptr;
  static std::array<HBRUSH, kColorCount>* brushes = [] {
    auto* all = new std::array<HBRUSH, kColorCount>;
    for (int c = 0; c < kColorCount; ++c) {
      auto b = std::make_shared<qor::gdi::BrushObject>();
      b->systemColor = c;  // follows the theme of whichever device is current
      b->stock = true;     // DeleteObject leaves it, as for the device's system brushes
      (*all)[static_cast<size_t>(c)] = static_cast<HBRUSH>(qor::gdi::InsertObject(b));
    }
    return all;
  }();
  return (*brushes)[static_cast<size_t>(i)];
}
