// How a popup menu level looks and its window: a framed list in the menu colours, the
// highlighted item in the highlight colours, grey items in the grey text colour, a tick or a
// dot before checked items, an arrow after items that open a submenu, and thin separators. The
// frame is the menu text's colour laid over the ground at 160 of 255, as the weather program's
// own menus draw theirs, so that both kinds of menu look alike.
#include "control_look.h"
#include "popup_menu.h"

#include <win/painting.h>

#include <algorithm>
#include <mutex>

namespace qor::controls::popup {
namespace {

constexpr const WCHAR* kClassName = u"#32768";  // Win32's name for popup menu windows

// `over` laid on `under` with `alpha` of 255.
COLORREF Blend(COLORREF over, COLORREF under, int alpha) {
  const auto mix = [alpha](int a, int b) { return (a * alpha + b * (255 - alpha) + 127) / 255; };
  return RGB(mix(GetRValue(over), GetRValue(under)), mix(GetGValue(over), GetGValue(under)),
             mix(GetBValue(over), GetBValue(under)));
}

// A filled round dot centred in `rect` (radio items), drawn as one span per row.
void DrawDot(HDC hdc, const RECT& rect, COLORREF color) {
  int side = std::min(rect.right - rect.left, rect.bottom - rect.top);
  int radius = std::max(2, side / 5);
  int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
  for (int dy = -radius; dy <= radius; ++dy) {
    int half = 0;
    while ((half + 1) * (half + 1) + dy * dy <= radius * radius) ++half;
    FillColor(hdc, RECT{cx - half, cy + dy, cx + half + 1, cy + dy + 1}, color);
  }
}

void PaintItem(HDC hdc, const MenuLevel& level, size_t index) {
  const MenuItemView& item = level.items[index];
  const RECT& r = level.itemRects[index];
  if (item.IsSeparator()) {
    int y = (r.top + r.bottom) / 2;
    int inset = ScaledPixels(4);
    FillColor(hdc, RECT{r.left + inset, y, r.right - inset, y + std::max(1, ScaledPixels(1) / 2)},
              GetSysColor(COLOR_GRAYTEXT));
    return;
  }
  const bool highlighted = static_cast<int>(index) == level.selected && item.IsSelectable();
  if (highlighted) FillColor(hdc, r, GetSysColor(COLOR_HIGHLIGHT));
  SetTextColor(hdc, GetSysColor(item.IsGrey() ? COLOR_GRAYTEXT : highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));

  const int checkColumn = ScaledPixels(20), arrowColumn = ScaledPixels(16);
  if (item.IsChecked()) {
    int side = std::min<int>(checkColumn, r.bottom - r.top) - ScaledPixels(6);
    RECT mark{r.left + (checkColumn - side) / 2, (r.top + r.bottom - side) / 2, 0, 0};
    mark.right = mark.left + side;
    mark.bottom = mark.top + side;
    if (item.IsRadio())
      DrawDot(hdc, mark, GetTextColor(hdc));
    else
      DrawCheckMark(hdc, mark);
  }
  RECT text{r.left + checkColumn, r.top, r.right - arrowColumn, r.bottom};
  size_t tab = item.text.find(u'\t');
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
  std::u16string label = item.text.substr(0, tab);
  DrawTextW(hdc, label.c_str(), static_cast<int>(label.size()), &text, format | DT_LEFT);
  if (tab != std::u16string::npos) {
    std::u16string shortcut = item.text.substr(tab + 1);
    DrawTextW(hdc, shortcut.c_str(), static_cast<int>(shortcut.size()), &text, format | DT_RIGHT);
  }
  if (item.subMenu) {
    RECT arrow{r.right - arrowColumn, r.top, r.right, r.bottom};
    DrawArrow(hdc, arrow, ArrowDirection::Right, GetTextColor(hdc));
  }
}

LRESULT CALLBACK LevelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* level = reinterpret_cast<MenuLevel*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (level) PaintLevel(hdc, *level);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CANCELMODE: CancelTracking(); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void RegisterLevelClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &LevelProc;
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);
  });
}

}  // namespace

void PaintLevel(HDC hdc, const MenuLevel& level) {
  RECT all{0, 0, level.size.cx, level.size.cy};
  FillColor(hdc, all, GetSysColor(COLOR_MENU));
  HGDIOBJ oldFont = SelectObject(hdc, level.font);
  int oldMode = SetBkMode(hdc, TRANSPARENT);
  for (size_t i = 0; i < level.items.size() && i < level.itemRects.size(); ++i) PaintItem(hdc, level, i);
  SetBkMode(hdc, oldMode);
  SelectObject(hdc, oldFont);
  DrawOutline(hdc, all, ScaledPixels(1), Blend(GetSysColor(COLOR_MENUTEXT), GetSysColor(COLOR_MENU), 160));
}

HWND CreateLevelWindow(MenuLevel* level, HWND owner, const RECT& rect) {
  RegisterLevelClass();
  HWND hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kClassName, u"", WS_POPUP, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, owner, nullptr, nullptr, nullptr);
  if (hwnd) SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(level));
  return hwnd;
}

}  // namespace qor::controls::popup
