// The Units and Sync pages' labels and buttons show their whole text at the eight screen shapes:
// the text measured in the control's own font fits inside the control (a push button keeps its
// frame clear), and each control lies whole inside its page; the Sync page is kept as a picture
// at each shape. The pages' fonts in normal and large-fonts mode.
#include "options_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace qor::test {
namespace {

struct Shape {
  const char* name;
  int width, height, dpi;
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class PageTexts : public OptionsScreen, public ::testing::WithParamInterface<Shape> {
 protected:
  // Each static label and push button of the page in front whose text is wider than it can show.
  std::vector<std::string> Clipped(int dpi) {
    std::vector<std::string> clipped;
    for (HWND control = GetWindow(Page(), GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
      WCHAR className[32] = {};
      GetClassNameW(control, className, 32);
      const bool label = _wcsicmp(className, u"Static") == 0;
      const bool button =
          _wcsicmp(className, u"Button") == 0 && (GetWindowLongW(control, GWL_STYLE) & 0xF) <= BS_DEFPUSHBUTTON;
      const std::u16string text = Text(control);
      if ((!label && !button) || text.empty()) continue;
      HDC dc = GetDC(control);
      const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
      SIZE extent{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      SelectObject(dc, old);
      ReleaseDC(control, dc);
      RECT client{};
      GetClientRect(control, &client);
      const int room = client.right - (button ? 2 * (3 * dpi / 96) : 0);
      if (extent.cx > room)
        clipped.push_back(std::string(text.begin(), text.end()) + ": " + std::to_string(extent.cx) + " > " +
                          std::to_string(room));
    }
    return clipped;
  }
  // Each control of the page in front that reaches out of the page's client area.
  std::vector<std::string> OutsideThePage() {
    RECT page{};
    GetClientRect(Page(), &page);
    MapWindowPoints(Page(), nullptr, reinterpret_cast<POINT*>(&page), 2);
    std::vector<std::string> outside;
    for (HWND control = GetWindow(Page(), GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
      if (!IsWindowVisible(control)) continue;
      RECT r{};
      GetWindowRect(control, &r);
      if (r.left < page.left || r.top < page.top || r.right > page.right || r.bottom > page.bottom) {
        const std::u16string text = Text(control);
        outside.push_back(std::to_string(GetDlgCtrlID(control)) + " " + std::string(text.begin(), text.end()));
      }
    }
    return outside;
  }
};

TEST_P(PageTexts, LabelsAndButtonsShowTheirWholeText) {
  const Shape& shape = GetParam();
  UseScreen(shape.width, shape.height, shape.dpi);
  Open();
  EXPECT_EQ(Clipped(shape.dpi), std::vector<std::string>{}) << "Units";
  EXPECT_EQ(OutsideThePage(), std::vector<std::string>{}) << "Units";
  ASSERT_TRUE(TapTab(1));
  Shot(std::string("options_sync_page_") + std::to_string(shape.width) + "x" + std::to_string(shape.height));
  EXPECT_EQ(Clipped(shape.dpi), std::vector<std::string>{}) << "Sync";
  EXPECT_EQ(OutsideThePage(), std::vector<std::string>{}) << "Sync";
}

INSTANTIATE_TEST_SUITE_P(Screens, PageTexts,
                         ::testing::Values(Shape{"Qvga", 240, 320, 96}, Shape{"Vga", 480, 640, 192},
                                           Shape{"QvgaLandscape", 320, 240, 96}, Shape{"VgaLandscape", 640, 480, 192},
                                           Shape{"Square", 240, 240, 96}, Shape{"VgaSquare", 480, 480, 192},
                                           Shape{"SmallSquare", 320, 320, 131}, Shape{"Tall", 480, 800, 192}),
                         [](const auto& info) { return std::string(info.param.name); });


// The pages' fonts: Tahoma 13 pixels at 96 dpi, 14 in large-fonts mode (the language file maps
// "_LARGE_SMALL_FONTS" to "1"), scaled to the screen; push buttons bold (700) except in
// large-fonts mode, where every font is of normal weight (400). The large size is 14, not 14
// grown once more.
struct FontCase {
  const char* name;
  int width, height, dpi;
  bool large;
  int fontHeight, buttonWeight;
};

void PrintTo(const FontCase& c, std::ostream* out) { *out << c.name; }

class PageFontSizes : public OptionsScreen, public ::testing::WithParamInterface<FontCase> {
 protected:
  static LOGFONTW FontOf(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
  }
};

TEST_P(PageFontSizes, LabelsAndButtonsGetTheProgramsFonts) {
  const FontCase& c = GetParam();
  UseScreen(c.width, c.height, c.dpi);
  if (c.large) {
    std::ofstream language(device_.HostPath("Program Files/Qor Weather/Nimbra.txt"), std::ios::binary | std::ios::app);
    language << "\n_LARGE_SMALL_FONTS|1\n";
  }
  Open(2);  // the Cache page: the size label and the Clear button
  const LOGFONTW label = FontOf(PageControl(1218)), button = FontOf(PageControl(1221));
  EXPECT_EQ(std::u16string(label.lfFaceName), u"Tahoma");
  EXPECT_EQ(label.lfHeight, c.fontHeight);
  EXPECT_EQ(label.lfWeight, FW_NORMAL);
  EXPECT_EQ(button.lfHeight, c.fontHeight);
  EXPECT_EQ(button.lfWeight, c.buttonWeight);
  EXPECT_EQ(Text(PageControl(1221)), u"Clear") << "the language file still translates";
}

INSTANTIATE_TEST_SUITE_P(Modes, PageFontSizes,
                         ::testing::Values(FontCase{"Qvga", 240, 320, 96, false, 13, FW_BOLD},
                                           FontCase{"QvgaLarge", 240, 320, 96, true, 14, FW_NORMAL},
                                           FontCase{"Vga", 480, 640, 192, false, 26, FW_BOLD},
                                           FontCase{"VgaLarge", 480, 640, 192, true, 28, FW_NORMAL}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor::test
