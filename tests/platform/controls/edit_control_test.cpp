// The edit control driven by messages, as a dialog and the keyboard reach it: characters,
// the limit, the styles that refuse text, the notifications and the EM_ messages.
#include "noted_parent.h"

#include <string>

namespace {

// Every edit made here has the id 1160, and Count asks only about that id, so a test with several
// edits counts their notifications together; Notes().clear() resets the tally between checks.
class EditControl : public qor::test::NotedParentTest {
 protected:
  HWND Make(DWORD style, int width = 300, int height = 30, const WCHAR* text = u"") {
    return NotedParentTest::Make(WC_EDIT, style, 1160, width, height, text);
  }
  // Sends each UTF-16 unit as WM_CHAR with no key-down before it, so control characters such as
  // backspace and carriage return reach the edit as typed characters do.
  static void Type(HWND edit, const std::u16string& text) {
    for (char16_t c : text) SendMessageW(edit, WM_CHAR, c, 0);
  }
  // Reads at most 255 characters; a longer text would come back cut.
  static std::u16string Text(HWND hwnd) {
    WCHAR buffer[256] = {};
    GetWindowTextW(hwnd, buffer, 256);
    return buffer;
  }
  static int Count(int code) { return NotedParentTest::Count(1160, code); }
};

TEST_F(EditControl, TypedCharactersReplaceTheSelectionAndEachChangeNotifiesOnce) {
  HWND edit = Make(ES_AUTOHSCROLL, 300, 30, u"Berlin");
  EXPECT_EQ(Text(edit), u"Berlin");
  Notes().clear();
  // Selects 0..3 of "Berlin"; 'M' then replaces "Ber", giving "Mlin", and 'e' is inserted after
  // it, giving "Melin" and two EN_CHANGE.
  SendMessageW(edit, EM_SETSEL, 0, 3);
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(0, 3));
  EXPECT_EQ(Count(EN_CHANGE), 0) << "selecting changes no text";
  Type(edit, u"Me");
  EXPECT_EQ(Text(edit), u"Melin");
  EXPECT_EQ(Count(EN_CHANGE), 2);
  // Both values start at 9 so the check proves EM_GETSEL wrote through both pointers.
  DWORD start = 9, end = 9;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 2u);
  EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), TRUE);
  // From caret 2, two backspaces remove "Me": the third and fourth changes.
  Type(edit, u"\b\b");
  EXPECT_EQ(Text(edit), u"lin");
  Type(edit, u"\t\x1b\r");
  EXPECT_EQ(Text(edit), u"lin") << "Tab, Escape and Enter are no text in a single-line edit";
  EXPECT_EQ(Count(EN_CHANGE), 4);
  // An end of -1 selects to the end, so EM_REPLACESEL replaces the whole text.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"Oslo"));
  EXPECT_EQ(Text(edit), u"Oslo");
  EXPECT_EQ(Count(EN_CHANGE), 5);
  SetWindowTextW(edit, u"Rome");
  EXPECT_EQ(Count(EN_CHANGE), 6) << "a text set by the program notifies as on the device";
  // Setting the text clears the modified flag that typing set.
  EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), FALSE);
  EXPECT_EQ(SendMessageW(edit, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
}

TEST_F(EditControl, NumberReadOnlyAndLimitRefuseWhatTheyMust) {
  HWND digits = Make(ES_NUMBER | ES_AUTOHSCROLL);
  // Only 4, 5 and 6 are kept; the letter, the minus and the space are refused.
  Type(digits, u"4a5-6 ");
  EXPECT_EQ(Text(digits), u"456");

  HWND limited = Make(ES_AUTOHSCROLL);
  SendMessageW(limited, EM_LIMITTEXT, 3, 0);
  Notes().clear();
  // The fourth character finds the limit of 3 reached and is refused with one EN_MAXTEXT.
  Type(limited, u"abcd");
  EXPECT_EQ(Text(limited), u"abc");
  EXPECT_EQ(Count(EN_MAXTEXT), 1);
  SendMessageW(limited, EM_LIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessageW(limited, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE) << "0 lifts the limit";

  HWND readOnly = Make(ES_READONLY | ES_AUTOHSCROLL, 300, 30, u"fixed");
  Notes().clear();
  // Typing, Backspace and Delete in a read-only edit change nothing and notify nothing.
  Type(readOnly, u"x\b");
  SendMessageW(readOnly, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Text(readOnly), u"fixed");
  EXPECT_TRUE(Notes().empty());
  SendMessageW(readOnly, EM_SETREADONLY, FALSE, 0);
  EXPECT_EQ(GetWindowLongW(readOnly, GWL_STYLE) & ES_READONLY, 0);
  // The caret is still at 0 from creation, so the character goes in front.
  Type(readOnly, u"!");
  EXPECT_EQ(Text(readOnly), u"!fixed");
}

TEST_F(EditControl, WithoutAutomaticScrollingTextStopsAtTheControlsWidth) {
  // Without ES_AUTOHSCROLL a 60-pixel edit keeps only what fits its width; the count depends on
  // the font, so only bounds are checked.
  HWND narrow = Make(0, 60, 30);
  Type(narrow, u"wwwwwwwwwwwwwwwwwwwwwwww");
  const std::u16string kept = Text(narrow);
  EXPECT_GT(kept.size(), 0u);
  EXPECT_LT(kept.size(), 24u);

  HWND scrolling = Make(ES_AUTOHSCROLL, 60, 30);
  Type(scrolling, u"wwwwwwwwwwwwwwwwwwwwwwww");
  EXPECT_EQ(Text(scrolling).size(), 24u);
}

TEST_F(EditControl, MultiLineEditsKeepLinesAndAnswerTheLineMessages) {
  HWND edit = Make(ES_MULTILINE | ES_AUTOVSCROLL, 300, 100);
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 1);
  // Each typed carriage return is stored as a CR LF pair.
  Type(edit, u"first\rsecond line\rthird");
  EXPECT_EQ(Text(edit), u"first\r\nsecond line\r\nthird");
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 1, 0), 7);
  EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 7, 0), 11);
  EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, 20, 0), 2);
  EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 9, 0), -1);
  WCHAR line[16] = {};
  // EM_GETLINE takes the buffer's size from its first unit and writes no terminator, so exactly 11
  // units are compared.
  line[0] = 15;
  EXPECT_EQ(SendMessageW(edit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 11);
  EXPECT_EQ(std::u16string(line, 11), u"second line");
  // Six backspaces remove "third" and then the CR LF pair in one step.
  Type(edit, u"\b\b\b\b\b\b");
  EXPECT_EQ(Text(edit), u"first\r\nsecond line") << "the line break went as one character";
  EXPECT_EQ(SendMessageW(edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
}

TEST_F(EditControl, FocusNotifiesAndKeysMoveTheCaret) {
  HWND edit = Make(ES_AUTOHSCROLL, 300, 30, u"abc def");
  Notes().clear();
  SetFocus(edit);
  EXPECT_EQ(Count(EN_SETFOCUS), 1);
  SendMessageW(edit, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(7, 7));
  // End put the caret at 7; two Lefts bring it to 5, before 'f', so Delete removes 'e'.
  SendMessageW(edit, WM_KEYDOWN, VK_LEFT, 0);
  SendMessageW(edit, WM_KEYDOWN, VK_LEFT, 0);
  SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Text(edit), u"abc df");
  SendMessageW(edit, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(0, 0));
  SendMessageW(edit, EM_SETSEL, 1, 4);
  // With 1..4 selected, Right leaves the caret at 4 with nothing selected.
  SendMessageW(edit, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(4, 4)) << "a selection collapses to its right end";
  // Moving focus to the parent takes it from the edit.
  SetFocus(parent_);
  EXPECT_EQ(Count(EN_KILLFOCUS), 1);
}

}  // namespace
