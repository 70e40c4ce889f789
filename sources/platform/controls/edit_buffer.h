// The text of an edit control with its selection: an anchor, where a selection began, and the
// caret, its moving end. Knows nothing of windows, fonts or styles beyond the character rules
// it is given, so typing, deleting and selecting are plain operations on a string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qor::controls {

class EditBuffer {
 public:
  static constexpr size_t kDefaultLimit = 30000;

  const std::u16string& Text() const { return text_; }
  size_t Anchor() const { return anchor_; }
  size_t Caret() const { return caret_; }
  size_t SelectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
  size_t SelectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
  bool HasSelection() const { return anchor_ != caret_; }
  size_t Limit() const { return limit_; }
  void SetLimit(size_t limit) { limit_ = limit; }

  // The whole text, as WM_SETTEXT gives it: not cut to the limit; the caret goes to the start.
  void SetText(std::u16string_view text);
  // EM_SETSEL: a negative start drops the selection and keeps the caret; a negative end (or
  // one past the text) means the end of the text. The caret goes to `end`.
  void Select(long start, long end);
  // Moves the caret; with `extend` the anchor stays, so the selection grows or shrinks.
  void MoveCaret(size_t to, bool extend);
  // Puts `insert` in place of the selection, cut so the text stays within the limit when
  // `limited`. False when nothing changed (empty selection and nothing that fits).
  bool ReplaceSelection(std::u16string_view insert, bool limited);
  // Backspace and Delete: the selection when there is one, else the character (a line break
  // counts as one) before or after the caret.
  bool DeleteBackward();
  bool DeleteForward();

  // Neighbouring caret positions: a "\r\n" pair is stepped over as one.
  size_t Previous(size_t index) const;
  size_t Next(size_t index) const;

 private:
  std::u16string text_;
  size_t anchor_ = 0;
  size_t caret_ = 0;
  size_t limit_ = kDefaultLimit;
};

}  // namespace qor::controls
