// System metrics and colours of the device. Sizes are those of a 96-dpi screen scaled to the
// device's dots per inch, as the device's own shell does.
#include "gdi_objects.h"

#include <win/system_info.h>

#include <array>

namespace {

int Scaled(int value, int dpi) { return (value * dpi + 48) / 96; }

constexpr int kColorCount = COLOR_GRADIENTINACTIVECAPTION + 1;

constexpr std::array<COLORREF, kColorCount> kColors = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(255, 255, 255),  // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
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
    RGB(0, 0, 128),      // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
};

int ColorIndex(int index) { return index & ~SYS_COLOR_INDEX_FLAG; }

}  // namespace

int GetSystemMetrics(int index) {
  auto s = qor::device_settings::Current();
  switch (index) {
    case SM_CXSCREEN: return s.screenWidth;
    case SM_CYSCREEN: return s.screenHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return Scaled(13, s.dpiX);
    case SM_CYCAPTION:
    case SM_CYMENU: return Scaled(26, s.dpiY);
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return Scaled(3, s.dpiX);
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON: return Scaled(32, s.dpiX);
    case SM_CXSMICON:
    case SM_CYSMICON: return Scaled(16, s.dpiX);
    default: return 0;
  }
}

DWORD GetSysColor(int index) {
  int i = ColorIndex(index);
  if (i < 0 || i >= kColorCount) return 0;
  return kColors[static_cast<size_t>(i)];
}

HBRUSH GetSysColorBrush(int index) {
  int i = ColorIndex(index);
  if (i < 0 || i >= kColorCount) return nullptr;
  static std::array<HBRUSH, kColorCount>* brushes = [] {
    auto* all = new std::array<HBRUSH, kColorCount>;
    for (int c = 0; c < kColorCount; ++c) {
      auto b = std::make_shared<qor::gdi::BrushObject>();
      b->color = kColors[static_cast<size_t>(c)];
      b->stock = true;  // DeleteObject leaves it, as for the device's system brushes
      (*all)[static_cast<size_t>(c)] = static_cast<HBRUSH>(qor::gdi::InsertObject(b));
    }
    return all;
  }();
  return (*brushes)[static_cast<size_t>(i)];
}
