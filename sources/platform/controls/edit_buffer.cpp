/*
 * Keeps the edit text and both selection ends within 0 to the text's size. SetText resets the
 * ends, and Select and MoveCaret clamp them. Every change to the text goes through
 * ReplaceSelection. DeleteBackward and DeleteForward reach it after widening an empty selection by
 * one step of Previous or Next.
 */
#include "edit_buffer.h"

#include <algorithm>

namespace qor::controls {

void EditBuffer::SetText(std::u16string_view text) {
  text_.assign(text);
  anchor_ = caret_ = 0;
}

void EditBuffer::Select(long start, long end) {
  const size_t length = text_.size();
  if (start < 0) {
    anchor_ = caret_;
    return;
  }
  // A negative end, or one past the text, becomes the length: Select(2, -1) on "hello" selects
  // from 2 to 5.
  auto clamp = [length](long v) { return v < 0 ? length : std::min(static_cast<size_t>(v), length); };
  anchor_ = clamp(start);
  caret_ = clamp(end);
}

void EditBuffer::MoveCaret(size_t to, bool extend) {
  caret_ = std::min(to, text_.size());
  if (!extend) anchor_ = caret_;
}

bool EditBuffer::ReplaceSelection(std::u16string_view insert, bool limited) {
  const size_t start = SelectionStart(), end = SelectionEnd();
  const size_t kept = text_.size() - (end - start);
  if (limited) {
    // Room is what the limit leaves beside the text outside the selection. With limit 10, 8
    // characters kept and "abc" inserted, room is 2 and only "ab" goes in.
    const size_t room = kept < limit_ ? limit_ - kept : 0;
    if (insert.size() > room) {
      insert = insert.substr(0, room);
      // Never keep half of a line break.
      if (!insert.empty() && insert.back() == u'\r') insert.remove_suffix(1);
    }
  }
  if (start == end && insert.empty()) return false;
  text_.replace(start, end - start, insert);
  anchor_ = caret_ = start + insert.size();
  return true;
}

bool EditBuffer::DeleteBackward() {
  if (!HasSelection()) {
    if (caret_ == 0) return false;
    // Widening the anchor by one step turns a plain Backspace into a one-character selection, so a
    // "\r\n" pair is removed whole.
    anchor_ = Previous(caret_);
  }
  return ReplaceSelection({}, false);
}

bool EditBuffer::DeleteForward() {
  if (!HasSelection()) {
    if (caret_ >= text_.size()) return false;
    anchor_ = Next(caret_);
  }
  return ReplaceSelection({}, false);
}

size_t EditBuffer::Previous(size_t index) const {
  if (index == 0) return 0;
  index = std::min(index, text_.size());
  if (index >= 2 && text_[index - 1] == u'\n' && text_[index - 2] == u'\r') return index - 2;
  return index - 1;
}

size_t EditBuffer::Next(size_t index) const {
  if (index >= text_.size()) return text_.size();
  if (text_[index] == u'\r' && index + 1 < text_.size() && text_[index + 1] == u'\n') return index + 2;
  return index + 1;
}

}  // namespace qor::controls
