// The tab control as property sheets use it: one row of tabs along the bottom, chosen by taps
// and arrow keys with the parent asked first, and the page area above them.
#include <windows.h>

#include "screen_fixture.h"

#include <win/system_info.h>

#include <gtest/gtest.h>

#include <vector>

namespace qor::test {
namespace {

class TabControlTest : public ScreenFixture {
 protected:
  TabControlTest() : ScreenFixture(kSmallScreen, {u"TabTestParent", &ParentProc, WS_POPUP | WS_VISIBLE, {0, 0, 240, 300}}) {}
  void SetUp() override {
    current_ = this;
    ScreenFixture::SetUp();
    InitCommonControls();
    tabs_ = CreateWindowExW(0, WC_TABCONTROL, u"", WS_CHILD | WS_VISIBLE | TCS_BOTTOM, 0, 0, 240, 300, owner_,
                            reinterpret_cast<HMENU>(0x3020), nullptr, nullptr);
    ASSERT_TRUE(tabs_);
    for (const char16_t* title : {u"By Name", u"By Country", u"By Airport"}) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<LPWSTR>(title);
      TabCtrl_InsertItem(tabs_, 100, &item);
    }
  }
  void TearDown() override {
    ScreenFixture::TearDown();
    current_ = nullptr;
  }
  POINT TabMiddle(int index) {
    RECT r{};
    SendMessageW(tabs_, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  static LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && current_) {
      const UINT code = reinterpret_cast<NMHDR*>(lParam)->code;
      current_->heard_.push_back(code);
      if (code == TCN_SELCHANGING) current_->selectionWhenAsked_ = TabCtrl_GetCurSel(current_->tabs_);
      return code == TCN_SELCHANGING ? current_->refuse_ : 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  static TabControlTest* current_;
  HWND tabs_ = nullptr;
  std::vector<UINT> heard_;
  LRESULT refuse_ = FALSE;
  int selectionWhenAsked_ = -2;
};

TabControlTest* TabControlTest::current_ = nullptr;

TEST(TabControlNumbers, AreTheDevicesOwn) {
  EXPECT_EQ(std::u16string(WC_TABCONTROL), u"SysTabControl32");
  EXPECT_EQ(TCM_GETCURSEL, 0x130B);
  EXPECT_EQ(TCM_SETCURSEL, 0x130C);
  EXPECT_EQ(TCM_ADJUSTRECT, 0x1328);
  EXPECT_EQ(TCM_INSERTITEMW, 0x133E);
  EXPECT_EQ(TCS_MULTILINE, 0x200u);
  EXPECT_EQ(static_cast<int>(TCN_SELCHANGE), -551);
  EXPECT_EQ(static_cast<int>(TCN_SELCHANGING), -552);
}

TEST_F(TabControlTest, TabsLieInOneRowAlongTheBottomBelowThePageArea) {
  EXPECT_EQ(TabCtrl_GetItemCount(tabs_), 3);
  EXPECT_EQ(TabCtrl_GetCurSel(tabs_), -1);
  RECT first{}, second{};
  SendMessageW(tabs_, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  SendMessageW(tabs_, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  EXPECT_EQ(first.bottom, 300);
  EXPECT_EQ(second.top, first.top);
  EXPECT_EQ(second.left, first.right);
  RECT page{0, 0, 240, 300};
  TabCtrl_AdjustRect(tabs_, FALSE, &page);
  EXPECT_EQ(page.bottom, first.top);
  TabCtrl_AdjustRect(tabs_, TRUE, &page);
  EXPECT_EQ(page.bottom, 300);
  // Too many to fit: every tab narrows, and they stay in one row inside the control.
  for (int i = 0; i < 6; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(u"Another page");
    TabCtrl_InsertItem(tabs_, 100, &item);
  }
  RECT last{};
  SendMessageW(tabs_, TCM_GETITEMRECT, 8, reinterpret_cast<LPARAM>(&last));
  EXPECT_LE(last.right, 240);
  EXPECT_EQ(last.top, first.top);
}

// Four titles that do not fit 240 pixels with the usual room around them (the Add City sheet's at
// 96 dpi in the dialog font): the labels step down to a font at most two pixels smaller rather
// than touch their tabs' sides, so each tab holds its title in that font with 4 pixels either
// side, and no title is cut short.
TEST_F(TabControlTest, TitlesThatDoNotFitWithRoomAroundThemKeepClearOfTheirSides) {
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<LPWSTR>(u"By GPS");
  TabCtrl_InsertItem(tabs_, 100, &item);
  const auto tahoma = [](int height) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lstrcpyW(lf.lfFaceName, u"Tahoma");
    return CreateFontIndirectW(&lf);
  };
  HFONT font = tahoma(13), smallest = tahoma(11);
  SendMessageW(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  HDC dc = GetDC(tabs_);
  int left = 0, totalText = 0;
  const char16_t* titles[] = {u"By Name", u"By Country", u"By Airport", u"By GPS"};
  for (int i = 0; i < 4; ++i) {
    SIZE text{}, least{};
    HGDIOBJ old = SelectObject(dc, font);
    GetTextExtentPoint32W(dc, titles[i], lstrlenW(titles[i]), &text);
    SelectObject(dc, smallest);
    GetTextExtentPoint32W(dc, titles[i], lstrlenW(titles[i]), &least);
    SelectObject(dc, old);
    totalText += text.cx;
    RECT r{};
    SendMessageW(tabs_, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    EXPECT_GE(r.right - r.left, least.cx + 8) << "tab " << i << " has no room around its title";
    EXPECT_GE(r.left, left) << "tab " << i;
    left = r.right;
  }
  EXPECT_LE(left, 240);
  EXPECT_GT(totalText + 4 * 10, 240 - 4) << "the titles fit with room around them: the case shows nothing";
  ReleaseDC(tabs_, dc);
  SendMessageW(tabs_, WM_SETFONT, 0, FALSE);
  DeleteObject(font);
  DeleteObject(smallest);
}

TEST_F(TabControlTest, TapsAndArrowsChooseATabAndTheParentMayRefuse) {
  EXPECT_EQ(TabCtrl_SetCurSel(tabs_, 0), -1);
  EXPECT_TRUE(heard_.empty()) << "a choice by message is not told";
  const POINT second = TabMiddle(1);
  SendMessageW(tabs_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.x, second.y));
  EXPECT_EQ(TabCtrl_GetCurSel(tabs_), 1);
  EXPECT_EQ(heard_, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  EXPECT_EQ(selectionWhenAsked_, 0) << "asked while the old tab is still chosen";

  heard_.clear();
  SendMessageW(tabs_, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(TabCtrl_GetCurSel(tabs_), 2);
  SendMessageW(tabs_, WM_KEYDOWN, VK_RIGHT, 0);  // no tab beyond the last
  EXPECT_EQ(TabCtrl_GetCurSel(tabs_), 2);

  refuse_ = TRUE;
  SendMessageW(tabs_, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(TabCtrl_GetCurSel(tabs_), 2);
}

}  // namespace
}  // namespace qor::test
