/*
 * Splits an edit control's text into lines as index ranges, and maps between caret positions and
 * pixel offsets on a line. BreakLines yields the sorted ranges that LineOf searches. IndexAtX and
 * XOfIndex each take one such range and measure its prefixes through the supplied extents
 * function, so every width comes from the caller.
 */
#include "edit_lines.h"

#include <algorithm>

namespace qor::controls {
namespace {

// Splits one hard line [start, end) at word boundaries so each piece fits `width`.
void Wrap(std::u16string_view text, size_t start, size_t end, int width, const PrefixExtents& extents,
          std::vector<EditLine>* out) {
  while (start < end) {
    std::vector<int> widths = extents(text.substr(start, end - start));
    size_t fit = 0;
    while (fit < widths.size() && widths[fit] <= width) ++fit;
    // Every prefix fits, so the rest is one line. Example with 10-pixel characters and width 30:
    // "ab cd" gives fit 3, the blank at 2 becomes the cut, and the pieces are "ab" and "cd".
    if (fit >= end - start) {
      out->push_back({start, end});
      return;
    }
    size_t cut = fit;
    while (cut > 0 && text[start + cut] != u' ') --cut;  // back to the last blank that fits
    size_t next = 0;
    if (cut == 0) {
      cut = std::max<size_t>(fit, 1);  // a word wider than the line is cut where it must
      next = start + cut;
    } else {
      next = start + cut + 1;  // the blank ends the line
      while (next < end && text[next] == u' ') ++next;
    }
    out->push_back({start, start + cut});
    start = next;
  }
}

}  // namespace

std::vector<EditLine> BreakLines(std::u16string_view text, bool multiline, int wrapWidth, const PrefixExtents& extents) {
  std::vector<EditLine> lines;
  if (!multiline) return {EditLine{0, text.size()}};
  size_t start = 0;
  for (;;) {
    size_t end = start;
    // A lone "\r" is not a break, so a '\r' at end here always begins "\r\n", and the step past
    // the break below skips two characters for it.
    while (end < text.size() && text[end] != u'\n' && !(text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n'))
      ++end;
    if (wrapWidth > 0 && end > start) Wrap(text, start, end, wrapWidth, extents, &lines);
    else lines.push_back({start, end});
    if (end >= text.size()) break;
    start = end + (text[end] == u'\r' ? 2 : 1);
    if (start >= text.size()) {
      lines.push_back({start, start});  // the empty line after a final break
      break;
    }
  }
  return lines;
}

size_t LineOf(const std::vector<EditLine>& lines, size_t index) {
  auto after = std::upper_bound(lines.begin(), lines.end(), index,
                                [](size_t i, const EditLine& line) { return i < line.start; });
  return after == lines.begin() ? 0 : static_cast<size_t>(after - lines.begin() - 1);
}

size_t IndexAtX(std::u16string_view text, const EditLine& line, int x, const PrefixExtents& extents) {
  if (x <= 0 || line.end <= line.start) return line.start;
  std::vector<int> widths = extents(text.substr(line.start, line.end - line.start));
  int before = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    // Compares x with the middle of character i. With prefix widths {10, 20}, x 4 gives the first
    // position, x 7 the second, and x of 15 or more falls through to line.end.
    if (x < (before + widths[i]) / 2) return line.start + i;  // nearer this character's left edge
    before = widths[i];
  }
  return line.end;
}

int XOfIndex(std::u16string_view text, const EditLine& line, size_t index, const PrefixExtents& extents) {
  index = std::clamp(index, line.start, line.end);
  if (index == line.start) return 0;
  std::vector<int> widths = extents(text.substr(line.start, index - line.start));
  return widths.empty() ? 0 : widths.back();
}

}  // namespace qor::controls
