/*
 * Renders the task bar strip into an offscreen RGB565 bitmap with GDI and hands its bits out as a
 * PixelSource. The constructor makes the bitmap, a memory DC with that bitmap selected, and two
 * bold fonts at the given vertical DPI, and measures the smaller font's line height once. Show
 * redraws only when the content differs from what was last drawn, so a caller can pass content
 * every frame and treat a true result as damage. Draw paints the gradient, start icon, Done
 * button, clock and title, using SetTitle to choose a font size or a two-line break, and may
 * shrink the clock so a title fits on one line.
 */
#include "task_bar.h"

#include "rgb565_dib.h"

#include <win/locale.h>

#include <algorithm>

namespace qor::screen {
namespace {

constexpr COLORREF kTop = RGB(52, 56, 68), kBottom = RGB(8, 8, 12), kText = RGB(255, 255, 255),
                   kButton = RGB(70, 110, 170);

// Integer interpolation from a at step 0 to b at step == steps. The max covers a one-pixel bar,
// where height_ - 1 is 0. Example: a 52, b 8, step 3, steps 9 gives 52 + (-132 / 9) = 52 - 14 =
// 38.
int Mix(int a, int b, int step, int steps) { return a + (b - a) * step / std::max(steps, 1); }

HFONT BoldFont(int points, int dpiY) {
  LOGFONTW font{};
  // Points to pixels, rounded by adding half of 72; the negative height asks for character height
  // rather than cell height. Example: 8 points at 96 dpi gives -((768 + 36) / 72) = -11.
  font.lfHeight = -((points * dpiY + 36) / 72);
  font.lfWeight = FW_BOLD;
  font.lfQuality = ANTIALIASED_QUALITY;
  return CreateFontIndirectW(&font);
}

}  // namespace

// Only the hour and minute are formatted; the fixed date just makes the SYSTEMTIME complete.
std::u16string ClockText(WORD hour, WORD minute) {
  SYSTEMTIME time{};
  time.wYear = 2000;
  time.wMonth = 1;
  time.wDay = 1;
  time.wHour = hour;
  time.wMinute = minute;
  WCHAR text[64] = {};
  // GetTimeFormatW returns 0 on failure, which selects the hand-built fallback below.
  if (GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, text, 64) > 0) return text;
  // No format for the locale: the 24-hour clock.
  std::u16string fallback;
  // -1 stands for the colon. Hour 8, minute 3 gives parts 0, 8, -1, 0, 3, so "08:03".
  for (int part : {hour / 10 % 10, hour % 10, -1, minute / 10 % 6, minute % 10})
    fallback += part < 0 ? u':' : static_cast<char16_t>(u'0' + part);
  return fallback;
}

// Both sizes are at least 1, so the bitmap and the gradient always have a row.
TaskBar::TaskBar(int width, int height, int dpiY) : width_(std::max(width, 1)), height_(std::max(height, 1)) {
  bitmap_ = CreateRgb565Dib(width_, height_, &bits_);
  dc_ = CreateCompatibleDC(nullptr);
  // The DC's original bitmap is kept so the destructor can select it back.
  if (dc_ && bitmap_) oldBitmap_ = SelectObject(dc_, bitmap_);
  font_ = BoldFont(8, dpiY);
  smallFont_ = BoldFont(7, dpiY);
  if (dc_ && smallFont_) {
    HGDIOBJ old = SelectObject(dc_, smallFont_);
    TEXTMETRICW metrics{};
    // smallLineHeight_ stays 0 when the small font or its metrics are unavailable.
    if (GetTextMetricsW(dc_, &metrics)) smallLineHeight_ = metrics.tmHeight;
    SelectObject(dc_, old);
  }
}

TaskBar::~TaskBar() {
  if (dc_) {
    // The bitmap is deselected before it is deleted below, because GDI does not delete an object
    // that is still selected into a DC.
    if (oldBitmap_) SelectObject(dc_, oldBitmap_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
  if (font_) DeleteObject(font_);
  if (smallFont_) DeleteObject(smallFont_);
}

bool TaskBar::Show(const TaskBarContent& content) {
  // drawn_ forces the first call to draw even when content equals the default-constructed shown_.
  if (drawn_ && content == shown_) return false;
  Draw(content);
  shown_ = content;
  drawn_ = true;
  return true;
}

PixelSource TaskBar::Pixels() const {
  // Returns an empty source when the DIB could not be created.
  if (!bits_) return {};
  return PixelSource{static_cast<const uint8_t*>(bits_), Rgb565Stride(width_), width_, height_};
}

void TaskBar::Draw(const TaskBarContent& content) {
  if (!dc_ || !bitmap_) return;
  // A dark band, lighter at the top.
  for (int y = 0; y < height_; ++y) {
    // One brush per row, blending from kTop at row 0 to kBottom at row height_ - 1.
    HBRUSH band = CreateSolidBrush(RGB(Mix(GetRValue(kTop), GetRValue(kBottom), y, height_ - 1),
                                       Mix(GetGValue(kTop), GetGValue(kBottom), y, height_ - 1),
                                       Mix(GetBValue(kTop), GetBValue(kBottom), y, height_ - 1)));
    RECT row{0, y, width_, y + 1};
    FillRect(dc_, &row, band);
    DeleteObject(band);
  }
  const int margin = height_ / 5;
  int textLeft = margin;
  if (content.startIcon) {
    // A three-by-three grid of small squares.
    const int cell = std::max(2, height_ / 9), gap = std::max(1, cell / 2);
    // Example: a height of 36 gives a cell of 4, a gap of 2, a size of 16 and a top of 10, which
    // centres the grid.
    const int size = 3 * cell + 2 * gap, top = (height_ - size) / 2;
    HBRUSH white = CreateSolidBrush(kText);
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column) {
        RECT square{margin + column * (cell + gap), top + row * (cell + gap), 0, 0};
        square.right = square.left + cell;
        square.bottom = square.top + cell;
        FillRect(dc_, &square, white);
      }
    DeleteObject(white);
    textLeft = margin + size + margin;
  }
  HGDIOBJ oldFont = font_ ? SelectObject(dc_, font_) : nullptr;
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, kText);
  int right = width_;
  if (content.done != DoneKind::None) {
    // The Done button: its word in a lighter box at the right end, where the pen presses it.
    const RECT button = DoneButtonRect(width_, height_);
    RECT face{button.left + margin / 2, margin / 2, button.right - margin / 2, height_ - margin / 2};
    HBRUSH fill = CreateSolidBrush(kButton);
    FillRect(dc_, &face, fill);
    DeleteObject(fill);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, kText);
    HGDIOBJ before = font_ ? SelectObject(dc_, font_) : nullptr;
    const char16_t* word = content.done == DoneKind::Cancel ? u"X" : u"ok";
    DrawTextW(dc_, word, -1, &face, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    if (before) SelectObject(dc_, before);
    // The clock and title are then laid out only to the left of the button.
    right = button.left;
  }
  // The clock in the bar's font, or a step smaller where that leaves a title that would
  // otherwise take two lines room for one ("Choose Nearby City" at 320 x 320).
  HFONT clockFont = font_;
  // The title's room is what remains between textLeft and the clock, with a margin on each side of
  // the clock.
  titleRoom_ = RECT{textLeft, 0, right - margin - TextWidth(font_, content.clock) - margin, height_};
  title_ = SetTitle(content.title, titleRoom_.right - titleRoom_.left);
  // A title that would need two lines gets a retry with the clock in the small font, which leaves
  // the title a wider room.
  if (title_.lines.size() > 1 && smallFont_) {
    const int smallClock = TextWidth(smallFont_, content.clock);
    const RECT wider{textLeft, 0, right - margin - smallClock - margin, height_};
    const TitleSetting oneLine = SetTitle(content.title, wider.right - wider.left);
    const HFONT oneLineFont = oneLine.smaller ? smallFont_ : font_;
    // SetTitle also returns a single line for a title it will cut, so the width check accepts only
    // a line that fits without an ellipsis.
    if (oneLine.lines.size() == 1 && TextWidth(oneLineFont, oneLine.lines[0]) <= wider.right - wider.left) {
      clockFont = smallFont_;
      titleRoom_ = wider;
      title_ = oneLine;
    }
  }
  SelectObject(dc_, clockFont);
  RECT clockRect{0, 0, right - margin, height_};
  DrawTextW(dc_, content.clock.c_str(), static_cast<int>(content.clock.size()), &clockRect,
            DT_SINGLELINE | DT_RIGHT | DT_VCENTER | DT_NOPREFIX);
  constexpr UINT kLine = DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  if (title_.lines.size() == 1) {
    SelectObject(dc_, TitleFont());
    RECT line = titleRoom_;
    DrawTextW(dc_, title_.lines[0].c_str(), static_cast<int>(title_.lines[0].size()), &line, kLine);
  } else if (title_.lines.size() == 2) {
    SelectObject(dc_, smallFont_);
    // The two lines are centred vertically. Example: a height of 30 and a line height of 12 give
    // rows 3 to 15 and 15 to 27.
    const int top = (height_ - 2 * smallLineHeight_) / 2;
    for (int i = 0; i < 2; ++i) {
      RECT line{titleRoom_.left, top + i * smallLineHeight_, titleRoom_.right, top + (i + 1) * smallLineHeight_};
      DrawTextW(dc_, title_.lines[i].c_str(), static_cast<int>(title_.lines[i].size()), &line, kLine);
    }
  }
  // Puts back the font the DC had before Draw.
  if (oldFont) SelectObject(dc_, oldFont);
}

// Measures by selecting the font into dc_ for the call only; gives 0 when measuring fails.
int TaskBar::TextWidth(HFONT font, const std::u16string& text) {
  HGDIOBJ old = SelectObject(dc_, font);
  SIZE size{};
  GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc_, old);
  return size.cx;
}

TitleSetting TaskBar::SetTitle(const std::u16string& title, int room) {
  // An empty title is one empty line in the regular font.
  if (title.empty() || TextWidth(font_, title) <= room) return TitleSetting{false, {title}};
  if (smallFont_ && TextWidth(smallFont_, title) <= room) return TitleSetting{true, {title}};
  // Two lines of the smaller step, where the strip is tall enough: the first as many words as
  // it holds, the second the rest (cut at its end when even that is too long).
  if (smallFont_ && 2 * smallLineHeight_ <= height_) {
    size_t breakAt = std::u16string::npos;
    // Keeps the last space whose prefix still fits. It stops at the first prefix that does not
    // fit, since longer prefixes are only wider.
    for (size_t space = title.find(u' '); space != std::u16string::npos; space = title.find(u' ', space + 1)) {
      if (TextWidth(smallFont_, title.substr(0, space)) > room) break;
      breakAt = space;
    }
    // The breaking space is dropped. The second line may exceed the room and is then drawn with an
    // end ellipsis.
    if (breakAt != std::u16string::npos) return TitleSetting{true, {title.substr(0, breakAt), title.substr(breakAt + 1)}};
  }
  return TitleSetting{false, {title}};  // one word too long for a line: cut in the task bar's font
}

}  // namespace qor::screen
