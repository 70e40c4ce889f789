#include "control_look.h"

#include <algorithm>
#include <string>

namespace qor::controls {

int ScaledPixels(int px96) {
  // Controls ask for this while they paint: the device caps read the screen's dpi without
  // copying the rest of the settings.
  const int dpi = GetDeviceCaps(nullptr, LOGPIXELSX);
  return (px96 * dpi + 48) / 96;
}

namespace {

// Solid brushes of the colours this thread filled with last: controls fill many rectangles in
// a few colours, and making and deleting a brush for each costs more than the fill of a small
// one. Per thread, so no lock is taken; the oldest gives way when all are taken.
class SolidBrushes {
 public:
  ~SolidBrushes() {
    for (const Entry& e : entries_)
      if (e.brush) DeleteObject(e.brush);
  }
  HBRUSH Of(COLORREF color) {
    for (const Entry& e : entries_)
      if (e.brush && e.color == color) return e.brush;
    Entry& e = entries_[next_];
    next_ = (next_ + 1) % kKept;
    if (e.brush) DeleteObject(e.brush);
    e = Entry{color, CreateSolidBrush(color)};
    return e.brush;
  }

 private:
  struct Entry {
    COLORREF color = 0;
    HBRUSH brush = nullptr;
  };
  static constexpr size_t kKept = 8;
  Entry entries_[kKept];
  size_t next_ = 0;
};

}  // namespace

void FillColor(HDC hdc, const RECT& rect, COLORREF color) {
  thread_local SolidBrushes brushes;
  FillRect(hdc, &rect, brushes.Of(color));
}

void DrawOutline(HDC hdc, const RECT& rect, int thickness, COLORREF color) {
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0 || thickness <= 0) return;
  int t = std::min({thickness, (width + 1) / 2, (height + 1) / 2});
  FillColor(hdc, RECT{rect.left, rect.top, rect.right, rect.top + t}, color);
  FillColor(hdc, RECT{rect.left, rect.bottom - t, rect.right, rect.bottom}, color);
  FillColor(hdc, RECT{rect.left, rect.top + t, rect.left + t, rect.bottom - t}, color);
  FillColor(hdc, RECT{rect.right - t, rect.top + t, rect.right, rect.bottom - t}, color);
}

void DrawFlatFrame(HDC hdc, const RECT& rect, bool focused, bool enabled) {
  if (!enabled) {
    DrawOutline(hdc, rect, 1, GetSysColor(COLOR_GRAYTEXT));
  } else if (focused) {
    DrawOutline(hdc, rect, ScaledPixels(1), GetSysColor(COLOR_HIGHLIGHT));
  } else {
    DrawOutline(hdc, rect, 1, GetSysColor(COLOR_WINDOWFRAME));
  }
}

void FillControlBackground(HDC hdc, const RECT& rect, bool enabled) {
  FillRect(hdc, &rect, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
}

HFONT ControlFont(HWND hwnd) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
  return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

namespace {

std::u16string WindowText(HWND hwnd) {
  int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  int got = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

}  // namespace

RECT MeasureControlText(HDC hdc, HWND hwnd, const RECT& rect, UINT dtFlags) {
  std::u16string text = WindowText(hwnd);
  if (text.empty()) return RECT{rect.left, rect.top, rect.left, rect.top};
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(hwnd));
  RECT r = rect;
  DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &r, dtFlags | DT_CALCRECT);
  SelectObject(hdc, oldFont);
  int width = r.right - r.left, height = r.bottom - r.top;
  if (dtFlags & DT_CENTER) r.left = rect.left + (rect.right - rect.left - width) / 2;
  else if (dtFlags & DT_RIGHT) r.left = rect.right - width;
  if ((dtFlags & DT_SINGLELINE) && (dtFlags & DT_VCENTER)) r.top = rect.top + (rect.bottom - rect.top - height) / 2;
  else if ((dtFlags & DT_SINGLELINE) && (dtFlags & DT_BOTTOM)) r.top = rect.bottom - height;
  r.right = r.left + width;
  r.bottom = r.top + height;
  return r;
}

void DrawControlText(HDC hdc, HWND hwnd, const RECT& rect, UINT dtFlags, bool enabled) {
  std::u16string text = WindowText(hwnd);
  if (text.empty()) return;
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(hwnd));
  int oldMode = SetBkMode(hdc, TRANSPARENT);
  COLORREF oldColor = enabled ? GetTextColor(hdc) : SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  RECT r = rect;
  DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &r, dtFlags);
  SetTextColor(hdc, oldColor);
  SetBkMode(hdc, oldMode);
  SelectObject(hdc, oldFont);
}

void DrawArrow(HDC hdc, const RECT& rect, ArrowDirection direction, bool enabled) {
  DrawArrow(hdc, rect, direction, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

void DrawArrow(HDC hdc, const RECT& rect, ArrowDirection direction, COLORREF color) {
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  int side = std::min(width, height);
  if (side <= 2) return;
  // A triangle of `depth` rows, each one pixel shorter at both ends than the row before.
  int depth = std::max(1, side / 4);
  int cx = rect.left + width / 2, cy = rect.top + height / 2;
  HBRUSH brush = CreateSolidBrush(color);
  for (int row = 0; row < depth; ++row) {
    int half = depth - 1 - row;  // the row nearest the base is the widest
    RECT span{};
    switch (direction) {
      case ArrowDirection::Down: {
        int y = cy - depth / 2 + row;
        span = RECT{cx - half - 1, y, cx + half + 1, y + 1};
        break;
      }
      case ArrowDirection::Up: {
        int y = cy + (depth - 1) / 2 - row;
        span = RECT{cx - half - 1, y, cx + half + 1, y + 1};
        break;
      }
      case ArrowDirection::Right: {
        int x = cx - depth / 2 + row;
        span = RECT{x, cy - half - 1, x + 1, cy + half + 1};
        break;
      }
      case ArrowDirection::Left: {
        int x = cx + (depth - 1) / 2 - row;
        span = RECT{x, cy - half - 1, x + 1, cy + half + 1};
        break;
      }
    }
    FillRect(hdc, &span, brush);
  }
  DeleteObject(brush);
}

void DrawDropArrow(HDC hdc, const RECT& rect, bool enabled) { DrawArrow(hdc, rect, ArrowDirection::Down, enabled); }

void DrawCheckMark(HDC hdc, const RECT& rect) {
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  int side = std::min(width, height);
  if (side < 4) return;
  // A short stroke down to the right, then a long one up to the right, `thick` pixels high.
  int thick = std::max(2, side / 6);
  int left = rect.left + (width - side) / 2 + side / 8;
  int top = rect.top + (height - side) / 2;
  int span = side - side / 4;  // horizontal extent of the tick
  int shortRun = span / 3;
  int bottom = top + side - side / 4;  // lowest point (the tick's corner)
  COLORREF color = GetTextColor(hdc);
  for (int i = 0; i <= span; ++i) {
    int x = left + i;
    int y = i <= shortRun ? bottom - (shortRun - i) : bottom - (i - shortRun);
    FillColor(hdc, RECT{x, y - thick + 1, x + 1, y + 1}, color);
  }
}

HBRUSH AskParentForColors(HWND hwnd, HDC hdc, UINT message, int fallbackColor) {
  HWND parent = GetParent(hwnd);
  LRESULT answer = parent ? SendMessageW(parent, message, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)) : 0;
  return answer ? reinterpret_cast<HBRUSH>(answer) : GetSysColorBrush(fallbackColor);
}

}  // namespace qor::controls
