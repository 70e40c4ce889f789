// The tree view: items under items, expanded and collapsed by messages, keys and taps, the
// selection, and the notifications the parent hears.
#include <windows.h>

#include "screen_fixture.h"

#include <win/system_info.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace qor::test {
namespace {

// TVM_GETITEMRECT takes the item in the rectangle it fills.
RECT ItemAsked(HTREEITEM item) {
  // The handle's bytes go into the front of the rectangle, covering left and top on 64-bit builds.
  // The rest stays zero. The message then overwrites the whole rectangle with the item's bounds.
  RECT r{};
  std::memcpy(&r, &item, sizeof item);
  return r;
}

// One notification as the parent received it. The action and both items are filled only for the
// five NMTREEVIEWW codes that ParentProc decodes; for any other code they stay 0 and null.
struct TreeHeard {
  UINT code;
  UINT action = 0;
  HTREEITEM oldItem = nullptr;
  HTREEITEM newItem = nullptr;
};

class TreeViewTest : public ScreenFixture {
 protected:
  // The parent window uses ParentProc, so every WM_NOTIFY the tree sends is recorded. The tree
  // fills the parent's whole 240 x 200 client area.
  TreeViewTest() : ScreenFixture(kSmallScreen, {u"TreeViewTestParent", &ParentProc, WS_POPUP | WS_VISIBLE, {0, 0, 240, 200}}) {}
  void SetUp() override {
    // Set before anything can send WM_NOTIFY, because ParentProc drops notifications while
    // current_ is null.
    current_ = this;
    ScreenFixture::SetUp();
    // Registers the common control classes before the tree window is created, so WC_TREEVIEW is
    // known.
    InitCommonControls();
    // TVS_HASBUTTONS draws the expand button that the tap test hits, and TVS_SHOWSELALWAYS keeps
    // the selection state set without focus.
    tree_ = CreateWindowExW(0, WC_TREEVIEW, u"", WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_SHOWSELALWAYS,
                            0, 0, 240, 200, owner_, reinterpret_cast<HMENU>(1000), nullptr, nullptr);
    ASSERT_TRUE(tree_);
    // "\" with two folders, each showing a button before its children are known.
    root_ = Add(TVI_ROOT, u"\\", 0);
    // A cChildren of 1 shows a button while no child exists yet; ParentProc adds the real children
    // on the first expand.
    windows_ = Add(root_, u"Windows", 1);
    documents_ = Add(root_, u"My Documents", 1);
    // Drops whatever the insertions produced, so each test starts with nothing heard.
    heard_.clear();
  }
  void TearDown() override {
    ScreenFixture::TearDown();
    // Cleared after the fixture's teardown so that notifications sent later are not recorded into
    // a finished test.
    current_ = nullptr;
  }

  // Inserts one item under parent after the given sibling. TVI_SORT instead of TVI_LAST places it
  // by text, as ParentProc does for "Apps". The item's lParam holds the first code unit of its
  // text, for example 'W' for "Windows".
  HTREEITEM Add(HTREEITEM parent, const char16_t* text, int children, HTREEITEM after = TVI_LAST) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_PARAM;
    insert.item.pszText = const_cast<LPWSTR>(text);
    insert.item.cChildren = children;
    insert.item.lParam = static_cast<LPARAM>(text[0]);
    return TreeView_InsertItem(tree_, &insert);
  }
  // Returns "(none)" when TVM_GETITEM fails, which is how a deleted handle shows in the
  // collapse-reset test.
  std::u16string Text(HTREEITEM item) {
    WCHAR buffer[64] = {};
    TVITEMW get{};
    get.mask = TVIF_TEXT;
    get.hItem = item;
    get.pszText = buffer;
    get.cchTextMax = 64;
    return TreeView_GetItem(tree_, &get) ? buffer : u"(none)";
  }
  // Asks for every state bit. Because get starts zeroed, a failed call yields 0.
  UINT StateOf(HTREEITEM item) {
    TVITEMW get{};
    get.mask = TVIF_STATE;
    get.hItem = item;
    get.stateMask = 0xFFFFFFFFu;
    TreeView_GetItem(tree_, &get);
    return get.state;
  }
  std::vector<UINT> Codes() const {
    std::vector<UINT> codes;
    for (const TreeHeard& h : heard_) codes.push_back(h.code);
    return codes;
  }
  // The middle of the item's label.
  POINT LabelPoint(HTREEITEM item) {
    RECT r = ItemAsked(item);
    // wParam TRUE asks for the label's rectangle only, not the full row. A label spanning left 40
    // to right 100 and top 20 to bottom 40 gives the point (70, 30).
    EXPECT_TRUE(SendMessageW(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Down and up go straight to the tree at the same point. Two Taps in quick succession make a
  // double tap.
  void Tap(POINT p) {
    SendMessageW(tree_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(tree_, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }

  static LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only WM_NOTIFY is recorded, and only while a test is current; everything else takes the
    // default handling.
    if (message != WM_NOTIFY || !current_) return DefWindowProcW(hwnd, message, wParam, lParam);
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    TreeHeard h{header->code};
    switch (header->code) {
      case TVN_SELCHANGINGW:
      case TVN_SELCHANGEDW:
      case TVN_ITEMEXPANDINGW:
      case TVN_ITEMEXPANDEDW:
      // Only these codes carry an NMTREEVIEWW, so lParam is read as one only here. NM_CLICK,
      // TVN_KEYDOWN and the other codes keep the zeroed fields.
      case TVN_DELETEITEMW: {
        auto* info = reinterpret_cast<NMTREEVIEWW*>(lParam);
        h.action = info->action;
        h.oldItem = info->itemOld.hItem;
        h.newItem = info->itemNew.hItem;
        break;
      }
      default: break;
    }
    // Recorded before answering, so a refused expansion is still heard.
    current_->heard_.push_back(h);
    if (header->code == TVN_ITEMEXPANDINGW) {
      auto* info = reinterpret_cast<NMTREEVIEWW*>(lParam);
      // Returning TRUE from TVN_ITEMEXPANDING stops the expansion.
      if (current_->refuseExpanding_) return TRUE;
      // Fills a branch the first time it opens, as a folder tree does.
      if (info->action == TVE_EXPAND && !TreeView_GetChild(header->hwndFrom, info->itemNew.hItem)) {
        current_->Add(info->itemNew.hItem, u"Fonts", 0);
        // Inserted after "Fonts" but sorted, so "Apps" becomes the first child.
        current_->Add(info->itemNew.hItem, u"Apps", 0, TVI_SORT);
      }
    }
    return 0;
  }

  // Static because ParentProc is a plain callback with no object pointer; it allows one running
  // test at a time.
  static TreeViewTest* current_;
  HWND tree_ = nullptr;
  HTREEITEM root_ = nullptr, windows_ = nullptr, documents_ = nullptr;
  std::vector<TreeHeard> heard_;
  bool refuseExpanding_ = false;
};

TreeViewTest* TreeViewTest::current_ = nullptr;

TEST(TreeViewNumbers, MessagesNotificationsAndRecordsAreTheDevicesOwn) {
  EXPECT_EQ(TVM_INSERTITEMW, 0x1132);
  EXPECT_EQ(TVM_DELETEITEM, 0x1101);
  EXPECT_EQ(TVM_EXPAND, 0x1102);
  EXPECT_EQ(TVM_SETIMAGELIST, 0x1109);
  EXPECT_EQ(TVM_GETNEXTITEM, 0x110A);
  EXPECT_EQ(TVM_SELECTITEM, 0x110B);
  EXPECT_EQ(TVM_ENSUREVISIBLE, 0x1114);
  EXPECT_EQ(TVM_GETITEMW, 0x113E);
  EXPECT_EQ(static_cast<int>(TVN_SELCHANGEDW), -451);
  EXPECT_EQ(static_cast<int>(TVN_ITEMEXPANDINGW), -454);
  EXPECT_EQ(static_cast<int>(TVN_KEYDOWN), -412);
  EXPECT_EQ(TVE_COLLAPSE, 1u);
  EXPECT_EQ(TVE_EXPAND, 2u);
  EXPECT_EQ(TVE_COLLAPSERESET, 0x8000u);
  EXPECT_EQ(TVGN_CHILD, 4u);
  EXPECT_EQ(TVGN_CARET, 9u);
  // 0x01 | 0x02 | 0x20 | 0x10 = 0x33.
  EXPECT_EQ(TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP, 0x33u);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(TVI_ROOT), static_cast<ULONG_PTR>(-0x10000));
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(TVI_LAST), static_cast<ULONG_PTR>(-0xFFFE));
  EXPECT_EQ(std::u16string(WC_TREEVIEW), u"SysTreeView32");
  // The action comes straight after the header. ParentProc relies on this when it reads the same
  // lParam as NMHDR and then as NMTREEVIEWW.
  EXPECT_EQ(offsetof(NMTREEVIEWW, action), sizeof(NMHDR));
  EXPECT_EQ(offsetof(NMTVKEYDOWN, wVKey), sizeof(NMHDR));
  // The item follows the two handles, hParent and hInsertAfter, each pointer-sized.
  EXPECT_EQ(offsetof(TVINSERTSTRUCTW, item), 2 * sizeof(void*));
}

TEST_F(TreeViewTest, ItemsAreFoundByTheirRelations) {
  EXPECT_EQ(TreeView_GetRoot(tree_), root_);
  EXPECT_EQ(TreeView_GetChild(tree_, root_), windows_);
  EXPECT_EQ(TreeView_GetNextSibling(tree_, windows_), documents_);
  EXPECT_EQ(TreeView_GetNextItem(tree_, documents_, TVGN_PREVIOUS), windows_);
  EXPECT_EQ(TreeView_GetNextSibling(tree_, documents_), nullptr);
  EXPECT_EQ(TreeView_GetParent(tree_, documents_), root_);
  EXPECT_EQ(TreeView_GetParent(tree_, root_), nullptr);
  EXPECT_EQ(TreeView_GetChild(tree_, windows_), nullptr) << "a button but no children yet";
  EXPECT_EQ(Text(documents_), u"My Documents");
  // The count covers all three items, whether or not their branches are open.
  EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 3);
  // Only the top level shows until the root opens.
  EXPECT_EQ(TreeView_GetNextItem(tree_, root_, TVGN_NEXTVISIBLE), nullptr);
  TreeView_Expand(tree_, root_, TVE_EXPAND);
  EXPECT_EQ(TreeView_GetNextItem(tree_, root_, TVGN_NEXTVISIBLE), windows_);
}

TEST_F(TreeViewTest, ExpandingAsksTheParentWhichMayFillOrRefuse) {
  refuseExpanding_ = true;
  // A refusal makes the expand call fail and leaves the expanded bit clear.
  EXPECT_FALSE(TreeView_Expand(tree_, root_, TVE_EXPAND));
  EXPECT_FALSE(StateOf(root_) & TVIS_EXPANDED);
  refuseExpanding_ = false;
  heard_.clear();
  EXPECT_TRUE(TreeView_Expand(tree_, root_, TVE_EXPAND));
  // The root already has children, so ParentProc adds none, and exactly these two notifications
  // arrive.
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
  EXPECT_EQ(heard_[0].action, TVE_EXPAND);
  EXPECT_EQ(heard_[0].newItem, root_);
  EXPECT_EQ(StateOf(root_) & (TVIS_EXPANDED | TVIS_EXPANDEDONCE), TVIS_EXPANDED | TVIS_EXPANDEDONCE);

  // The parent fills a folder while it opens ("Apps" sorted in before "Fonts").
  EXPECT_TRUE(TreeView_Expand(tree_, windows_, TVE_EXPAND));
  const HTREEITEM apps = TreeView_GetChild(tree_, windows_);
  EXPECT_EQ(Text(apps), u"Apps");
  EXPECT_EQ(Text(TreeView_GetNextSibling(tree_, apps)), u"Fonts");

  // An item without children has nothing to open; nobody is asked.
  heard_.clear();
  // "Apps" was added with cChildren 0, so there is nothing to expand and no notification is sent.
  EXPECT_FALSE(TreeView_Expand(tree_, apps, TVE_EXPAND));
  EXPECT_TRUE(heard_.empty());
}

TEST_F(TreeViewTest, CollapseResetDropsTheChildrenAndMovesTheSelectionUp) {
  TreeView_Expand(tree_, root_, TVE_EXPAND);
  TreeView_Expand(tree_, windows_, TVE_EXPAND);
  const HTREEITEM apps = TreeView_GetChild(tree_, windows_);
  ASSERT_TRUE(TreeView_SelectItem(tree_, apps));
  heard_.clear();
  // The reset deletes both children, "Apps" and "Fonts", which gives the two TVN_DELETEITEMW
  // counted below. The selection, which was on "Apps", moves to their parent with one change
  // notification.
  EXPECT_TRUE(TreeView_Expand(tree_, windows_, TVE_COLLAPSE | TVE_COLLAPSERESET));
  EXPECT_EQ(TreeView_GetSelection(tree_), windows_);
  EXPECT_EQ(TreeView_GetChild(tree_, windows_), nullptr);
  EXPECT_EQ(StateOf(windows_) & (TVIS_EXPANDED | TVIS_EXPANDEDONCE), 0u);
  const std::vector<UINT> codes = Codes();
  EXPECT_EQ(codes.front(), TVN_ITEMEXPANDINGW);
  EXPECT_EQ(codes.back(), TVN_ITEMEXPANDEDW);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), UINT(TVN_DELETEITEMW)), 2);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), UINT(TVN_SELCHANGEDW)), 1);
  EXPECT_EQ(Text(apps), u"(none)") << "a deleted item's handle is no item";
  // The placeholder hint still shows a button, so the folder opens (and fills) again.
  EXPECT_TRUE(TreeView_Expand(tree_, windows_, TVE_EXPAND));
  EXPECT_TRUE(TreeView_GetChild(tree_, windows_));
}

TEST_F(TreeViewTest, SelectionChangesAreToldWithTheOldAndNewItem) {
  TreeView_Expand(tree_, root_, TVE_EXPAND);
  TreeView_SelectItem(tree_, windows_);
  heard_.clear();
  TreeView_SelectItem(tree_, documents_);
  ASSERT_EQ(Codes(), (std::vector<UINT>{TVN_SELCHANGINGW, TVN_SELCHANGEDW}));
  // Index 1 is TVN_SELCHANGEDW, which carries the item left and the item chosen.
  EXPECT_EQ(heard_[1].oldItem, windows_);
  EXPECT_EQ(heard_[1].newItem, documents_);
  EXPECT_TRUE(StateOf(documents_) & TVIS_SELECTED);
  EXPECT_FALSE(StateOf(windows_) & TVIS_SELECTED);

  // Deleting the selected item moves the selection to a neighbour.
  TreeView_DeleteItem(tree_, documents_);
  EXPECT_EQ(TreeView_GetSelection(tree_), windows_);
  // TVI_ROOT deletes every item, which leaves no selection.
  TreeView_DeleteItem(tree_, TVI_ROOT);
  EXPECT_EQ(TreeView_GetRoot(tree_), nullptr);
  EXPECT_EQ(TreeView_GetSelection(tree_), nullptr);
}

TEST_F(TreeViewTest, KeysWalkOpenAndCloseBranches) {
  TreeView_SelectItem(tree_, root_);
  // Keys go straight to the tree as WM_KEYDOWN, without a message loop.
  auto key = [&](WPARAM vk) { SendMessageW(tree_, WM_KEYDOWN, vk, 0); };
  key(VK_RIGHT);  // opens the root
  EXPECT_TRUE(StateOf(root_) & TVIS_EXPANDED);
  EXPECT_EQ(TreeView_GetSelection(tree_), root_);
  key(VK_RIGHT);  // into it
  EXPECT_EQ(TreeView_GetSelection(tree_), windows_);
  key(VK_DOWN);
  EXPECT_EQ(TreeView_GetSelection(tree_), documents_);
  key(VK_DOWN);  // at the end it stays
  EXPECT_EQ(TreeView_GetSelection(tree_), documents_);
  key(VK_LEFT);  // to the parent
  EXPECT_EQ(TreeView_GetSelection(tree_), root_);
  heard_.clear();
  key(VK_LEFT);  // closes it
  EXPECT_FALSE(StateOf(root_) & TVIS_EXPANDED);
  // The tree reports the key to the parent before it collapses the branch.
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_KEYDOWN, TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
  heard_.clear();
  key(VK_RETURN);
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_KEYDOWN, NM_RETURN}));
}

TEST_F(TreeViewTest, TapsSelectOpenByTheButtonAndDoubleTapsToggle) {
  TreeView_Expand(tree_, root_, TVE_EXPAND);
  // Measured after the root opens, because windows_ has no visible label before that.
  const POINT windows = LabelPoint(windows_);
  heard_.clear();
  Tap(windows);
  EXPECT_EQ(TreeView_GetSelection(tree_), windows_);
  // The tap first gives the tree the focus, then changes the selection, then reports the click.
  EXPECT_EQ(Codes(), (std::vector<UINT>{NM_SETFOCUS, TVN_SELCHANGINGW, TVN_SELCHANGEDW, NM_CLICK}));
  // Index 2 is TVN_SELCHANGEDW.
  EXPECT_EQ(heard_[2].action, TVC_BYMOUSE);

  // A second tap soon after: the parent hears a double tap and the branch opens.
  heard_.clear();
  Tap(windows);
  EXPECT_EQ(Codes().front(), NM_DBLCLK);
  EXPECT_TRUE(StateOf(windows_) & TVIS_EXPANDED);

  // The button left of a label opens and closes without selecting.
  TVHITTESTINFO hit{};
  RECT r = ItemAsked(documents_);
  SendMessageW(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  // Ten pixels left of the label's rectangle falls on the item's button. The two ASSERTs confirm
  // this before the taps depend on it.
  hit.pt = POINT{r.left - 10, (r.top + r.bottom) / 2};
  ASSERT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), documents_);
  ASSERT_EQ(hit.flags, TVHT_ONITEMBUTTON);
  Tap(hit.pt);
  EXPECT_TRUE(StateOf(documents_) & TVIS_EXPANDED);
  // The button toggles the branch without moving the selection from windows_.
  EXPECT_EQ(TreeView_GetSelection(tree_), windows_);
  Tap(hit.pt);
  EXPECT_FALSE(StateOf(documents_) & TVIS_EXPANDED);
}

TEST_F(TreeViewTest, EnsureVisibleOpensTheBranchesAbove) {
  TreeView_Expand(tree_, root_, TVE_EXPAND);
  TreeView_Expand(tree_, windows_, TVE_EXPAND);
  // The second child is "Fonts", because "Apps" was sorted in before it.
  const HTREEITEM fonts = TreeView_GetNextSibling(tree_, TreeView_GetChild(tree_, windows_));
  // A plain collapse keeps the children, so fonts stays a live item, and windows_ keeps its
  // expanded state under the closed root.
  TreeView_Expand(tree_, root_, TVE_COLLAPSE);
  EXPECT_EQ(TreeView_GetNextItem(tree_, root_, TVGN_NEXTVISIBLE), nullptr);
  // Making fonts visible opens the root above it. windows_ is still open, so "Apps" is followed by
  // fonts.
  EXPECT_TRUE(TreeView_EnsureVisible(tree_, fonts));
  EXPECT_TRUE(StateOf(root_) & TVIS_EXPANDED);
  EXPECT_EQ(TreeView_GetNextItem(tree_, TreeView_GetChild(tree_, windows_), TVGN_NEXTVISIBLE), fonts);
}

}  // namespace
}  // namespace qor::test
