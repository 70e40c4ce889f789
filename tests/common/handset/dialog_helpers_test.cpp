// Anchoring children, per-class dialog control set-up, the separator and the title strip.
#include "handset/dialog_helpers.h"
#include "handset/screen_helpers.h"

#include "temp_device.h"
#include "test_paths.h"
#include "wait_until.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(AnchorRect, EdgesFollowTheirMargins) {
  const RECT child{10, 20, 60, 40};  // 50 x 20 in a 200 x 100 client area
  const struct {
    DWORD flags;
    RECT expected;
  } table[] = {
      {0, {10, 20, 60, 40}},
      {ANCHOR_LEFT, {5, 20, 60, 40}},                                      // left moves, right stays
      {ANCHOR_RIGHT, {10, 20, 193, 40}},                                   // right to width - margin
      {ANCHOR_LEFT | ANCHOR_RIGHT, {5, 20, 193, 40}},                      // stretched
      {ANCHOR_LEFT | ANCHOR_KEEP_WIDTH, {5, 20, 55, 40}},                  // width kept
      {ANCHOR_RIGHT | ANCHOR_KEEP_WIDTH, {143, 20, 193, 40}},
      {ANCHOR_KEEP_WIDTH | ANCHOR_HCENTER, {75, 20, 125, 40}},             // centred
      {ANCHOR_HCENTER, {10, 20, 60, 40}},                                  // centring needs the kept width
      {ANCHOR_LEFT | ANCHOR_HCENTER, {5, 20, 195, 40}},                    // free edge mirrors the left
      {ANCHOR_RIGHT | ANCHOR_HCENTER, {7, 20, 193, 40}},                   // left becomes the right margin
      {ANCHOR_TOP | ANCHOR_BOTTOM, {10, 6, 60, 91}},
      {ANCHOR_BOTTOM | ANCHOR_KEEP_HEIGHT, {10, 71, 60, 91}},
      {ANCHOR_KEEP_HEIGHT | ANCHOR_VCENTER, {10, 40, 60, 60}},
      {ANCHOR_TOP | ANCHOR_VCENTER, {10, 6, 60, 94}},
  };
  for (const auto& r : table) {
    RECT got = AnchorRect(child, 200, 100, r.flags, 5, 6, 7, 9);
    EXPECT_TRUE(got.left == r.expected.left && got.top == r.expected.top && got.right == r.expected.right &&
                got.bottom == r.expected.bottom)
        << "flags " << std::hex << r.flags << std::dec << ": " << got.left << "," << got.top << "," << got.right << ","
        << got.bottom;
  }
}

class DialogHelpers : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"DialogHelpersTest";
    RegisterClassW(&wc);
    dialog_ = CreateWindowExW(0, u"DialogHelpersTest", u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(dialog_);
    MoveWindow(dialog_, 0, 0, 200, 100, FALSE);
  }
  void TearDown() override { DestroyWindow(dialog_); }
  HWND Child(const WCHAR* cls, DWORD style, int x, int y, int w, int h) {
    return CreateWindowExW(0, cls, u"", WS_CHILD | style, x, y, w, h, dialog_, nullptr, nullptr, nullptr);
  }
  static HFONT FontOf(HWND hwnd) { return reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)); }
  static RECT RectOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
  }
  HWND dialog_ = nullptr;
};

TEST_F(DialogHelpers, AnchorChildWindowMovesOnlyWhenNeeded) {
  HWND child = Child(WC_STATIC, 0, 10, 20, 50, 20);
  EXPECT_EQ(AnchorChildWindow(child, ANCHOR_RIGHT | ANCHOR_KEEP_WIDTH, 0, 0, 7, 0), 1);
  RECT r = RectOf(child);
  EXPECT_EQ(r.right, 193);
  EXPECT_EQ(r.right - r.left, 50);
  EXPECT_EQ(AnchorChildWindow(child, ANCHOR_RIGHT | ANCHOR_KEEP_WIDTH, 0, 0, 7, 0), 0);
}

TEST_F(DialogHelpers, InitDialogControlsByClass) {
  HWND push = Child(WC_BUTTON, BS_DEFPUSHBUTTON, 0, 0, 60, 30);
  HWND check = Child(WC_BUTTON, BS_AUTOCHECKBOX, 0, 11, 60, 30);  // odd row
  HWND even = Child(WC_BUTTON, BS_AUTOCHECKBOX, 0, 12, 60, 30);
  HWND caption = Child(WC_STATIC, 0, 0, 0, 60, 30);
  HWND grouped = Child(WC_STATIC, WS_GROUP, 0, 0, 60, 30);
  HWND edit = Child(WC_EDIT, 0, 0, 0, 60, 90);
  HWND combo = Child(WC_COMBOBOX, CBS_DROPDOWNLIST, 0, 0, 60, 200);
  SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 10);
  DIALOG_FONTS* fonts = GetDialogFonts();
  InitDialogControls(fonts, dialog_, TRUE);  // list fonts need build 23000 or later: normal fonts here
  HFONT normal = GetDialogFont(FALSE), bold = GetDialogFont(TRUE);
  EXPECT_EQ(FontOf(push), bold);
  EXPECT_EQ(FontOf(check), normal);
  EXPECT_EQ(FontOf(caption), bold);
  EXPECT_EQ(FontOf(grouped), normal);
  EXPECT_EQ(FontOf(edit), normal);
  EXPECT_EQ(FontOf(combo), normal);
  EXPECT_EQ(RectOf(check).top, 10);
  EXPECT_EQ(RectOf(even).top, 12);
  EXPECT_EQ(RectOf(edit).bottom - RectOf(edit).top, ScaleY(20));
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), ScaleY(15));
}

// The tab control is given the shared dialog font and, when its sheet goes, the default again;
// the shared font stays usable for the next sheet.
TEST_F(DialogHelpers, TabControlsGetTheDialogFontAndTheDefaultBack) {
  HWND tabs = Child(u"SysTabControl32", 0, 0, 0, 100, 30);
  HWND label = Child(WC_STATIC, 0, 0, 40, 60, 20);
  InitDialogControls(GetDialogFonts(), dialog_, FALSE);
  const HFONT normal = GetDialogFont(FALSE);
  ASSERT_EQ(FontOf(tabs), normal);
  ResetTabControlFonts(dialog_);
  EXPECT_EQ(FontOf(tabs), nullptr);
  EXPECT_EQ(FontOf(label), GetDialogFont(TRUE)) << "other controls keep theirs";
  LOGFONTW font{};
  EXPECT_NE(GetObjectW(normal, sizeof(font), &font), 0) << "the shared font was deleted";
  ResetTabControlFonts(nullptr);  // no window: nothing happens
}

TEST_F(DialogHelpers, ListFontsOnNewerBuilds) {
  qor::device_settings::Settings s;
  s.osBuild = 23090;
  ASSERT_TRUE(qor::device_settings::Write(s));
  HWND edit = Child(WC_EDIT, 0, 0, 0, 60, 90);
  InitDialogControls(GetDialogFonts(), dialog_, TRUE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)), GetListFont());
  EXPECT_EQ(RectOf(edit).bottom - RectOf(edit).top, 90);  // no height limit with the list font
}

TEST_F(DialogHelpers, SeparatorAndTitleStrip) {
  HDC dc = GetDC(dialog_);
  RECT all{0, 0, 200, 100};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawSeparatorLine(dc, 50, 120);
  EXPECT_EQ(GetPixel(dc, 0, 50), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 119, 51), RGB(0, 0, 0));  // two rows at 192 dpi
  EXPECT_EQ(GetPixel(dc, 119, 52), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 120, 50), RGB(255, 255, 255));

  DrawDialogTitle(dc, u"Settings", 40, 0, TRUE);
  EXPECT_EQ(GetPixel(dc, 199, 40), RGB(0, 0, 0));  // separator under the strip
  EXPECT_EQ(GetPixel(dc, 199, 39), GetSysColor(COLOR_WINDOW));
  // The title is in the highlight colour, the accent blue (40, 86, 153), as near as the window's
  // pixels hold it; the strip is white elsewhere.
  const auto near = [](int a, int b) { return std::abs(a - b) <= 8; };
  int highlighted = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      highlighted += near(GetRValue(c), 40) && near(GetGValue(c), 86) && near(GetBValue(c), 153);
    }
  EXPECT_GT(highlighted, 20);
  for (int y = 0; y < 40; ++y)  // the text starts after the left margin
    EXPECT_EQ(GetPixel(dc, (192 + 6) * 8 / 96 - 1, y), GetSysColor(COLOR_WINDOW));
  ReleaseDC(dialog_, dc);
}

TEST_F(DialogHelpers, HelpStartsTheViewerOnTheWeatherProgramsFileOrTheOneNamed) {
  // A stand-in viewer writes its command line where the test reads it.
  const auto viewer = device_.HostPath("Windows/PegHelp.exe");
  std::filesystem::create_directories(viewer.parent_path());
  std::filesystem::copy_file(qor::test::BuildOutput("today_launch_probe"), viewer);
  ShowHelp(u"options_units");
  ShowHelp(u"options_sync_weather", u"NimbraService.htm");
  const auto log = device_.Root() / "launches.txt";
  std::vector<std::string> lines;
  qor::test::WaitUntil([&] {
    lines.clear();
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines.size() >= 2;
  });
  std::sort(lines.begin(), lines.end());  // the two viewers may write in either order
  EXPECT_EQ(lines, (std::vector<std::string>{"PegHelp.exe file:Nimbra.htm#options_units",
                                             "PegHelp.exe file:NimbraService.htm#options_sync_weather"}));
}

}  // namespace
