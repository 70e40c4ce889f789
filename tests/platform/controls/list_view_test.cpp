// The list view: owner data asked for only the rows on the screen, selection by keys and pen,
// rows kept by the control, and the numbers other programs rely on.
#include "list_view_fixture.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace qor::test {
namespace {

// The first row in view, whole or not.
int Top(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)); }
// Whole rows that fit in the client area; a part-shown row below is not counted.
int Page(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0)); }
// Starting from -1 searches from the first row, so this gives the lowest selected row or -1 when
// none is.
int Selected(HWND list) { return ListView_GetNextItem(list, -1, LVNI_SELECTED); }
// Sent straight to the list with no key-up or character, so the effect is complete when the call
// returns.
void Key(HWND list, WPARAM key) { SendMessageW(list, WM_KEYDOWN, key, 0); }
// Down and up at the same point, sent directly, so a tap is finished, and notified to the parent,
// before Tap returns.
void Tap(HWND list, int x, int y) {
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}
// The middle of a row on the screen.
POINT RowPoint(HWND list, int row) {
  RECT r{};
  // LVM_GETITEMRECT reads the kind of rectangle from left; LVIR_BOUNDS asks for the whole row.
  r.left = LVIR_BOUNDS;
  SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  // x = 20 lies inside column 0, which MakeList makes 200 wide.
  return POINT{20, (r.top + r.bottom) / 2};
}

// Pins the numbers of messages, notifications, styles and class name, and the layout of
// notification records, to the values the device uses.
TEST(ListViewNumbers, MessagesNotificationsAndRecordsAreTheDevicesOwn) {
  EXPECT_EQ(LVM_SETITEMCOUNT, 0x102F);
  EXPECT_EQ(LVM_SETITEMSTATE, 0x102B);
  EXPECT_EQ(LVM_GETNEXTITEM, 0x100C);
  EXPECT_EQ(LVM_ENSUREVISIBLE, 0x1013);
  EXPECT_EQ(LVM_HITTEST, 0x1012);
  EXPECT_EQ(LVM_INSERTCOLUMNW, 0x1061);
  EXPECT_EQ(LVM_SETCOLUMNWIDTH, 0x101E);
  EXPECT_EQ(LVM_INSERTITEMW, 0x104D);
  EXPECT_EQ(LVM_GETITEMW, 0x104B);
  EXPECT_EQ(LVM_GETITEMTEXTW, 0x1073);
  EXPECT_EQ(LVM_DELETEALLITEMS, 0x1009);
  EXPECT_EQ(LVM_SETIMAGELIST, 0x1003);
  EXPECT_EQ(LVM_REDRAWITEMS, 0x1015);
  EXPECT_EQ(LVM_SETEXTENDEDLISTVIEWSTYLE, 0x1036);
  EXPECT_EQ(static_cast<int>(LVN_GETDISPINFOW), -177);
  EXPECT_EQ(static_cast<int>(LVN_KEYDOWN), -155);
  EXPECT_EQ(static_cast<int>(LVN_BEGINDRAG), -109);
  EXPECT_EQ(static_cast<int>(LVN_ITEMCHANGED), -101);
  EXPECT_EQ(static_cast<int>(NM_CLICK), -2);
  EXPECT_EQ(static_cast<int>(NM_DBLCLK), -3);
  EXPECT_EQ(LVS_OWNERDATA, 0x1000u);
  EXPECT_EQ(LVS_NOCOLUMNHEADER, 0x4000u);
  EXPECT_EQ(LVS_SHOWSELALWAYS, 0x0008u);
  EXPECT_EQ(LVS_SINGLESEL, 0x0004u);
  EXPECT_EQ(LVS_SHAREIMAGELISTS, 0x0040u);
  EXPECT_EQ(LVS_EX_FULLROWSELECT, 0x20u);
  EXPECT_EQ(std::u16string(WC_LISTVIEW), u"SysListView32");
  // The records follow the header directly, as the notified code reads them.
  EXPECT_EQ(offsetof(NMLVDISPINFOW, item), sizeof(NMHDR));
  EXPECT_EQ(offsetof(NMLVKEYDOWN, wVKey), sizeof(NMHDR));
  EXPECT_EQ(offsetof(NMLISTVIEW, iItem), sizeof(NMHDR));
  // NMHDR holds a window handle and an id before code, each pointer-sized.
  EXPECT_EQ(offsetof(NMHDR, code), 2 * sizeof(void*));
  // A held row's query and menu.
  EXPECT_EQ(static_cast<int>(NM_RECOGNIZEGESTURE), -50);
  // GN_CONTEXTMENU is the value a gesture query answers for a held row.
  EXPECT_EQ(GN_CONTEXTMENU, 1000);
  EXPECT_EQ(offsetof(NMRGINFO, ptAction), sizeof(NMHDR));
}

// A row that does not exist has no rectangle and no item: asked for one before the first or
// after the last, the list answers FALSE and leaves what it was given alone.
TEST_F(ListViewTest, RowsOutsideTheListAreRefused) {
  // Not owner data, so rows come only from LVM_INSERTITEMW.
  const HWND list = MakeList(0);
  for (const char16_t* name : {u"Oslo", u"Bergen", u"Tromso"}) {
    LVITEMW row{};
    row.mask = LVIF_TEXT;
    // Each is appended, so the three names land at rows 0, 1 and 2.
    row.iItem = 100;  // at the end
    row.pszText = const_cast<LPWSTR>(name);
    ASSERT_GE(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)), 0);
  }
  // -1 lies before the first row, 3 is just past the last and 1000 is far past it.
  for (const int row : {-1, 3, 1000}) {
    // The 7s show whether the list wrote to the rectangle despite refusing.
    RECT rect{7, 7, 7, 7};
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect)), FALSE) << row;
    EXPECT_EQ(rect.top, 7) << row;
    WCHAR text[16] = u"kept";
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_STATE | LVIF_PARAM;
    item.iItem = row;
    item.pszText = text;
    item.cchTextMax = 16;
    item.stateMask = LVIS_SELECTED;
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)), FALSE) << row;
    EXPECT_EQ(std::u16string(text), u"kept") << row;
    // Setting a missing row fails too, and adds no row, as the count below confirms.
    EXPECT_EQ(SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)), FALSE) << row;
  }
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
}

TEST_F(ListViewTest, OwnerDataIsAskedOnlyForTheRowsOnTheScreen) {
  // 100000 rows make any request for rows far off the screen show up in asked_.
  HWND list = MakeList(LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 100000);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  const int page = Page(list);
  ASSERT_GT(page, 3);
  // Bounds the page to a sane size for this small screen before the checks depend on it.
  ASSERT_LT(page, 40);
  ForgetHeard();
  Paint(list);
  ASSERT_FALSE(asked_.empty());
  // With a page of 10, rows 0 to 9 are whole and row 10 may show in part, so 10 is the most that
  // may be asked.
  EXPECT_LE(*std::max_element(asked_.begin(), asked_.end()), page) << "a part of one more row may show";
  EXPECT_EQ(*std::min_element(asked_.begin(), asked_.end()), 0);

  // Keys walk down a page at a time and to the end; every repaint asks only for what shows.
  SetFocus(list);
  // Down, two pages, End, Page Up and Home; each repaint is forced over the whole client so every
  // row in view is asked for again.
  for (WPARAM key : {WPARAM(VK_DOWN), WPARAM(VK_NEXT), WPARAM(VK_NEXT), WPARAM(VK_END), WPARAM(VK_PRIOR), WPARAM(VK_HOME)}) {
    Key(list, key);
    ForgetHeard();
    InvalidateRect(list, nullptr, TRUE);
    Paint(list);
    const int top = Top(list);
    ASSERT_FALSE(asked_.empty());
    EXPECT_GE(*std::min_element(asked_.begin(), asked_.end()), top);
    EXPECT_LE(*std::max_element(asked_.begin(), asked_.end()), top + page);
    // One column, so each row in view is asked for once: a page of whole rows plus one part-shown
    // row.
    EXPECT_LE(asked_.size(), static_cast<size_t>(page + 1));
    const int selected = Selected(list);
    EXPECT_GE(selected, top);
    EXPECT_LT(selected, top + page);
  }
  // Home ends the walk back at row 0.
  EXPECT_EQ(Selected(list), 0);

  Key(list, VK_END);
  EXPECT_EQ(Selected(list), 99999);
  // End scrolls until the last row is the last whole row: with a page of 10, rows 99990 to 99999
  // are in view.
  EXPECT_EQ(Top(list), 100000 - page);
  Key(list, VK_PRIOR);
  // Page Up moves the selection to the top of the view, page - 1 rows up: with a page of 10, from
  // 99999 to 99990.
  EXPECT_EQ(Selected(list), 99999 - (page - 1));
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);

  // Scroll requests move the view without touching the selection.
  SendMessageW(list, WM_VSCROLL, 6 /* SB_TOP */, 0);
  // SB_TOP takes the view to row 0 while the selection stays near the end.
  EXPECT_EQ(Top(list), 0);
  SendMessageW(list, WM_VSCROLL, 3 /* SB_PAGEDOWN */, 0);
  EXPECT_EQ(Top(list), page);
  SendMessageW(list, WM_VSCROLL, 1 /* SB_LINEDOWN */, 0);
  // SB_PAGEDOWN moves by one page and SB_LINEDOWN by one row, giving page + 1.
  EXPECT_EQ(Top(list), page + 1);
  EXPECT_EQ(Selected(list), 99999 - (page - 1));
}

TEST_F(ListViewTest, KeysAreToldToTheParentBeforeTheyMoveTheSelection) {
  HWND list = MakeList(LVS_OWNERDATA | LVS_SINGLESEL, 50);
  // Row 3 both selected and focused, so Down starts from it.
  ListView_SetItemState(list, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ForgetHeard();
  Key(list, VK_DOWN);
  ASSERT_GE(heard_.size(), 2u);
  // The key notification comes first, before any selection change is heard.
  EXPECT_EQ(heard_[0].code, LVN_KEYDOWN);
  EXPECT_EQ(heard_[0].key, VK_DOWN);
  EXPECT_EQ(Selected(list), 4);
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 4);

  ForgetHeard();
  Key(list, 'M');  // a letter is the parent's (a letter search)
  // Only the key is notified: the list neither searches nor changes the selection for a letter.
  EXPECT_EQ(Codes(), std::vector<UINT>{LVN_KEYDOWN});
  EXPECT_EQ(Selected(list), 4);
  ForgetHeard();
  Key(list, VK_RETURN);
  // Return is notified as a key and then as NM_RETURN.
  EXPECT_EQ(Codes(), (std::vector<UINT>{LVN_KEYDOWN, NM_RETURN}));
  EXPECT_EQ(heard_[0].key, VK_RETURN);
}

TEST_F(ListViewTest, PenSelectsTapsDoubleTapsAndDrags) {
  HWND list = MakeList(LVS_OWNERDATA | LVS_SINGLESEL, 30);
  // Row 2 of 30, which is on the screen at the top of the list.
  POINT p = RowPoint(list, 2);
  ForgetHeard();
  Tap(list, p.x, p.y);
  EXPECT_EQ(Selected(list), 2);
  EXPECT_EQ(GetFocus(), list);
  ASSERT_FALSE(heard_.empty());
  EXPECT_EQ(heard_.back().code, NM_CLICK);
  EXPECT_EQ(heard_.back().item, 2);

  // A second tap on the same row soon after is a double tap.
  ForgetHeard();
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  // Only the double tap is heard: row 2 is already selected, so nothing changes and no NM_CLICK
  // comes.
  EXPECT_EQ(Codes(), std::vector<UINT>{NM_DBLCLK});
  EXPECT_EQ(heard_[0].item, 2);

  // Moving the pen away from where it went down starts a drag instead of a tap.
  p = RowPoint(list, 5);
  ForgetHeard();
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  // Moved 40 and 30 pixels away with the pen still down.
  SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x + 40, p.y + 30));
  SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(p.x + 40, p.y + 30));
  std::vector<UINT> codes = Codes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), UINT(LVN_BEGINDRAG)), codes.end());
  EXPECT_EQ(std::find(codes.begin(), codes.end(), UINT(NM_CLICK)), codes.end());
  // The row under the pen is selected on the press, before the drag begins.
  EXPECT_EQ(Selected(list), 5);

  // Below the last row: nothing selected, and the parent hears a tap on no row.
  ListView_SetItemState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
  // Selects row 2 first so that the tap below has a selection to clear, then shrinks the list to
  // three rows, leaving y = 195 below the last.
  ListView_SetItemCount(list, 3);
  ForgetHeard();
  Tap(list, 20, 195);
  EXPECT_EQ(Selected(list), -1);
  EXPECT_EQ(heard_.back().code, NM_CLICK);
  // The tap's own record reports -1, which is the control's value here and not the Heard default.
  EXPECT_EQ(heard_.back().item, -1);
}

TEST_F(ListViewTest, SelectionStaysSingleAndIndexMinusOneMeansEveryRow) {
  HWND list = MakeList(LVS_OWNERDATA | LVS_SINGLESEL, 20);
  ListView_SetItemState(list, 3, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetItemState(list, 7, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(Selected(list), 7);
  // LVM_GETITEMSTATE returns only the bits asked for in lParam.
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 7, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);

  // The parent may refuse a change.
  refuseChanges_ = TRUE;
  // ParentProc answers LVN_ITEMCHANGING with TRUE, so the change is refused and the call reports
  // failure.
  EXPECT_FALSE(ListView_SetItemState(list, 9, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_EQ(Selected(list), 7);
  refuseChanges_ = FALSE;

  // Index -1 applies the change to every row; state 0 under this mask clears selection and focus.
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(Selected(list), -1);
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), -1);

  // A smaller count drops the states of the rows that went.
  ListView_SetItemState(list, 15, LVIS_SELECTED, LVIS_SELECTED);
  // Row 15 is past the new count of 10, so its selection goes with it.
  ListView_SetItemCount(list, 10);
  EXPECT_EQ(Selected(list), -1);
  EXPECT_EQ(ListView_GetItemCount(list), 10);
}

// Whatever way a second row is chosen on a single-selection list whose row 2 is selected, one row
// holds the selection afterwards: the new one, or the old one where the parent would not let it go.
TEST_F(ListViewTest, ASingleSelectionListNeverHoldsTwoSelectedRows) {
  struct Way {
    const char* what;
    std::function<void(HWND)> choose;
    int refuseLosing;  // the row the parent keeps selected, -1 for none
    int selected;      // the one row selected afterwards
  };
  // Makes a way that selects one row, or every row for -1, through LVM_SETITEMSTATE.
  const auto setState = [](int row) {
    return [row](HWND list) { ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED); };
  };
  // Each way runs on a new list of eight rows with row 2 selected and focused. Down from row 2
  // gives row 3. A row inserted selected at 0 pushes the old row 2 to 3 and takes the selection.
  // Selecting every row leaves row 2 alone. Where the parent keeps row 2, the new row stays
  // unselected.
  const Way ways[] = {
      {"its state set", setState(5), -1, 5},
      {"every row's state set", setState(-1), -1, 2},
      {"LVM_SETITEM with a state",
       [](HWND list) {
         LVITEMW item{};
         item.mask = LVIF_STATE;
         item.iItem = 5;
         item.state = item.stateMask = LVIS_SELECTED;
         SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
       },
       -1, 5},
      {"a row inserted selected",
       [](HWND list) {
         LVITEMW item{};
         item.mask = LVIF_TEXT | LVIF_STATE;
         item.iItem = 0;
         item.pszText = const_cast<LPWSTR>(u"new");
         item.state = item.stateMask = LVIS_SELECTED;
         SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
       },
       -1, 0},
      {"the Down key", [](HWND list) { Key(list, VK_DOWN); }, -1, 3},
      {"a tap on the row", [](HWND list) { const POINT p = RowPoint(list, 5); Tap(list, p.x, p.y); }, -1, 5},
      {"its state set, the parent keeping the old one", setState(5), 2, 2},
      {"the Down key, the parent keeping the old one", [](HWND list) { Key(list, VK_DOWN); }, 2, 2},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    // Kept rows, not owner data, so inserted rows and their states belong to the control.
    HWND list = MakeList(LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    for (int i = 0; i < 8; ++i) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.pszText = const_cast<LPWSTR>(u"row");
      ASSERT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), i);
    }
    ListView_SetItemState(list, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Set only around the chosen way, so the refusal touches nothing else.
    refuseLosing_ = way.refuseLosing;
    way.choose(list);
    refuseLosing_ = -1;
    std::vector<int> selected;
    for (int row = 0; row < ListView_GetItemCount(list); ++row)
      if (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED) selected.push_back(row);
    EXPECT_EQ(selected, std::vector<int>{way.selected});
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    DestroyWindow(list);
  }
}

TEST_F(ListViewTest, EnsureVisibleScrollsOnlyAsFarAsNeeded) {
  HWND list = MakeList(LVS_OWNERDATA, 1000);
  const int page = Page(list);
  ListView_EnsureVisible(list, 500, FALSE);
  // Row 500 below the view is brought in as the last whole row: with a page of 10, the top becomes
  // 491.
  EXPECT_EQ(Top(list), 500 - page + 1);
  ListView_EnsureVisible(list, 499, FALSE);
  // Row 499 is already in view, so nothing scrolls.
  EXPECT_EQ(Top(list), 500 - page + 1);
  ListView_EnsureVisible(list, 10, FALSE);
  // A row above the view becomes the top row.
  EXPECT_EQ(Top(list), 10);
  ListView_SetItemCount(list, 5);
  // With only five rows everything fits, so the view returns to row 0.
  EXPECT_EQ(Top(list), 0);
}

TEST_F(ListViewTest, HitTestFindsLabelsAndFullRowsOnlyWithTheStyle) {
  HWND list = MakeList(LVS_OWNERDATA | LVS_NOCOLUMNHEADER, 10);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = 30;
  // A second column 30 wide at index 1 covers x from 200 to 230, after the 200-wide first column.
  SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
  const POINT row3 = RowPoint(list, 3);
  LVHITTESTINFO info{};
  info.pt = row3;
  EXPECT_EQ(ListView_HitTest(list, &info), 3);
  EXPECT_EQ(info.flags, LVHT_ONITEMLABEL);
  // Without full-row selection, only the first column's label counts as a hit.
  info.pt = POINT{215, row3.y};  // in the second column
  EXPECT_EQ(ListView_HitTest(list, &info), -1);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  // With LVS_EX_FULLROWSELECT, the same point hits row 3 in column 1.
  EXPECT_EQ(ListView_HitTest(list, &info), 3);
  EXPECT_EQ(info.iSubItem, 1);
  EXPECT_EQ(TextOf(list, 3, 1), u"3.1");
  // Ten rows end well above y = 199, and LVS_NOCOLUMNHEADER leaves no header at the top.
  info.pt = POINT{20, 199};  // below the last row
  EXPECT_EQ(ListView_HitTest(list, &info), -1);
  EXPECT_EQ(info.flags, LVHT_NOWHERE);
}

TEST_F(ListViewTest, KeptRowsCarryTextParamAndAreDeletedWithNotice) {
  HWND list = MakeList(LVS_SINGLESEL);
  for (int i = 0; i < 3; ++i) {
    // Names the rows "File A", "File B" and "File C", and their params are 10, 11 and 12.
    const std::u16string text = u"File " + std::u16string(1, static_cast<char16_t>(u'A' + i));
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = 100;  // past the end: appended
    item.pszText = const_cast<LPWSTR>(text.c_str());
    item.lParam = 10 + i;
    EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), i);
  }
  LVITEMW first{};
  first.mask = LVIF_TEXT;
  // LPSTR_TEXTCALLBACKW makes the list ask the parent for this row's text, which ParentProc
  // answers as "Row 0".
  first.pszText = LPSTR_TEXTCALLBACKW;
  EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&first)), 0);
  EXPECT_EQ(TextOf(list, 0), u"Row 0") << "asked of the parent";
  EXPECT_EQ(TextOf(list, 1), u"File A");
  // Inserting at 0 pushed the kept rows down one, so "File C" is now row 3.
  EXPECT_EQ(TextOf(list, 3), u"File C");
  LVITEMW get{};
  get.mask = LVIF_PARAM;
  get.iItem = 2;
  ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)));
  // Row 2 now holds "File B", whose param is 11.
  EXPECT_EQ(get.lParam, 11);

  // A short buffer gets what fits.
  WCHAR small[4] = {};
  LVITEMW item{};
  item.pszText = small;
  item.cchTextMax = 4;
  // Four characters of room hold three plus the terminator, and the count returned is 3.
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&item)), 3);
  EXPECT_EQ(std::u16string(small), u"Fil");

  ForgetHeard();
  ListView_DeleteAllItems(list);
  EXPECT_EQ(ListView_GetItemCount(list), 0);
  std::vector<UINT> codes = Codes();
  // ParentProc answers LVN_DELETEALLITEMS with 0, which makes the list still send LVN_DELETEITEM
  // for each row.
  EXPECT_EQ(codes.front(), LVN_DELETEALLITEMS);
  // Four rows: the callback row and the three files.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), UINT(LVN_DELETEITEM)), 4);
}

TEST_F(ListViewTest, LastColumnWidthFillsTheRestWithHeaderAutosize) {
  HWND list = MakeList(LVS_OWNERDATA | LVS_NOCOLUMNHEADER, 3);
  // The only column is the last, so it fills the 240-wide client; three rows need no vertical
  // scroll bar to narrow it.
  ListView_SetColumnWidth(list, 0, LVSCW_AUTOSIZE_USEHEADER);
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 240);
  ListView_SetColumnWidth(list, 0, 50);
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 50);
}

TEST_F(ListViewTest, ImageListsAreDestroyedWithTheListUnlessShared) {
  HIMAGELIST shared = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
  HIMAGELIST own = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
  HWND sharing = MakeList(LVS_SHAREIMAGELISTS);
  HWND owning = MakeList(0);
  // No image list was set before, so the previous one returned is null.
  EXPECT_EQ(ListView_SetImageList(sharing, shared, LVSIL_SMALL), nullptr);
  ListView_SetImageList(owning, own, LVSIL_SMALL);
  DestroyWindow(sharing);
  DestroyWindow(owning);
  // The sharing list leaves its image list alone, so destroying it here still succeeds.
  EXPECT_TRUE(ImageList_Destroy(shared)) << "still the caller's";
  // The owning list destroyed its image list with itself, so a second destroy fails.
  EXPECT_FALSE(ImageList_Destroy(own)) << "went with the list";
}

}  // namespace
}  // namespace qor::test
