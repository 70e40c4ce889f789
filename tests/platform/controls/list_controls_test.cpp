// The list box and the combo box driven by messages and keys in this process: what the user's
// choices notify and what the program's own changes do not, the drop-down's keys, and the
// combo box's field height.
#include "noted_parent.h"

#include <win/list_view.h>
#include <win/open_hook.h>

#include <string>

namespace {

// Every control made here is 200 wide; the height defaults to 120.
class ListControls : public qor::test::NotedParentTest {
 protected:
  HWND Make(const WCHAR* cls, DWORD style, int id, int height = 120) {
    return NotedParentTest::Make(cls, style, id, 200, height);
  }
  static void Fill(HWND control, UINT add, std::initializer_list<const WCHAR*> texts) {
    for (const WCHAR* t : texts) SendMessageW(control, add, 0, reinterpret_cast<LPARAM>(t));
  }
  // Drains the queue without waiting; when a dispatched message opens a drop-down, its loop runs
  // inside DispatchMessageW and takes the posted keys that follow.
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
};

TEST_F(ListControls, ListBoxKeepsSortedItemsAndTheSelectionAcrossChanges) {
  HWND list = Make(WC_LISTBOX, LBS_NOTIFY | LBS_SORT, 7);
  // LBS_SORT orders without regard to case, so "berlin" falls between "Athens" and "Oslo".
  Fill(list, LB_ADDSTRING, {u"Oslo", u"berlin", u"Rome", u"Athens"});
  WCHAR text[32] = {};
  std::vector<std::u16string> order;
  for (int i = 0; i < 4; ++i) {
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    order.push_back(text);
  }
  EXPECT_EQ(order, (std::vector<std::u16string>{u"Athens", u"berlin", u"Oslo", u"Rome"}));
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 2, 0), 2);
  SendMessageW(list, LB_SETITEMDATA, 2, 4242);
  // LB_INSERTSTRING puts "Zagreb" at 0 despite the sort, moving "Oslo", selected with data 4242,
  // from 2 to 3.
  SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"Zagreb"));
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 3) << "the selection follows its item";
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 3, 0), 4242);
  // A start of -1 searches from the top; the match ignores case and finds "Rome" at 4.
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"ROME")), 4);
  // The prefix search begins after index 4, the last, and wraps to "Zagreb" at 0.
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, 4, reinterpret_cast<LPARAM>(u"z")), 0) << "the search wraps";
  SendMessageW(list, LB_DELETESTRING, 3, 0);
  // Deleting the selected item leaves no selection.
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  // Index 9 is out of range.
  EXPECT_EQ(SendMessageW(list, LB_GETTEXTLEN, 9, 0), LB_ERR);
  EXPECT_TRUE(Notes().empty()) << "the program's own changes notify nothing";
}

TEST_F(ListControls, ListBoxKeysAndLettersChooseAndNotify) {
  // Only 60 high, so eight items do not all fit and End must scroll.
  HWND list = Make(WC_LISTBOX, LBS_NOTIFY, 7, 60);
  Fill(list, LB_ADDSTRING, {u"a1", u"b1", u"c1", u"c2", u"d1", u"e1", u"f1", u"g1"});
  // With nothing selected, Down selects the first item.
  SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
  SendMessageW(list, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 7);
  EXPECT_GT(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0) << "scrolled to show the last item";
  SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);  // already last: no change, no notice
  // From the last item, 'c' lands on "c1", the first item starting with c.
  SendMessageW(list, WM_CHAR, u'c', 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
  SendMessageW(list, WM_CHAR, u'c', 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 3) << "the same letter again goes on to the next";
  // Home selects the first item and scrolls it back into view.
  SendMessageW(list, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
  // One notice each for Down, End, the two letters and Home.
  EXPECT_EQ(Codes(7), (std::vector<int>{LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
  EXPECT_EQ(SendMessageW(list, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(ListControls, ComboBoxArrowKeysChooseWhileClosedAndTheProgramsSelectionIsSilent) {
  HWND combo = Make(WC_COMBOBOX, CBS_DROPDOWNLIST, 1019);
  Fill(combo, CB_ADDSTRING, {u"Celsius", u"Fahrenheit"});
  // The program's own selection of "Celsius" notifies nothing.
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  EXPECT_TRUE(Notes().empty());
  WCHAR text[32] = {};
  // Down on the closed list moves to the next item, which notifies.
  SendMessageW(combo, WM_KEYDOWN, VK_DOWN, 0);
  GetWindowTextW(combo, text, 32);
  EXPECT_EQ(std::u16string(text), u"Fahrenheit");
  SendMessageW(combo, WM_KEYDOWN, VK_DOWN, 0);  // the last already
  EXPECT_EQ(Codes(1019), (std::vector<int>{CBN_SELCHANGE}));
  // 'c' chooses "Celsius" again.
  SendMessageW(combo, WM_CHAR, u'c', 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageW(combo, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

// Letters typed within a moment make one text, spaces included: a name of two words is found by
// its second word's start, in a list box and in a closed drop list alike. A space that would
// begin a text chooses nothing.
TEST_F(ListControls, TypedTextWithASpaceFindsANameOfTwoWords) {
  struct Case {
    const char16_t* typed;
    const char16_t* lands;  // null: the selection stays on the first item
  };
  // Two spaces after "united" still land on a United name; a lone or leading space chooses
  // nothing, so " n" finds the first name with n.
  const Case cases[] = {
      {u"united s", u"United States"}, {u"new z", u"New Zealand"}, {u"UNITED K", u"United Kingdom"},
      {u"united  ", u"United Arab Emirates"}, {u" ", nullptr}, {u" n", u"New Caledonia"},
  };
  struct Control {
    const WCHAR* cls;
    DWORD style;
    UINT add, select, current;
  };
  const Control controls[] = {{WC_LISTBOX, LBS_NOTIFY, LB_ADDSTRING, LB_SETCURSEL, LB_GETCURSEL},
                              {WC_COMBOBOX, CBS_DROPDOWNLIST, CB_ADDSTRING, CB_SETCURSEL, CB_GETCURSEL}};
  const WCHAR* const names[] = {u"Andorra",        u"New Caledonia", u"New Zealand", u"Niger",
                                u"United Arab Emirates", u"United Kingdom", u"United States", u"Uruguay"};
  // Both controls get the same names and cases and must agree.
  for (const Control& c : controls) {
    for (const Case& typed : cases) {
      std::string what(c.cls == WC_LISTBOX ? "list box" : "drop list");
      // The typed text is ASCII, so narrowing each unit gives a readable trace label.
      for (const char16_t* ch = typed.typed; *ch; ++ch) what += static_cast<char>(*ch);
      SCOPED_TRACE(what);
      // A fresh control for each case, destroyed at its end, so each case starts from a new
      // control and the id 9 can be reused.
      HWND control = Make(c.cls, c.style, 9);
      for (const WCHAR* name : names) SendMessageW(control, c.add, 0, reinterpret_cast<LPARAM>(name));
      // Starts on the first item, Andorra, where a case with no landing expects to stay.
      SendMessageW(control, c.select, 0, 0);
      for (const char16_t* ch = typed.typed; *ch; ++ch) SendMessageW(control, WM_CHAR, *ch, 0);
      // Neither style sorts, so the index points into names as given.
      const LRESULT at = SendMessageW(control, c.current, 0, 0);
      ASSERT_GE(at, 0);
      EXPECT_EQ(std::u16string(names[at]), std::u16string(typed.lands ? typed.lands : names[0]));
      DestroyWindow(control);
    }
  }
}

TEST_F(ListControls, ComboDropDownOpensByKeyAndEndsWithTheChoiceOrEscape) {
  HWND combo = Make(WC_COMBOBOX, CBS_DROPDOWNLIST, 1020, 150);
  Fill(combo, CB_ADDSTRING, {u"knots", u"m/s", u"km/h", u"mph"});
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  SetFocus(combo);
  Notes().clear();
  // The keys wait in the queue; F4 opens the list, whose own loop then takes the rest.
  PostMessageW(combo, WM_KEYDOWN, VK_F4, 0);
  PostMessageW(combo, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(combo, WM_KEYDOWN, VK_DOWN, 0);
  // Down twice from 0 highlights 2, and Return confirms it.
  PostMessageW(combo, WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  // The choice is confirmed and the list closed before the change is reported.
  EXPECT_EQ(Codes(1020), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));

  Notes().clear();
  PostMessageW(combo, WM_KEYDOWN, VK_F4, 0);
  // Up moves the highlight to 1; Escape drops it.
  PostMessageW(combo, WM_KEYDOWN, VK_UP, 0);
  PostMessageW(combo, WM_KEYDOWN, VK_ESCAPE, 0);
  Pump();
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2) << "Escape keeps the choice made before";
  EXPECT_EQ(Codes(1020), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));

  Notes().clear();
  PostMessageW(combo, WM_KEYDOWN, VK_F4, 0);
  // WM_QUIT is queued behind F4: the list's loop ends on it, closing as after Escape, and the quit
  // is left for this loop, whose GetMessageW returns 0 with msg.wParam 3.
  PostQuitMessage(3);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  EXPECT_EQ(msg.wParam, 3u) << "WM_QUIT ends the list and reaches the program's own loop";
  EXPECT_EQ(Codes(1020), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(ListControls, TheOpenDropDownIsReportedToTheProcesssHookWhichCanDriveIt) {
  HWND combo = Make(WC_COMBOBOX, CBS_DROPDOWNLIST, 1021, 150);
  Fill(combo, CB_ADDSTRING, {u"mBar (hPa)", u"mmHg", u"in."});
  SetFocus(combo);
  std::vector<qor::ui::Opened> seen;
  // Runs while the list is open and posts End and Return, which the list's loop takes: End chooses
  // the last entry, 2.
  qor::ui::SetOpenedHook([&](const qor::ui::Opened& opened) {
    seen.push_back(opened);
    EXPECT_TRUE(IsWindowVisible(opened.window)) << "shown before the hook hears of it";
    PostMessageW(combo, WM_KEYDOWN, VK_END, 0);
    PostMessageW(combo, WM_KEYDOWN, VK_RETURN, 0);
  });
  PostMessageW(combo, WM_SYSKEYDOWN, VK_DOWN, 0);  // Alt+Down
  Pump();
  // Removed before the checks so no later drop-down calls this lambda, which holds references to
  // these locals.
  qor::ui::SetOpenedHook(nullptr);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, qor::ui::OpenedKind::DropDown);
  EXPECT_EQ(seen[0].owner, combo);
  EXPECT_FALSE(IsWindow(seen[0].window)) << "the list is gone once it closed";
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
}

TEST_F(ListControls, ComboBoxKeepsTheFieldHeightAndTheRestForItsList) {
  HWND combo = Make(WC_COMBOBOX, CBS_DROPDOWNLIST, 1003, 240);
  // A wParam of -1 asks for the field's height rather than an item's.
  const LRESULT field = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  RECT r{};
  GetWindowRect(combo, &r);
  // The control is only as high as the field; the 240 given at creation becomes the height of the
  // dropped rectangle.
  EXPECT_EQ(r.bottom - r.top, field);
  RECT dropped{};
  SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 240);
  // Moving to a height of 160 likewise keeps the field height and gives the list 160.
  MoveWindow(combo, 10, 10, 180, 160, TRUE);
  GetWindowRect(combo, &r);
  EXPECT_EQ(r.bottom - r.top, field);
  SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 160);
  SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 30);
  GetWindowRect(combo, &r);
  EXPECT_EQ(r.bottom - r.top, 30) << "a new field height resizes the control";
}

TEST_F(ListControls, AComboBoxsScrollBarStyleIsForItsListNotItsField) {
  // WS_VSCROLL is taken off the combo box itself: its client area spans the full window width.
  HWND combo = Make(WC_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL, 1004, 240);
  RECT window{}, client{};
  GetWindowRect(combo, &window);
  GetClientRect(combo, &client);
  EXPECT_EQ(client.right, window.right - window.left) << "no bar beside the field";
  EXPECT_EQ(GetWindowLongW(combo, GWL_STYLE) & WS_VSCROLL, 0);
}

TEST_F(ListControls, DropDownComboBoxHasAnEditFieldForItsText) {
  HWND combo = Make(WC_COMBOBOX, CBS_DROPDOWN, 102);
  // A CBS_DROPDOWN combo box has an Edit child with id 1001.
  HWND edit = GetWindow(combo, GW_CHILD);
  ASSERT_TRUE(edit);
  EXPECT_EQ(GetWindowLongW(edit, GWL_ID), 1001);
  WCHAR cls[16] = {};
  GetClassNameW(edit, cls, 16);
  EXPECT_EQ(std::u16string(cls), u"Edit");
  Fill(combo, CB_ADDSTRING, {u"report", u"summary"});
  // CB_SETCURSEL copies the chosen text into the field and selects it.
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  WCHAR text[32] = {};
  GetWindowTextW(combo, text, 32);
  EXPECT_EQ(std::u16string(text), u"summary");
  EXPECT_TRUE(Codes(102).empty()) << "the program's choice is not an edit by the user";
  SendMessageW(edit, WM_CHAR, u'2', 0);
  GetWindowTextW(combo, text, 32);
  EXPECT_EQ(std::u16string(text), u"2") << "the whole text was selected, so typing replaced it";
  // CBN_EDITUPDATE comes before CBN_EDITCHANGE.
  EXPECT_EQ(Codes(102), (std::vector<int>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
  // Up in the edit field chooses the previous entry, 1 to 0, and puts its text in the field.
  SendMessageW(edit, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  GetWindowTextW(combo, text, 32);
  EXPECT_EQ(std::u16string(text), u"report");
}

// Home, End, Page Up and Page Down choose the first or last entry; in a combo box with an edit
// field Home and End move the field's caret instead and leave the choice alone.
TEST_F(ListControls, HomeEndAndPageKeysChooseTheEndsExceptHomeAndEndInTheEditField) {
  struct Case {
    DWORD style;
    UINT key;
    int chosen;  // from the middle entry
  };
  const Case cases[] = {
      {CBS_DROPDOWNLIST, VK_HOME, 0}, {CBS_DROPDOWNLIST, VK_END, 2},  {CBS_DROPDOWNLIST, VK_PRIOR, 0},
      {CBS_DROPDOWNLIST, VK_NEXT, 2}, {CBS_DROPDOWN, VK_HOME, 1},     {CBS_DROPDOWN, VK_END, 1},
      {CBS_DROPDOWN, VK_PRIOR, 0},    {CBS_DROPDOWN, VK_NEXT, 2},
  };
  // Ids 201 to 208, one per case.
  int id = 200;
  for (const Case& c : cases) {
    HWND combo = Make(WC_COMBOBOX, c.style, ++id);
    Fill(combo, CB_ADDSTRING, {u"alpha", u"beta", u"gamma"});
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    HWND edit = GetWindow(combo, GW_CHILD);
    // Only CBS_DROPDOWN has the edit child.
    ASSERT_EQ(edit != nullptr, c.style == CBS_DROPDOWN);
    // Keys go to the edit when there is one, as focus would send them.
    SendMessageW(edit ? edit : combo, WM_KEYDOWN, c.key, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), c.chosen) << c.style << " key " << c.key;
    WCHAR text[32] = {};
    GetWindowTextW(combo, text, 32);
    const char16_t* names[] = {u"alpha", u"beta", u"gamma"};
    // The field's text follows the choice in both styles.
    EXPECT_EQ(std::u16string(text), names[c.chosen]) << c.style << " key " << c.key;
    DestroyWindow(combo);
  }
}

// A column that is not there is neither deleted nor sized.
TEST_F(ListControls, AListViewRefusesToDeleteOrSizeAColumnItDoesNotHave) {
  // A report view with one column, inserted at index 0.
  HWND list = Make(WC_LISTVIEW, LVS_REPORT, 300);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 80;
  column.pszText = const_cast<LPWSTR>(u"Name");
  ASSERT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)), 0);
  // Index 1 does not exist, so deleting and sizing it fail and column 0 keeps its 80.
  EXPECT_FALSE(SendMessageW(list, LVM_DELETECOLUMN, 1, 0));
  EXPECT_FALSE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(40, 0)));
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 80);
  // Deleting column 0 leaves none, so a second delete fails.
  EXPECT_TRUE(SendMessageW(list, LVM_DELETECOLUMN, 0, 0));
  EXPECT_FALSE(SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) << "the only column went already";
}

}  // namespace
