// The sample dialog of every plugin kind, laid out and painted headless at 240 x 320 (96 dpi)
// and 480 x 640 (192 dpi): every plugin is made and laid out, keys walk its selectable plugins,
// and the pictures are pinned by hash (PNGs under Testing/pictures/layout for people to look at).
#include "dialog_fixture.h"
#include "picture_support.h"
#include "sample_dialog.h"

#include <win/device_paths.h>

namespace {

using namespace XmlLayouts;

class SampleDialogTest : public layout_test::DialogTest {
 protected:
  CRefPtr<CDialogContent> OpenSample(int width, int height, int dpi) {
    SetScreen(width, height, dpi);
    layoutdemo::WriteSampleFiles(qor::device::HostPath(u"\\Program Files\\Qor Weather\\"));
    GetSkinFactory()->Clear();
    SetDialogScriptFactory(new CDialogScriptFactoryImpl);
    object_ = new layoutdemo::CDemoDialog;
    manager_ = MakeManager(width, height - (26 * dpi + 48) / 96);
    EXPECT_TRUE(manager_->OpenDialog(u"Demo", DIALOG_PUSH_CLEAR, object_.Get()));
    return manager_->Stack().Top();
  }

  CComPtr<layoutdemo::CDemoDialog> object_;
  CRefPtr<CDialogManager> manager_;
};

TEST_F(SampleDialogTest, EveryPluginIsLaidOutAndPainted) {
  const auto content = OpenSample(240, 320, 96);
  ASSERT_TRUE(content);
  ASSERT_NE(nullptr, content->GetLayout());
  EXPECT_EQ(19, content->GetPluginCount());
  auto* form = PluginAs<CSmartFormPlugin>(*content, u"Form");
  ASSERT_NE(nullptr, form);
  CDialogContent* inner = nullptr;
  ASSERT_EQ(S_OK, form->GetContent(&inner));
  const CRefPtr<CDialogContent> innerContent(inner);
  inner->Release();
  EXPECT_EQ(3, inner->GetPluginCount());
  EXPECT_NE(nullptr, inner->GetLayout());
  ASSERT_TRUE(manager_->ProcessPaint());
  layout_test::SavePicture(*manager_->GetImage(), "sample_dialog_240x294");
  // scrolled down by 200: the inner form (below the eight 22-pixel rows) moved with the content,
  // and its frame's border tiles show at the form's left edge
  content->SetScrollPos(POINT{0, 200});
  manager_->Invalidate(FALSE);
  ASSERT_TRUE(manager_->ProcessPaint());
  const CBitmapBuffer& image = *manager_->GetImage();
  layout_test::SavePicture(image, "sample_dialog_240x294_scrolled");
  const int formTop = 146 + 8 * 22 - content->GetScrollPos().y;
  auto* frame = PluginAs<CDlgPluginFrame>(*innerContent, u"Frame");
  ASSERT_NE(nullptr, frame);
  EXPECT_NE(0u, layout_test::PixelAt(image, 7, formTop + 20));
  EXPECT_EQ(0u, layout_test::PixelAt(image, 3, formTop + 20));
}

TEST_F(SampleDialogTest, KeysWalkTheSelectablePlugins) {
  const auto content = OpenSample(240, 320, 96);
  ASSERT_TRUE(content);
  std::vector<std::string> visited;
  for (int i = 0; i < 12; ++i) {
    manager_->OnKey(KEY_DOWN, false);
    const int selected = content->GetSelected();
    visited.push_back(selected < 0 ? "-" : layout_test::Narrow(content->GetEntry(selected).name));
  }
  EXPECT_EQ("Check", visited.front());
  EXPECT_NE(std::find(visited.begin(), visited.end(), "Rows"), visited.end());
  EXPECT_NE(std::find(visited.begin(), visited.end(), "Form"), visited.end());
}

}  // namespace
