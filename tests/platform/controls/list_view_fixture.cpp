/*
 * Sets up the list view test fixture: a parent window whose ParentProc answers and records list
 * view notifications, plus helpers that create a list and read its text back. ParentProc reaches
 * the running fixture only through the static current_, so only one fixture can receive
 * notifications at a time. Requests for text are answered, and their rows are kept in asked_.
 * Every other notification becomes a Heard entry in heard_. LVN_ITEMCHANGING is answered from
 * refuseChanges_ and refuseLosing_, which a test sets before it acts.
 */
#include "list_view_fixture.h"

#include <win/system_info.h>

#include <string>

namespace qor::test {

ListViewTest* ListViewTest::current_ = nullptr;

LRESULT CALLBACK ListViewTest::ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Outside a test, or for any other message, the window behaves as a plain window and nothing is
  // recorded.
  if (message != WM_NOTIFY || !current_) return DefWindowProcW(hwnd, message, wParam, lParam);
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  ListViewTest& t = *current_;
  if (header->code == LVN_GETDISPINFOW) {
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
    t.asked_.push_back(info->item.iItem);
    if (info->item.mask & LVIF_TEXT) {
      // Column 0 answers "Row <n>" and other columns answer "<n>.<column>", so row 3 reads "Row 3"
      // and column 1 of row 3 reads "3.1"; the text is ASCII, so widening it char by char is
      // exact.
      const std::string text = info->item.iSubItem == 0 ? "Row " + std::to_string(info->item.iItem)
                                                        : std::to_string(info->item.iItem) + "." + std::to_string(info->item.iSubItem);
      std::u16string wide(text.begin(), text.end());
      // lstrcpynW stops at cchTextMax including the terminator, so a short buffer from the list
      // gets a truncated text.
      lstrcpynW(info->item.pszText, wide.c_str(), info->item.cchTextMax);
    }
    return 0;
  }
  // Item stays -1 for codes whose record carries no row; newState and key stay 0 unless their case
  // fills them.
  Heard h{header->code, -1};
  switch (header->code) {
    case LVN_ITEMCHANGING:
    case LVN_ITEMCHANGED:
    case LVN_BEGINDRAG:
    case LVN_DELETEITEM:
    case LVN_INSERTITEM: {
      auto* info = reinterpret_cast<NMLISTVIEW*>(lParam);
      h.item = info->iItem;
      h.newState = info->uNewState;
      break;
    }
    case NM_CLICK:
    case NM_DBLCLK: h.item = reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem; break;
    case LVN_KEYDOWN: h.key = reinterpret_cast<NMLVKEYDOWN*>(lParam)->wVKey; break;
    default: break;
  }
  t.heard_.push_back(h);
  // Returning TRUE refuses the change, but only when the watched row would go from selected to not
  // selected; other changes fall through to refuseChanges_.
  if (header->code == LVN_ITEMCHANGING && t.refuseLosing_ >= 0) {
    const auto* info = reinterpret_cast<NMLISTVIEW*>(lParam);
    if (info->iItem == t.refuseLosing_ && (info->uOldState & LVIS_SELECTED) && !(info->uNewState & LVIS_SELECTED)) return TRUE;
  }
  return header->code == LVN_ITEMCHANGING ? t.refuseChanges_ : 0;
}

ListViewTest::ListViewTest()
    : ScreenFixture(kSmallScreen, {u"ListViewTestParent", &ParentProc, WS_POPUP | WS_VISIBLE, {0, 0, 240, 200}}) {}

void ListViewTest::SetUp() {
  // Set before the base setup so any notification sent while the parent is created already finds
  // this fixture.
  current_ = this;
  ScreenFixture::SetUp();
  InitCommonControls();
}

void ListViewTest::TearDown() {
  // Cleared only after the base teardown, so notifications sent while windows are destroyed still
  // land in this fixture's vectors.
  ScreenFixture::TearDown();
  current_ = nullptr;
}

HWND ListViewTest::MakeList(DWORD style, int count) {
  // Control id 1192 is carried in each notification's idFrom; owner_ is the parent, so ParentProc
  // hears the list.
  HWND list = CreateWindowExW(0, WC_LISTVIEW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 0, 0, 240, 200, owner_,
                              reinterpret_cast<HMENU>(1192), nullptr, nullptr);
  EXPECT_TRUE(list);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 200;
  column.pszText = const_cast<LPWSTR>(u"City");
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  // For an owner-data list this is the whole row count; kept rows are inserted by the tests
  // instead, so 0 skips it.
  if (count) SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
  return list;
}

std::vector<UINT> ListViewTest::Codes() const {
  std::vector<UINT> codes;
  for (const Heard& h : heard_) codes.push_back(h.code);
  return codes;
}

void ListViewTest::Paint(HWND list) { UpdateWindow(list); }

std::u16string ListViewTest::TextOf(HWND list, int row, int column) {
  WCHAR buffer[64] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 64;
  // The row goes in wParam and only iSubItem, pszText and cchTextMax are read, so at most 63
  // characters come back.
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buffer;
}

}  // namespace qor::test
