// How an edit control's text falls into lines: a single-line edit is one line; a multi-line
// edit breaks at "\r\n" (or a lone "\n") and, without ES_AUTOHSCROLL, wraps words at the width.
// Widths come from a function giving each prefix's extent, so this needs no device context.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace qor::controls {

struct EditLine {
  size_t start = 0;
  size_t end = 0;  // the line break itself is left out
};

// The extent of text[0..i] for each i, in pixels (as GetTextExtentExPoint's dx array).
using PrefixExtents = std::function<std::vector<int>(std::u16string_view)>;

// `wrapWidth` <= 0: no wrapping. Always at least one line.
std::vector<EditLine> BreakLines(std::u16string_view text, bool multiline, int wrapWidth, const PrefixExtents& extents);

// The line holding a caret position (a position at a wrap belongs to the line it starts).
size_t LineOf(const std::vector<EditLine>& lines, size_t index);

// The caret position in `line` nearest to `x` pixels from the line's start.
size_t IndexAtX(std::u16string_view text, const EditLine& line, int x, const PrefixExtents& extents);

// Pixels from the line's start to a caret position in it.
int XOfIndex(std::u16string_view text, const EditLine& line, size_t index, const PrefixExtents& extents);

}  // namespace qor::controls
