// A text label on the same row as an entry field (an edit or a combo box to its right) is moved
// down so that its text stands on the field's text's baseline. Templates place both at the same
// top, but a field draws its text inside a frame and margins while a label draws from its top,
// which left every label a few pixels above its field's text.
#include "label_alignment.h"

#include <win/controls.h>
#include <win/gdi.h>
#include <win/window_rects.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qor::dialogs {
namespace {

std::u16string ClassOf(HWND window) {
  WCHAR name[32] = {};
  GetClassNameW(window, name, 32);
  std::u16string text(name);
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return text;
}

bool IsTextLabel(HWND window) {
  if (ClassOf(window) != u"STATIC") return false;
  const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  if (style & SS_CENTERIMAGE) return false;  // centred on its own height already
  switch (style & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_LEFTNOWORDWRAP: return GetWindowTextLengthW(window) > 0;
    default: return false;
  }
}

struct FontLine {
  int height = 0;
  int ascent = 0;
};

FontLine LineOf(HWND window) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return FontLine{tm.tmHeight, tm.tmAscent};
}

// The baseline of the text a field shows, in its client coordinates; -1 for other windows.
int FieldBaseline(HWND field) {
  const std::u16string kind = ClassOf(field);
  if (kind == u"EDIT") {
    RECT text{};
    SendMessageW(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    return text.top + LineOf(field).ascent;
  }
  if (kind == u"COMBOBOX") {
    // The chosen item's row is centred in the selection field.
    const int fieldHeight = static_cast<int>(SendMessageW(field, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    const FontLine line = LineOf(field);
    return (fieldHeight - line.height) / 2 + line.ascent;
  }
  return -1;
}

RECT RectInParent(HWND window, HWND parent) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

void AlignLabelsWithFields(HWND dialog) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
  for (HWND label : children) {
    if (!IsTextLabel(label)) continue;
    const RECT at = RectInParent(label, dialog);
    const int height = at.bottom - at.top;
    // The nearest field to the right whose top lies within the label's upper half.
    HWND field = nullptr;
    RECT fieldAt{};
    for (HWND other : children) {
      if (other == label || !(GetWindowLongW(other, GWL_STYLE) & WS_VISIBLE)) continue;
      const RECT r = RectInParent(other, dialog);
      if (r.left < at.left + (at.right - at.left) / 2 || r.top < at.top - height / 2 || r.top > at.top + height / 2) continue;
      if (FieldBaseline(other) < 0) continue;
      if (!field || r.left < fieldAt.left) {
        field = other;
        fieldAt = r;
      }
    }
    if (!field) continue;
    const FontLine line = LineOf(label);
    const int shift = fieldAt.top + FieldBaseline(field) - (at.top + line.ascent);
    if (shift <= 0 || shift >= line.height) continue;
    // Moved down, and tall enough for its line there.
    MoveWindow(label, at.left, at.top + shift, at.right - at.left, std::max(height, line.height), FALSE);
  }
}

}  // namespace qor::dialogs
