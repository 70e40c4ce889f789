// Lists filled by their dialog object (geometry, keys, entering from an edge, the separator) and
// forms hosting an inner dialog (keys that never wrap, selection type, drags outside).
#include "dialog_fixture.h"
#include "picture_support.h"

namespace {

using namespace XmlLayouts;

// A row of fixed height; rows with selectable false are skipped by the keys.
class CFixedItem : public CListItem {
 public:
  CFixedItem(int height, bool selectable, std::vector<int>* clicks) : m_height(height), m_selectable(selectable), m_clicks(clicks) {}
  ULONG AddRef() override { return ++m_count; }
  ULONG Release() override {
    if (--m_count == 0) {
      delete this;
      return 0;
    }
    return m_count;
  }
  HRESULT OnActivated() override { return S_OK; }
  HRESULT OnClick(int index, const RECT*, const POINT*) override {
    if (m_clicks) m_clicks->push_back(index);
    return m_selectable ? S_FALSE : E_FAIL;
  }
  int GetHeight(int, int) override { return m_height; }
  BOOL IsSelectable(int) override { return m_selectable; }
  HRESULT Paint(CBitmapBuffer* image, HDC, int state, const RECT* rect) override {
    CBitmapBuffer::FillRect(*image, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                            state == 2 ? 0xFFFFFF : 0x0000FF, 255);
    return S_OK;
  }
  HRESULT Attach(IDialogManager*, IDialogSite*) override { return S_OK; }
  HRESULT SetContext(IDialogPluginCtx*) override { return S_OK; }

 private:
  int m_height;
  bool m_selectable;
  std::vector<int>* m_clicks;
  ULONG m_count = 0;
};

// A dialog object that fills every list with rows of the given heights (negative: not
// selectable), handing IScrollListParent out as a service.
class CListDialog : public layout_test::CRecordingDialog, public IScrollListParent {
 public:
  explicit CListDialog(std::vector<int> rows) : CRecordingDialog("L", nullptr), m_rows(std::move(rows)) {}
  HRESULT QueryInterface(REFIID iid, void** out) override { return CRecordingDialog::QueryInterface(iid, out); }
  ULONG AddRef() override { return CRecordingDialog::AddRef(); }
  ULONG Release() override { return CRecordingDialog::Release(); }
  STDMETHOD(QueryService)(REFIID iid, void** out) override {
    if (qor::com::SameIid(iid, IID_IScrollListParent)) {
      IScrollListParent* parent = this;
      parent->AddRef();
      *out = parent;
      return S_OK;
    }
    return CRecordingDialog::QueryService(iid, out);
  }
  STDMETHOD(FillList)(IListItemSink* list, LPARAM) override {
    for (int row : m_rows) list->AddItem(new CFixedItem(row < 0 ? -row : row, row > 0, &clicks));
    return S_OK;
  }
  std::vector<int> clicks;

 private:
  std::vector<int> m_rows;
};

class ListFormTest : public layout_test::DialogTest {};

TEST_F(ListFormTest, ScrollListGrowsTheDialogAndPassesKeysOnAtItsEnds) {
  CComPtr<CListDialog> object(new CListDialog({30, -20, 30}));
  const auto content = OpenLayout(layout_test::SingleLayout("<Plugin Name='Top' Class='Qor.LSP.Smart' BoundRect='0,0,100,20'/>"
                                         "<Plugin Name='List' Class='Qor.LSP.ScrollList' BoundRect='0,20,240,0'/>"
                                         "<Plugin Name='Below' Class='Qor.LSP.Smart' BoundRect='0,30,100,20'/>"),
                                  object.Get());
  ASSERT_TRUE(content);
  auto* list = PluginAs<CScrollListPlugin>(*content, u"List");
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(80, list->GetTotalHeight());
  RECT below;
  ASSERT_TRUE(content->GetEntryRect(2, 0, 0, below));
  EXPECT_EQ(110, below.top);  // moved down by the list's 80
  content->GetSite()->SelectPlugin(u"Top");
  BOOL handled = FALSE;
  content->OnKey(KEY_DOWN, &handled, false);
  EXPECT_EQ(1, content->GetSelected());
  EXPECT_EQ(0, list->GetSelectedIndex());
  content->OnKey(KEY_DOWN, &handled, false);  // skips the row that can't be selected
  EXPECT_EQ(2, list->GetSelectedIndex());
  content->OnKey(KEY_DOWN, &handled, false);  // past the end: on to the next plugin
  EXPECT_EQ(2, content->GetSelected());
  EXPECT_EQ(-1, list->GetSelectedIndex());
  // activating a row gives it the click; a row that refuses with a failure is not activated
  list->SelectItem(0);
  EXPECT_EQ(S_OK, list->OnActivate(nullptr));
  EXPECT_EQ(std::vector<int>{0}, object->clicks);
}

TEST_F(ListFormTest, ATapFindsTheListByItsWholeAreaAndSelectsTheTappedRow) {
  CComPtr<CListDialog> object(new CListDialog({30, -20, 30}));
  const auto content = OpenLayout(layout_test::SingleLayout("<Plugin Name='Top' Class='Qor.LSP.Smart' BoundRect='0,0,100,20'/>"
                                         "<Plugin Name='List' Class='Qor.LSP.ScrollList' BoundRect='0,20,240,0'/>"),
                                  object.Get());
  ASSERT_TRUE(content);
  auto* list = PluginAs<CScrollListPlugin>(*content, u"List");
  ASSERT_EQ(-1, list->GetSelectedIndex());
  BOOL handled = FALSE;
  // nothing of the list is selected yet: the tap still lands in it, on the third row
  ASSERT_TRUE(content->HitTest(120, 20 + 50 + 10, &handled));
  EXPECT_TRUE(handled);
  EXPECT_EQ(1, content->GetSelected());
  EXPECT_EQ(2, list->GetSelectedIndex());
  // and with the list selected, a tap on another row moves there
  ASSERT_TRUE(content->HitTest(120, 20 + 10, &handled));
  EXPECT_EQ(0, list->GetSelectedIndex());
}

TEST_F(ListFormTest, NavigationListEnteredFromBelowSelectsItsLastItem) {
  CComPtr<CListDialog> object(new CListDialog({30, 30, 30}));
  const auto content = OpenLayout(layout_test::SingleLayout("<Plugin Name='List' Class='Qor.LSP.NavigationList' BoundRect='0,0,240,0'/>"
                                         "<Plugin Name='Below' Class='Qor.LSP.Smart' BoundRect='0,200,100,20'/>"),
                                  object.Get());
  ASSERT_TRUE(content);
  auto* list = PluginAs<CNavigationListPlugin>(*content, u"List");
  content->GetSite()->SelectPlugin(u"Below");
  BOOL handled = FALSE;
  content->OnKey(KEY_UP, &handled, false);
  EXPECT_EQ(0, content->GetSelected());
  EXPECT_EQ(2, list->GetSelectedIndex());
}

TEST_F(ListFormTest, RemoveSeparatorTakesTwoPixelsOffEachRowAt96Dpi) {
  CComPtr<CListDialog> object(new CListDialog({30, 30}));
  const auto content = OpenLayout(layout_test::SingleLayout("<Plugin Name='List' Class='Qor.LSP.ScrollList' BoundRect='0,0,240,0'>"
                                         "<Int Name='RemoveSeparator' Value='1'/></Plugin>"),
                                  object.Get());
  ASSERT_TRUE(content);
  auto* list = PluginAs<CScrollListPlugin>(*content, u"List");
  RECT rect;
  ASSERT_TRUE(list->GetItemRect(1, rect));
  EXPECT_EQ(30, rect.top);
  EXPECT_EQ(58, rect.bottom);
}

TEST_F(ListFormTest, AListWithoutItsParentInterfaceFailsTheLayout) {
  CComPtr<layout_test::CRecordingDialog> object(new layout_test::CRecordingDialog("X", nullptr));
  const auto content = OpenLayout(layout_test::SingleLayout("<Plugin Name='List' Class='Qor.LSP.ScrollList' BoundRect='0,0,240,0'/>"),
                                  object.Get());
  ASSERT_TRUE(content);
  EXPECT_EQ(nullptr, content->GetLayout());
  EXPECT_EQ(0, content->GetPluginCount());
}

// A smart form opens the layout file named by its own entry; the inner layouts are relative to
// the form's corner.
TEST_F(ListFormTest, FormKeysNeverWrapAndDragsOutsideStayOutside) {
  WriteLayouts({{"Outer", layout_test::SingleLayout("<Plugin Name='Left' Class='Qor.LSP.Smart' BoundRect='0,0,40,40'/>"
                                    "<Plugin Name='Inner' Class='Qor.LSP.SmartForm' BoundRect='100,0,140,200'/>"
                                    "<Plugin Name='Empty' Class='Qor.LSP.SmartForm' BoundRect='0,250,100,50'/>")},
                {"Inner", layout_test::SingleLayout("<Plugin Name='A' Class='Qor.LSP.Smart' BoundRect='0,0,60,40'/>"
                                    "<Plugin Name='B' Class='Qor.LSP.Smart' BoundRect='70,0,60,40'/>")},
                {"Empty", layout_test::SingleLayout("<Plugin Name='Text' Class='Qor.LSP.Generic' BoundRect='0,0,10,10'/>")}});
  const auto manager = MakeManager(240, 320);
  CComPtr<layout_test::CRecordingDialog> object(new layout_test::CRecordingDialog("F", nullptr));
  ASSERT_TRUE(manager->OpenDialog(u"Outer", DIALOG_PUSH_CLEAR, object.Get()));
  const CRefPtr<CDialogContent> content = manager->Stack().Top();
  auto* form = PluginAs<CSmartFormPlugin>(*content, u"Inner");
  auto* empty = PluginAs<CSmartFormPlugin>(*content, u"Empty");
  ASSERT_NE(nullptr, form);
  ASSERT_NE(nullptr, empty);
  int type = -1;
  form->GetSelectionType(SELECT_MODE_DIRECTION, &type);
  EXPECT_EQ(SELECTION_BY_PLUGIN, type);
  empty->GetSelectionType(SELECT_MODE_DIRECTION, &type);
  EXPECT_EQ(SELECTION_NONE, type);

  // right from Left enters the form at its nearest plugin, A; right again reaches B, and past B
  // the key is not taken inside: no wrap to A
  content->GetSite()->SelectPlugin(u"Left");
  BOOL handled = FALSE;
  content->OnKey(KEY_RIGHT, &handled, false);
  EXPECT_EQ(content->FindEntry(u"Inner"), content->GetSelected());
  CDialogContent* inner = nullptr;
  ASSERT_EQ(S_OK, form->GetContent(&inner));
  const CRefPtr<CDialogContent> innerContent(inner);
  inner->Release();
  EXPECT_EQ(innerContent->FindEntry(u"A"), innerContent->GetSelected());
  form->OnKey(KEY_RIGHT, &handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(innerContent->FindEntry(u"B"), innerContent->GetSelected());
  form->OnKey(KEY_RIGHT, &handled);
  EXPECT_FALSE(handled);

  // the highlight of the form is the inner selection, placed at the form's corner
  innerContent->GetSite()->SelectPlugin(u"B");
  RECT rect;
  ASSERT_EQ(S_OK, form->GetRect(1, 0, &rect, nullptr, nullptr));
  EXPECT_EQ(170, rect.left);

  // a drag whose point lies outside the form's rectangle is not consumed
  DIALOG_DRAG drag;
  drag.current = POINT{10, 10};
  EXPECT_EQ(S_FALSE, form->OnEvent(DIALOG_EVENT_PEN_DRAG, 0, &drag));
}

// A form's inner rows end at the form's edge: the second row crosses the form's bottom and the
// part below it is left as the dialog under the form painted it.
TEST_F(ListFormTest, InnerRowsPaintOnlyInsideTheForm) {
  WriteLayouts({{"Outer", layout_test::SingleLayout("<Plugin Name='Rows' Class='Qor.LSP.SmartForm' BoundRect='0,0,240,100'/>")},
                {"Rows", layout_test::SingleLayout("<Plugin Name='List' Class='Qor.LSP.ScrollList' BoundRect='0,0,240,0'/>")}});
  const auto manager = MakeManager(240, 320);
  CComPtr<CListDialog> object(new CListDialog({60, 60, 60}));
  ASSERT_TRUE(manager->OpenDialog(u"Outer", DIALOG_PUSH_CLEAR, object.Get()));
  ASSERT_TRUE(manager->ProcessPaint());
  const CBitmapBuffer& image = *manager->GetImage();
  EXPECT_NE(0u, layout_test::PixelAt(image, 10, 30));
  EXPECT_NE(0u, layout_test::PixelAt(image, 10, 99));
  for (int y : {100, 110, 119, 150}) EXPECT_EQ(0u, layout_test::PixelAt(image, 10, y)) << y;
}

// The inner dialog of a smart form shares the outer dialog's object: an event that the outer
// dialog hands on reaches that object once, while the inner plugins still see it.
TEST_F(ListFormTest, AnOuterEventReachesASharedObjectOnce) {
  WriteLayouts({{"Outer", layout_test::SingleLayout("<Plugin Name='Inner' Class='Qor.LSP.SmartForm' BoundRect='0,0,240,100'/>")},
                {"Inner", layout_test::SingleLayout("<Plugin Name='A' Class='Qor.LSP.Smart' BoundRect='0,0,60,40'/>")}});
  const auto manager = MakeManager(240, 320);
  std::vector<std::string> log;
  CComPtr<layout_test::CRecordingDialog> object(new layout_test::CRecordingDialog("F", &log));
  ASSERT_TRUE(manager->OpenDialog(u"Outer", DIALOG_PUSH_CLEAR, object.Get()));
  const CRefPtr<CDialogContent> content = manager->Stack().Top();
  ASSERT_TRUE(content);
  log.clear();
  content->SendEvent(1234, 0, nullptr);
  EXPECT_EQ(1, std::count(log.begin(), log.end(), "F:1234"));

  // a form showing a dialog with an object of its own still gives that object the event
  auto* form = PluginAs<CSmartFormPlugin>(*content, u"Inner");
  ASSERT_NE(nullptr, form);
  CComPtr<layout_test::CRecordingDialog> own(new layout_test::CRecordingDialog("G", &log));
  ASSERT_EQ(S_OK, form->OpenLayout(u"Inner", own.Get()));
  log.clear();
  content->SendEvent(1234, 0, nullptr);
  EXPECT_EQ((std::vector<std::string>{"F:1234", "G:1234"}), log);
}

}  // namespace
