// The dialog manager: the events each push mode and each close sends, the last dialog that
// IDOK-like closes never take, overlays painted over a dimmed dialog, and a proxy that outlives
// its manager.
#include "dialog_fixture.h"
#include "picture_support.h"

#include "registry/vo_registry.h"

namespace {

using namespace XmlLayouts;
using layout_test::CRecordingDialog;

const char kPlainLayout[] = R"(<Layouts>
  <Layout Name="Only"><Plugins>
    <Plugin Name="Box" Class="Qor.LSP.Generic" BoundRect="0,0,240,320"/>
  </Plugins></Layout>
  <Rules><Default><UseLayout Name="Only"/></Default></Rules>
</Layouts>)";

// A red square at (10,10)-(50,50) and a selectable box.
const char kPaintLayout[] = R"(<Layouts>
  <Layout Name="Only"><Plugins>
    <Plugin Name="Back" Class="Qor.LSP.Rect" BoundRect="10,10,40,40"><Int Name="LineColor" Value="255"/><Int Name="LineOpacity" Value="255"/></Plugin>
    <Plugin Name="Pick" Class="Qor.LSP.Smart" BoundRect="100,100,20,20"/>
  </Plugins></Layout>
  <Rules><Default><UseLayout Name="Only"/></Default></Rules>
</Layouts>)";

class DialogManagerTest : public layout_test::DialogTest {
 protected:
  void SetUp() override { WriteLayouts({{"Plain", kPlainLayout}, {"Paint", kPaintLayout}}); }

  CComPtr<CRecordingDialog> Dialog(const std::string& tag) { return CComPtr<CRecordingDialog>(new CRecordingDialog(tag, &log_)); }
  std::vector<std::string> Take() { return std::exchange(log_, {}); }

  std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

TEST_F(DialogManagerTest, PushModesSendTheirEvents) {
  const auto manager = MakeManager(240, 320);
  const auto a = Dialog("A"), b = Dialog("B"), c = Dialog("C"), d = Dialog("D"), e = Dialog("E");
  ASSERT_TRUE(manager->OpenDialog(u"Plain", DIALOG_PUSH_CLEAR, a.Get()));
  EXPECT_EQ((Log{"A:1", "A:2", "A:23"}), Take());
  ASSERT_TRUE(manager->OpenDialog(u"Plain", DIALOG_PUSH_COVER, b.Get()));
  EXPECT_EQ((Log{"B:1", "A:6", "B:2", "B:23"}), Take());
  ASSERT_TRUE(manager->OpenDialog(u"Plain", DIALOG_PUSH_REPLACE, c.Get()));
  EXPECT_EQ((Log{"C:1", "B:3", "C:2", "C:23"}), Take());
  ASSERT_TRUE(manager->OpenDialog(u"Plain", DIALOG_PUSH_OVERLAY, d.Get()));
  EXPECT_EQ((Log{"D:1", "C:7", "D:2", "D:23"}), Take());
  // an overlay over an overlay replaces it
  ASSERT_TRUE(manager->OpenDialog(u"Plain", DIALOG_PUSH_OVERLAY, e.Get()));
  EXPECT_EQ((Log{"E:1", "D:3", "E:2", "E:23"}), Take());
  EXPECT_EQ(3, manager->Stack().Count());
  EXPECT_TRUE(manager->CloseDialog(FALSE));
  EXPECT_EQ((Log{"C:4", "E:3", "C:5", "C:24"}), Take());
  ASSERT_TRUE(manager->OpenDialog(u"Plain", DIALOG_PUSH_CLEAR, b.Get()));
  EXPECT_EQ((Log{"B:1", "C:3", "A:3", "B:2", "B:23"}), Take());
  EXPECT_EQ(1, manager->Stack().Count());
}

TEST_F(DialogManagerTest, TheLastDialogClosesOnlyWhenAsked) {
  const auto manager = MakeManager(240, 320);
  const auto a = Dialog("A");
  ASSERT_TRUE(manager->OpenDialog(u"Plain", DIALOG_PUSH_CLEAR, a.Get()));
  Take();
  EXPECT_FALSE(manager->CloseDialog(FALSE));
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(manager->CloseDialog(TRUE));
  EXPECT_EQ((Log{"A:3"}), Take());
  EXPECT_EQ(0, manager->Stack().Count());
  EXPECT_FALSE(manager->OpenDialog(u"Missing", DIALOG_PUSH_CLEAR, a.Get()));
}

TEST_F(DialogManagerTest, CloseToBottomNeitherRefreshesNorSendsClosedAbove) {
  const auto manager = MakeManager(240, 320);
  const auto a = Dialog("A"), b = Dialog("B"), c = Dialog("C");
  manager->OpenDialog(u"Plain", DIALOG_PUSH_CLEAR, a.Get());
  manager->OpenDialog(u"Plain", DIALOG_PUSH_COVER, b.Get());
  manager->OpenDialog(u"Plain", DIALOG_PUSH_COVER, c.Get());
  Take();
  manager->CloseToBottom(FALSE);
  EXPECT_EQ((Log{"A:4", "C:3", "B:3", "A:5"}), Take());
  manager->CloseToBottom(TRUE);
  EXPECT_EQ((Log{"A:3"}), Take());
}

// A dialog object that opens another dialog while it hears that it became the top: the manager
// is busy then, so the nested open does nothing.
class CNestingDialog : public CRecordingDialog {
 public:
  using CRecordingDialog::CRecordingDialog;
  STDMETHOD(OnEvent)(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) override {
    if (code == DIALOG_EVENT_TOP && info->manager) nested = info->manager->OpenDialog(u"Plain", DIALOG_PUSH_COVER, nullptr);
    return CRecordingDialog::OnEvent(info, code, parameter, record);
  }
  HRESULT nested = S_OK;
};

TEST_F(DialogManagerTest, NestedPushesWhileBusyAreIgnored) {
  const auto manager = MakeManager(240, 320);
  CComPtr<CNestingDialog> dialog(new CNestingDialog("N", &log_));
  ASSERT_TRUE(manager->OpenDialog(u"Plain", DIALOG_PUSH_CLEAR, dialog.Get()));
  EXPECT_EQ(E_FAIL, dialog->nested);
  EXPECT_EQ(1, manager->Stack().Count());
}

TEST_F(DialogManagerTest, ProxyFailsOnceTheManagerIsGone) {
  CComPtr<IDialogManager> proxy;
  {
    const auto manager = MakeManager(240, 320);
    proxy = CComPtr<IDialogManager>::Adopt(manager->GetHandler());
    EXPECT_EQ(S_OK, proxy->Invalidate(FALSE));
  }
  HWND window = reinterpret_cast<HWND>(1);
  EXPECT_EQ(E_FAIL, proxy->GetWindow(&window));
  EXPECT_EQ(nullptr, window);
  EXPECT_EQ(E_FAIL, proxy->OpenDialog(u"Plain", 1, nullptr));
  EXPECT_EQ(E_FAIL, proxy->CloseDialog());
  EXPECT_EQ(E_FAIL, proxy->Refresh());
}

// Under an overlay the dialog below is painted without its selection and darkened: black at
// alpha 200 without a system hue, 100 with one.
TEST_F(DialogManagerTest, OverlayDimsTheDialogBelow) {
  const auto manager = MakeManager(240, 320);
  const auto below = Dialog("A"), over = Dialog("B");
  ASSERT_TRUE(manager->OpenDialog(u"Paint", DIALOG_PUSH_CLEAR, below.Get()));
  ASSERT_TRUE(manager->ProcessPaint());
  EXPECT_EQ(0xF800u, layout_test::PixelAt(*manager->GetImage(), 20, 20));  // red in 565
  ASSERT_TRUE(manager->OpenDialog(u"Plain", DIALOG_PUSH_OVERLAY, over.Get()));
  ASSERT_TRUE(manager->ProcessPaint());
  // 31 + floor(-31 * 200 / 256) = 6 in the red channel
  EXPECT_EQ(static_cast<uint32_t>(6 << 11), layout_test::PixelAt(*manager->GetImage(), 20, 20));
  EXPECT_EQ(0u, layout_test::PixelAt(*manager->GetImage(), 200, 200));

  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Color", 0, nullptr, 0, 0, nullptr, &key, nullptr));
  const DWORD hue = 0x0178;  // bits 8-15 set: a hue of 120
  RegSetValueExW(key, u"BaseHue", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hue), sizeof hue);
  RegCloseKey(key);
  manager->Invalidate(FALSE);
  ASSERT_TRUE(manager->ProcessPaint());
  // 31 + floor(-31 * 100 / 256) = 18
  EXPECT_EQ(static_cast<uint32_t>(18 << 11), layout_test::PixelAt(*manager->GetImage(), 20, 20));
}

// The selected entry is highlighted under its own painting: a white wash at 100 of 255 over what
// lies below, unless its layout names a "SelectionColor" (a COLORREF, 0x00BBGGRR) and a
// "SelectionOpacity" of its own. Over the black ground, in 5-6-5 pixels.
TEST_F(DialogManagerTest, TheSelectionIsAWhiteWashUnlessTheEntryNamesItsOwn) {
  const struct {
    const char* properties;
    uint32_t pixel;
  } cases[] = {
      {"", (12u << 11) | (24u << 5) | 12u},  // white at 100: 31 * 100 / 256 = 12, 63 * 100 / 256 = 24
      {"<Int Name='SelectionColor' Value='10049064'/><Int Name='SelectionOpacity' Value='255'/>",
       (5u << 11) | (21u << 5) | 19u},  // the accent 40, 86, 153, solid
      {"<Int Name='SelectionColor' Value='255'/>", 12u << 11},  // red at the usual 100
      {"<Int Name='SelectionOpacity' Value='0'/>", 0u},         // nothing shows
  };
  std::map<std::string, std::string> documents;
  for (size_t i = 0; i < std::size(cases); ++i)
    documents["Own" + std::to_string(i)] = layout_test::SingleLayout(
        std::string("<Plugin Name='Pick' Class='Qor.LSP.Smart' BoundRect='100,100,20,20'>") + cases[i].properties + "</Plugin>");
  WriteLayouts(documents);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.properties);
    const std::string name = "Own" + std::to_string(i);
    const std::u16string document(name.begin(), name.end());
    const auto manager = MakeManager(240, 320);
    const auto dialog = Dialog("S");
    ASSERT_TRUE(manager->OpenDialog(document.c_str(), DIALOG_PUSH_CLEAR, dialog.Get()));
    const CRefPtr<CDialogContent> content = manager->Stack().Top();
    ASSERT_TRUE(content);
    ASSERT_EQ(S_OK, content->GetSite()->SelectPlugin(u"Pick"));
    ASSERT_TRUE(manager->ProcessPaint());
    EXPECT_EQ(c.pixel, layout_test::PixelAt(*manager->GetImage(), 110, 110));
    EXPECT_EQ(c.pixel, layout_test::PixelAt(*manager->GetImage(), 119, 119));
    EXPECT_EQ(0u, layout_test::PixelAt(*manager->GetImage(), 120, 110)) << "beside the entry";
  }
}

}  // namespace
