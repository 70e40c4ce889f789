// What an edit control keeps between messages, shared by its message handling
// (edit_control.cpp) and its drawing and geometry (edit_view.cpp).
#pragma once

#include "control_base.h"
#include "edit_buffer.h"
#include "edit_lines.h"

#include <vector>

namespace qor::controls {

struct EditState : ControlState {
  EditBuffer buffer;
  std::vector<EditLine> lines{EditLine{}};
  int scrollX = 0;     // pixels the text is moved to the left
  size_t topLine = 0;  // the first line shown (multi-line)
  bool focused = false;
  bool caretShown = false;
  bool dragging = false;
  bool modified = false;
  int goalX = -1;  // where Up and Down keep the caret across lines of different lengths
};

constexpr UINT_PTR kCaretTimer = 0x45434152;  // 'ECAR'

DWORD StyleOf(HWND hwnd);

// Text widths and height in the control's font, from a memory device context.
class TextMeasure {
 public:
  explicit TextMeasure(HFONT font);
  ~TextMeasure();
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;
  std::vector<int> operator()(std::u16string_view text) const;
  int LineHeight() const { return lineHeight_; }
  PrefixExtents Extents() const {
    return [this](std::u16string_view t) { return (*this)(t); };
  }

 private:
  HDC dc_;
  int lineHeight_ = 0;
};

// The client area less the border and the inner margins: where the text goes.
RECT EditTextRect(HWND hwnd);
// Lines again after the text, the font or the size changed.
void RelayoutEdit(HWND hwnd, EditState& s);
// Whether the text fits where a control without automatic scrolling must keep it.
bool EditTextFits(HWND hwnd, const EditState& s);
// Scrolls so the caret is inside the text rectangle.
void ScrollToCaret(HWND hwnd, EditState& s);
// Scrolls a single-line field so the selection's first character is shown when the selection is
// wider than the field (the caret at its far end would otherwise hide where it begins).
void ShowSelectionStart(HWND hwnd, EditState& s);
// Where the character at `index` (clamped to the text) is drawn, in client coordinates.
POINT EditPosOfIndex(HWND hwnd, const EditState& s, size_t index);
// The caret position under a point of the client area (outside the text: the nearest).
size_t EditIndexAt(HWND hwnd, const EditState& s, POINT client);
// The caret position one line above or below, keeping the goal column.
size_t EditIndexOnLine(HWND hwnd, EditState& s, long lineDelta);
void PaintEdit(HWND hwnd, EditState& s);
// Shows the caret now and starts its blinking again (after every move, as users expect).
void RestartCaret(HWND hwnd, EditState& s);

}  // namespace qor::controls
