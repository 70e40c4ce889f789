// The about box, opened from a page's "Menu" soft key: titled like the pages, the product name as
// a heading over the version line, notice and icon stacked from 30 pixels (at 96 dpi) below the
// top, closed by the task bar's button; at the eight screen shapes (the squares at 96, 131 and 192 dpi, the tall one too).
#include "options_screen.h"

#include "dialogs/about_box.h"
#include "picture_probes.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

class AboutBox : public OptionsScreen {
 protected:
  // Opens the about box through the page's menu; its object.
  CQorAboutDialog* OpenAbout() {
    RECT bar{};
    GetWindowRect(MenuBarOf(Page()), &bar);
    if (!TapAt(POINT{bar.right - (bar.right - bar.left) / 4, (bar.top + bar.bottom) / 2})) return nullptr;  // Menu, the right key
    const HWND popup = WaitForOpened(ui::OpenedKind::PopupMenu, 0);
    if (!popup) return nullptr;
    Call("idle 100 5000");
    if (!TapWindow(popup)) return nullptr;  // its one item, "About..."
    const HWND about = WaitForOpened(ui::OpenedKind::Dialog, 1);
    Call("idle 300 10000");
    return about ? dynamic_cast<CQorAboutDialog*>(CWnd::FromHandlePermanent(about)) : nullptr;
  }
  static int TopInClient(HWND part) {
    RECT r{};
    GetWindowRect(part, &r);
    POINT corner{r.left, r.top};
    ScreenToClient(GetParent(part), &corner);
    return corner.y;
  }
};

struct AboutCase {
  int width, height, dpi;
  int firstTop;
  const char* picture;
  uint64_t pinned;
};

// One screen a process: the program reads the screen's dots per inch once.
class AboutBoxOn : public AboutBox, public ::testing::WithParamInterface<AboutCase> {};

TEST_P(AboutBoxOn, ShowsTheProductStackedAndClosesOnOk) {
  {
    const AboutCase& c = GetParam();
    UseScreen(c.width, c.height, c.dpi);
    Open();
    CQorAboutDialog* about = OpenAbout();
    ASSERT_NE(about, nullptr) << c.picture;
    EXPECT_EQ(Text(about->PartWindow(CQorAboutDialog::kProductName)), u"QOR Weather");
    EXPECT_EQ(Text(about->PartWindow(CQorAboutDialog::kVersionLine)), u"Version 2.4.0, Build 2248");
    EXPECT_EQ(TopInClient(about->PartWindow(CQorAboutDialog::kProductName)), c.firstTop);
    RECT name{}, icon{}, client{};
    GetWindowRect(about->PartWindow(CQorAboutDialog::kNotice), &name);
    GetWindowRect(about->PartWindow(CQorAboutDialog::kIcon), &icon);
    GetClientRect(about->m_hWnd, &client);
    EXPECT_EQ(icon.top, name.bottom) << "the icon directly under the notice";
    EXPECT_EQ(icon.right - icon.left, 32 * c.dpi / 96);
    const Picture shot = Shot(c.picture);
    EXPECT_EQ(shot.Hash(), c.pinned) << "picture changed: see pictures/" << c.picture << ".png";
    // A title in the strip along the top, as the pages have.
    RECT onScreen = client;
    MapWindowPoints(about->m_hWnd, nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
    const int scale = c.dpi / 96;
    EXPECT_GE(FirstInkRow(shot, RECT{onScreen.left + 8 * scale, onScreen.top + 1, onScreen.left + 120 * scale,
                                     onScreen.top + 22 * scale}),
              0)
        << "no title";
    // The product name is a heading: its letters stand taller than the version line's.
    auto inkHeight = [&](HWND part) {
      RECT r{};
      GetWindowRect(part, &r);
      return LastInkRow(shot, r) - FirstInkRow(shot, r);
    };
    EXPECT_GE(inkHeight(about->PartWindow(CQorAboutDialog::kProductName)),
              inkHeight(about->PartWindow(CQorAboutDialog::kVersionLine)) + 2 * scale)
        << "the product name is body-sized";
    const HWND aboutWindow = about->m_hWnd;
    ASSERT_TRUE(TapDone());
    for (int i = 0; i < 100 && IsWindow(aboutWindow); ++i) Call("idle 50 1000");
    EXPECT_FALSE(IsWindow(aboutWindow));
    EXPECT_TRUE(IsWindow(sheet_)) << "back on the sheet";
    PostMessageW(sheet_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Ends());
  }
}

// The page's one soft key, Menu, is the right key as in the device's other programs: F2 opens
// its menu, F1 opens nothing.
TEST_F(AboutBox, MenuIsTheRightSoftKey) {
  UseScreen(240, 320, 96);
  Open();
  ASSERT_TRUE(Keys("f1"));
  ASSERT_TRUE(Call("idle 200 5000"));
  EXPECT_EQ(OpenedCount(ui::OpenedKind::PopupMenu), 0u) << "the left soft key opened the menu";
  ASSERT_TRUE(Keys("f2"));
  EXPECT_NE(WaitForOpened(ui::OpenedKind::PopupMenu, 0), nullptr) << "the right soft key opened nothing";
  ASSERT_TRUE(Call("idle 200 5000"));
  Shot("options_menu_right_key");
  ASSERT_TRUE(Keys("escape"));
  PostMessageW(sheet_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Ends());
}

INSTANTIATE_TEST_SUITE_P(Screens, AboutBoxOn,
                         ::testing::Values(AboutCase{240, 320, 96, 30, "options_about_240x320", 16854369170288491266ull},
                                           AboutCase{480, 640, 192, 60, "options_about_480x640", 1400572879698574468ull},
                                           AboutCase{320, 240, 96, 30, "options_about_320x240", 14749487448337697314ull},
                                           AboutCase{640, 480, 192, 60, "options_about_640x480", 17191290766901358468ull},
                                           AboutCase{320, 320, 131, 40, "options_about_320x320", 11613451518784400065ull},
                                           AboutCase{480, 480, 192, 60, "options_about_480x480", 9812850624379142276ull},
                                           AboutCase{240, 240, 96, 30, "options_about_240x240", 10437064607696143362ull},
                                           AboutCase{480, 800, 192, 60, "options_about_480x800", 16012648076021774468ull}),
                         [](const ::testing::TestParamInfo<AboutCase>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace qor::test
