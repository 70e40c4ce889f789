// The edit control's geometry and drawing: where the text lies, how it scrolls to keep the caret
// in view, and the flat look (border, background, selection band, caret) in the theme colours.
#include "edit_state.h"
#include "control_look.h"

#include <algorithm>
#include <climits>

namespace qor::controls {
namespace {

bool Multiline(HWND hwnd) { return StyleOf(hwnd) & ES_MULTILINE; }

// Never negative, even when the margins exceed a narrow client area.
int TextWidth(HWND hwnd) {
  RECT r = EditTextRect(hwnd);
  return std::max<int>(0, r.right - r.left);
}

}  // namespace

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

// A memory context compatible with the screen holds the font for measuring; the line height is at
// least 1, so callers can divide by it.
TextMeasure::TextMeasure(HFONT font) : dc_(CreateCompatibleDC(nullptr)) {
  if (font) SelectObject(dc_, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc_, &tm);
  lineHeight_ = std::max<int>(1, tm.tmHeight);
}

TextMeasure::~TextMeasure() { DeleteDC(dc_); }

// One entry per UTF-16 unit, each the extent of the prefix ending at it, measured with no width
// limit so every entry is filled; empty text gives an empty vector.
std::vector<int> TextMeasure::operator()(std::u16string_view text) const {
  std::vector<int> widths(text.size());
  SIZE size{};
  if (!text.empty())
    GetTextExtentExPointW(dc_, text.data(), static_cast<int>(text.size()), INT_MAX, nullptr, widths.data(), &size);
  return widths;
}

RECT EditTextRect(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  // Two scaled pixels of margin inside, plus one more where WS_BORDER draws a frame; the rectangle
  // is then kept from inverting.
  const int inset = ((StyleOf(hwnd) & WS_BORDER) ? ScaledPixels(1) : 0) + ScaledPixels(2);
  InflateRect(&r, -inset, -inset);
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

void RelayoutEdit(HWND hwnd, EditState& s) {
  const DWORD style = StyleOf(hwnd);
  TextMeasure measure(s.font);
  // Only a multi-line edit without ES_AUTOHSCROLL wraps; its width is raised to at least 1 because
  // BreakLines treats 0 as no wrapping.
  const bool wrap = (style & ES_MULTILINE) && !(style & ES_AUTOHSCROLL);
  s.lines = BreakLines(s.buffer.Text(), style & ES_MULTILINE, wrap ? std::max(1, TextWidth(hwnd)) : 0, measure.Extents());
  // The new lines may be fewer; BreakLines always gives at least one, so size() - 1 is valid.
  if (s.topLine >= s.lines.size()) s.topLine = s.lines.size() - 1;
}

bool EditTextFits(HWND hwnd, const EditState& s) {
  const DWORD style = StyleOf(hwnd);
  TextMeasure measure(s.font);
  const RECT r = EditTextRect(hwnd);
  // A multi-line edit that can't scroll vertically fits only while its lines fit in the whole rows
  // of the rectangle.
  if ((style & ES_MULTILINE) && !(style & ES_AUTOVSCROLL)) {
    const int shown = std::max(1, static_cast<int>(r.bottom - r.top) / measure.LineHeight());
    if (static_cast<int>(s.lines.size()) > shown) return false;
  }
  if (style & ES_AUTOHSCROLL) return true;
  if (style & ES_MULTILINE) return true;  // it wraps instead
  const std::u16string& text = s.buffer.Text();
  // A single-line edit has one line covering the whole text, so this is its full width, which must
  // be strictly narrower than the rectangle.
  const int width = XOfIndex(text, s.lines[0], text.size(), measure.Extents());
  return width < r.right - r.left;
}

void ScrollToCaret(HWND hwnd, EditState& s) {
  const RECT r = EditTextRect(hwnd);
  const int width = r.right - r.left;
  TextMeasure measure(s.font);
  const std::u16string& text = s.buffer.Text();
  const size_t line = LineOf(s.lines, s.buffer.Caret());
  const int x = XOfIndex(text, s.lines[line], s.buffer.Caret(), measure.Extents());
  // A caret beyond either edge is brought a quarter of the width inside. Example: width 100 and x
  // 250 give scrollX 176, leaving the caret 74 pixels in.
  if (x < s.scrollX) s.scrollX = std::max(0, x - width / 4);
  else if (x >= s.scrollX + width) s.scrollX = x - width + 1 + width / 4;
  // No blank space kept on the right once the text got shorter.
  int widest = 0;
  for (const EditLine& l : s.lines) widest = std::max(widest, XOfIndex(text, l, l.end, measure.Extents()));
  s.scrollX = std::min(s.scrollX, std::max(0, widest - width + 1));
  if (Multiline(hwnd)) {
    // The view moves the least it can: the caret's line becomes the first or the last whole row
    // shown.
    const size_t shown = std::max<size_t>(1, static_cast<size_t>((r.bottom - r.top) / measure.LineHeight()));
    if (line < s.topLine) s.topLine = line;
    else if (line >= s.topLine + shown) s.topLine = line - shown + 1;
  }
}

void ShowSelectionStart(HWND hwnd, EditState& s) {
  if (Multiline(hwnd) || !s.buffer.HasSelection()) return;
  const RECT r = EditTextRect(hwnd);
  TextMeasure measure(s.font);
  const std::u16string& text = s.buffer.Text();
  const int from = XOfIndex(text, s.lines[0], s.buffer.SelectionStart(), measure.Extents());
  const int to = XOfIndex(text, s.lines[0], s.buffer.SelectionEnd(), measure.Extents());
  // A selection as wide as the field or wider scrolls so its start sits at the left edge; its far
  // end, where the caret is, then lies out of view.
  if (to - from < r.right - r.left) return;  // the whole selection is in view
  s.scrollX = std::max(0, from);
  InvalidateRect(hwnd, nullptr, FALSE);
}

POINT EditPosOfIndex(HWND hwnd, const EditState& s, size_t index) {
  const RECT r = EditTextRect(hwnd);
  TextMeasure measure(s.font);
  const std::u16string& text = s.buffer.Text();
  index = std::min(index, text.size());
  const size_t line = LineOf(s.lines, index);
  const int x = r.left - s.scrollX + XOfIndex(text, s.lines[line], index, measure.Extents());
  const int y = r.top + (static_cast<int>(line) - static_cast<int>(s.topLine)) * measure.LineHeight();
  return POINT{x, y};
}

size_t EditIndexAt(HWND hwnd, const EditState& s, POINT client) {
  const RECT r = EditTextRect(hwnd);
  TextMeasure measure(s.font);
  size_t line = 0;
  if (Multiline(hwnd)) {
    // A point above the rectangle counts as the row before topLine, and one below as a row past
    // those shown; the clamp keeps the result on an existing line.
    const long row = client.y < r.top ? -1 : (client.y - r.top) / measure.LineHeight();
    const long at = static_cast<long>(s.topLine) + row;
    line = static_cast<size_t>(std::clamp<long>(at, 0, static_cast<long>(s.lines.size()) - 1));
  }
  return IndexAtX(s.buffer.Text(), s.lines[line], client.x - r.left + s.scrollX, measure.Extents());
}

size_t EditIndexOnLine(HWND hwnd, EditState& s, long lineDelta) {
  (void)hwnd;
  TextMeasure measure(s.font);
  const std::u16string& text = s.buffer.Text();
  const size_t line = LineOf(s.lines, s.buffer.Caret());
  // goalX is measured only when negative, so repeated Up or Down presses keep the first column
  // even through shorter lines; the clamped target makes a move past the first or last line land
  // on it at that column.
  if (s.goalX < 0) s.goalX = XOfIndex(text, s.lines[line], s.buffer.Caret(), measure.Extents());
  const long target = std::clamp<long>(static_cast<long>(line) + lineDelta, 0, static_cast<long>(s.lines.size()) - 1);
  return IndexAtX(text, s.lines[static_cast<size_t>(target)], s.goalX, measure.Extents());
}

void RestartCaret(HWND hwnd, EditState& s) {
  if (!s.focused) return;
  s.caretShown = true;
  const UINT blink = GetCaretBlinkTime();
  // Setting the same timer id again restarts its count; with blinking off (INFINITE) no timer is
  // set and the caret simply stays shown.
  if (blink != INFINITE) SetTimer(hwnd, kCaretTimer, blink, nullptr);
  InvalidateRect(hwnd, nullptr, FALSE);
}

void PaintEdit(HWND hwnd, EditState& s) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  const DWORD style = StyleOf(hwnd);
  const bool enabled = IsWindowEnabled(hwnd);
  const bool readOnly = style & ES_READONLY;
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(enabled && !readOnly ? COLOR_WINDOW : COLOR_BTNFACE));
  if (style & WS_BORDER) DrawFlatFrame(dc, client, s.focused, enabled);

  const RECT area = EditTextRect(hwnd);
  HGDIOBJ oldFont = s.font ? SelectObject(dc, s.font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  TextMeasure measure(s.font);
  const int lineHeight = measure.LineHeight();
  const std::u16string& text = s.buffer.Text();
  const bool showSelection = s.buffer.HasSelection() && (s.focused || (style & ES_NOHIDESEL));
  const size_t selStart = s.buffer.SelectionStart(), selEnd = s.buffer.SelectionEnd();
  const COLORREF normal = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  const COLORREF selected = GetSysColor(COLOR_HIGHLIGHTTEXT);
  HBRUSH band = GetSysColorBrush(COLOR_HIGHLIGHT);

  for (size_t i = s.topLine; i < s.lines.size(); ++i) {
    const int y = area.top + static_cast<int>(i - s.topLine) * lineHeight;
    // Lines are drawn from topLine until one would start below the text rectangle; a partly shown
    // last line is clipped.
    if (y >= area.bottom) break;
    const EditLine& line = s.lines[i];
    auto xOf = [&](size_t index) { return area.left - s.scrollX + XOfIndex(text, line, index, measure.Extents()); };
    // Three runs: before, inside and after the selection.
    const size_t cuts[] = {line.start, showSelection ? std::clamp(selStart, line.start, line.end) : line.end,
                           showSelection ? std::clamp(selEnd, line.start, line.end) : line.end, line.end};
    // Selection ends are clamped to the line, so a line the selection misses gets an empty run 1,
    // and a hidden selection makes run 0 the whole line; empty runs are skipped.
    for (int run = 0; run < 3; ++run) {
      if (cuts[run + 1] <= cuts[run]) continue;
      const int left = xOf(cuts[run]);
      if (run == 1) {
        RECT r{std::max<LONG>(left, area.left), y, std::min<LONG>(xOf(cuts[2]), area.right), std::min<LONG>(y + lineHeight, area.bottom)};
        FillRect(dc, &r, band);
      }
      SetTextColor(dc, run == 1 ? selected : normal);
      // ETO_CLIPPED against the text rectangle keeps scrolled text out of the margins and the
      // border.
      ExtTextOutW(dc, left, y, ETO_CLIPPED, &area, text.data() + cuts[run], static_cast<UINT>(cuts[run + 1] - cuts[run]), nullptr);
    }
  }

  if (s.focused && s.caretShown) {
    const size_t caret = s.buffer.Caret();
    const size_t line = LineOf(s.lines, caret);
    const int x = area.left - s.scrollX + XOfIndex(text, s.lines[line], caret, measure.Extents());
    const int y = area.top + (static_cast<int>(line) - static_cast<int>(s.topLine)) * lineHeight;
    // The caret is a bar one scaled pixel wide and a line high, drawn only where it meets the text
    // rectangle.
    RECT bar{x, y, x + ScaledPixels(1), y + lineHeight};
    RECT shown;
    if (IntersectRect(&shown, &bar, &area)) FillRect(dc, &shown, GetSysColorBrush(COLOR_WINDOWTEXT));
  }
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(hwnd, &paint);
}

}  // namespace qor::controls
