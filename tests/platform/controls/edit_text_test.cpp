// The edit control's text model and line breaking, apart from any window.
#include "edit_buffer.h"
#include "edit_lines.h"

#include <gtest/gtest.h>

namespace qor::controls {
namespace {

// Every character 10 pixels wide.
std::vector<int> Fixed(std::u16string_view text) {
  // Gives the right edge of each character rather than its width: for "abc" it returns {10, 20,
  // 30}.
  std::vector<int> widths(text.size());
  for (size_t i = 0; i < text.size(); ++i) widths[i] = static_cast<int>(i + 1) * 10;
  return widths;
}

TEST(EditBuffer, SelectFollowsTheDevicesRulesForNegativeAndLargeValues) {
  struct Case {
    long start, end;
    size_t anchor, caret;
  };
  // Each case selects in "London" (6 units): an end of -1 means the text's end, and values past 6
  // stop at 6.
  const Case cases[] = {
      {0, -1, 0, 6},   // all
      {2, 4, 2, 4},    // a range
      {4, 2, 4, 2},    // backwards: the caret at the end given second
      {3, 99, 3, 6},   // past the end: the end
      {99, 99, 6, 6},
  };
  for (const Case& c : cases) {
    EditBuffer b;
    b.SetText(u"London");
    b.Select(c.start, c.end);
    EXPECT_EQ(b.Anchor(), c.anchor) << c.start << "," << c.end;
    EXPECT_EQ(b.Caret(), c.caret) << c.start << "," << c.end;
  }
  EditBuffer b;
  b.SetText(u"London");
  b.Select(1, 4);
  // A negative start clears the selection made by 1..4 and leaves the caret at 4.
  b.Select(-1, 0);
  EXPECT_FALSE(b.HasSelection()) << "a negative start drops the selection";
  EXPECT_EQ(b.Caret(), 4u) << "and keeps the caret";
}

TEST(EditBuffer, TypingReplacesTheSelectionWithinTheLimit) {
  EditBuffer b;
  b.SetLimit(8);
  b.SetText(u"Paris");
  b.Select(1, 3);
  // The limit is 8; "ar" (1..3) of "Paris" becomes "XYZW", giving 7 units with the caret after the
  // insert, at 5.
  ASSERT_TRUE(b.ReplaceSelection(u"XYZW", true));
  EXPECT_EQ(b.Text(), u"PXYZWis");
  EXPECT_EQ(b.Caret(), 5u);
  // One unit of room is left, so only "1" of "123" goes in.
  ASSERT_TRUE(b.ReplaceSelection(u"123", true)) << "cut to what fits";
  EXPECT_EQ(b.Text(), u"PXYZW1is");
  EXPECT_FALSE(b.ReplaceSelection(u"9", true)) << "full";
  EXPECT_EQ(b.Text(), u"PXYZW1is");
  b.Select(0, 2);
  // Replacing the two selected units frees room for two, so "ab" fits although the text is full.
  ASSERT_TRUE(b.ReplaceSelection(u"ab", true)) << "a selection's room counts";
  EXPECT_EQ(b.Text(), u"abYZW1is");
  b.SetText(u"longer than eight");
  EXPECT_EQ(b.Text(), u"longer than eight") << "the whole text is not cut";
}

TEST(EditBuffer, BackspaceAndDeleteTakeALineBreakAsOneCharacter) {
  EditBuffer b;
  b.SetText(u"ab\r\ncd");
  // Caret 4 is just after the CR LF; one backspace removes both units and leaves the caret at 2.
  b.MoveCaret(4, false);
  ASSERT_TRUE(b.DeleteBackward());
  EXPECT_EQ(b.Text(), u"abcd");
  EXPECT_EQ(b.Caret(), 2u);
  b.SetText(u"ab\r\ncd");
  b.MoveCaret(2, false);
  ASSERT_TRUE(b.DeleteForward());
  EXPECT_EQ(b.Text(), u"abcd");
  // At the start nothing lies behind, and at 4, the end of "abcd", nothing lies ahead.
  b.MoveCaret(0, false);
  EXPECT_FALSE(b.DeleteBackward());
  b.MoveCaret(4, false);
  EXPECT_FALSE(b.DeleteForward());
  b.MoveCaret(1, false);
  // Extends the selection from 1 to 3, so "bc" is removed.
  b.MoveCaret(3, true);
  ASSERT_TRUE(b.DeleteBackward()) << "a selection goes whole";
  EXPECT_EQ(b.Text(), u"ad");
  EditBuffer crlf;
  crlf.SetLimit(3);
  crlf.SetText(u"ab");
  crlf.MoveCaret(2, false);
  // With 2 of 3 units used, a CR LF pair does not fit and nothing of it is inserted.
  EXPECT_FALSE(crlf.ReplaceSelection(u"\r\n", true)) << "never half a line break";
  EXPECT_EQ(crlf.Text(), u"ab");
}

TEST(EditLines, MultiLineTextBreaksAtLineEndsAndWrapsAtBlanks) {
  const std::u16string text = u"one two three\r\nfour\nx\r\n";
  // Width 0 breaks only at line ends; a lone LF breaks like CR LF, and the final break leaves an
  // empty fourth line.
  auto lines = BreakLines(text, true, 0, &Fixed);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(text.substr(lines[0].start, lines[0].end - lines[0].start), u"one two three");
  EXPECT_EQ(text.substr(lines[1].start, lines[1].end - lines[1].start), u"four");
  EXPECT_EQ(text.substr(lines[2].start, lines[2].end - lines[2].start), u"x");
  EXPECT_EQ(lines[3].start, text.size()) << "an empty last line after the final break";

  // 75 pixels hold seven 10-pixel characters, so "one two three" wraps at the blank after "two".
  lines = BreakLines(text, true, 75, &Fixed);  // seven characters a line
  std::vector<std::u16string> shown;
  for (const EditLine& l : lines) shown.push_back(text.substr(l.start, l.end - l.start));
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"one two", u"three", u"four", u"x", u""}));
  EXPECT_EQ(LineOf(lines, lines[1].start), 1u) << "the start of a wrapped line is on it";

  const std::u16string word = u"abcdefghij";
  // At three characters a line, "abcdefghij" becomes abc, def, ghi and j.
  lines = BreakLines(word, true, 35, &Fixed);
  ASSERT_EQ(lines.size(), 4u) << "a word wider than the line is cut";
  EXPECT_EQ(lines[0].end, 3u);

  lines = BreakLines(text, false, 75, &Fixed);
  ASSERT_EQ(lines.size(), 1u) << "a single-line edit keeps one line";
}

TEST(EditLines, PointsMapToTheNearestCaretPosition) {
  const std::u16string text = u"abcdef";
  const EditLine line{0, 6};
  // Each x goes to the nearest edge: 4 is nearer 0 than 10, 6 nearer 10, 34 nearer 30; points
  // outside the line clamp to 0 or 6.
  EXPECT_EQ(IndexAtX(text, line, -5, &Fixed), 0u);
  EXPECT_EQ(IndexAtX(text, line, 4, &Fixed), 0u);
  EXPECT_EQ(IndexAtX(text, line, 6, &Fixed), 1u);
  EXPECT_EQ(IndexAtX(text, line, 34, &Fixed), 3u);
  EXPECT_EQ(IndexAtX(text, line, 500, &Fixed), 6u);
  // The x of index 3 is the right edge of the third character, 30.
  EXPECT_EQ(XOfIndex(text, line, 3, &Fixed), 30);
  EXPECT_EQ(XOfIndex(text, line, 0, &Fixed), 0);
}

}  // namespace
}  // namespace qor::controls
