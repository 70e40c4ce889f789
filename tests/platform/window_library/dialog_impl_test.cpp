// A small dialog written with the template window library: its map, OnInitDialog filling the
// controls from the object's members by data exchange, OK reading them back (refused while a
// number field holds no number) and ending the dialog.
#include <window_library.h>

#include "temp_device.h"

#include <win/open_hook.h>

#include <gtest/gtest.h>

#include <functional>

namespace qor::test {
namespace {

// kMetric and kImperial are adjacent ids making one radio group; DDX_RADIO keeps the index of the
// checked button counted from kMetric, so units 1 checks kImperial and 0 means kMetric, as the
// checks in the first test show.
constexpr int kCity = 601, kDays = 602, kToday = 603, kMetric = 604, kImperial = 605;

class ForecastDialog : public CDialogImpl<ForecastDialog>, public CWinDataExchange<ForecastDialog> {
 public:
  enum { IDD = 300 };

  CString city = u"Oslo";
  int days = 5;
  bool today = true;
  int units = 1;  // imperial
  // Counts OK presses whose read-back failed, each of which leaves the dialog open.
  int failedExchanges = 0;
  // Holds the WM_INITDIALOG lParam, which is the value given to DoModal or Create (99 and 5 in the
  // tests).
  LPARAM initParam = 0;

  BEGIN_MSG_MAP(ForecastDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
  END_MSG_MAP()

  BEGIN_DDX_MAP(ForecastDialog)
    DDX_TEXT(kCity, city)
    DDX_INT(kDays, days)
    DDX_CHECK(kToday, today)
    DDX_RADIO(kMetric, units)
  END_DDX_MAP()

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
    initParam = lParam;
    // FALSE copies members into controls, done before the dialog shows so it opens with city
    // "Oslo", days "5" and so on.
    DoDataExchange(FALSE);
    return TRUE;
  }
  LRESULT OnOk(WORD, WORD id, HWND, BOOL&) {
    // TRUE copies controls back into members; with "seven" in the days field it fails, the dialog
    // stays open, and the test expects focus on that field.
    if (!DoDataExchange(TRUE)) {
      ++failedExchanges;
      return 0;
    }
    // EndDialog(id) makes DoModal return the command id, IDOK here.
    EndDialog(id);
    return 0;
  }
  LRESULT OnCancel(WORD, WORD id, HWND, BOOL&) {
    // No exchange on cancel, so edits in the controls never reach the members.
    EndDialog(id);
    return 0;
  }
};

class DialogImplTest : public DeviceTest {
 protected:
  void TearDown() override { qor::ui::SetOpenedHook(nullptr); }
  // Installs a one-shot hook: it clears itself before running drive, so windows opened while
  // driving do not call it again; TearDown clears it if the dialog never opened.
  void WhenOpen(std::function<void(HWND)> drive) {
    qor::ui::SetOpenedHook([drive](const qor::ui::Opened& opened) {
      qor::ui::SetOpenedHook(nullptr);
      drive(opened.window);
    });
  }
};

TEST_F(DialogImplTest, DataGoesIntoTheControlsAndComesBackOnOk) {
  ForecastDialog dialog;
  WhenOpen([&](HWND hwnd) {
    EXPECT_EQ(dialog.m_hWnd, hwnd);
    WCHAR text[32] = {};
    GetDlgItemTextW(hwnd, kCity, text, 32);
    EXPECT_EQ(std::u16string(text), u"Oslo");
    GetDlgItemTextW(hwnd, kDays, text, 32);
    EXPECT_EQ(std::u16string(text), u"5");
    EXPECT_EQ(IsDlgButtonChecked(hwnd, kToday), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(hwnd, kMetric), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(hwnd, kImperial), static_cast<UINT>(BST_CHECKED));

    SetDlgItemTextW(hwnd, kCity, u"Bergen");
    SetDlgItemTextW(hwnd, kDays, u"seven");
    CheckDlgButton(hwnd, kToday, BST_UNCHECKED);
    CheckRadioButton(hwnd, kMetric, kImperial, kMetric);
    // Sent rather than posted so the refused OK has been handled when failedExchanges is checked
    // on the next line.
    SendMessageW(hwnd, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog.failedExchanges, 1) << "no number in the days field";
    EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, kDays));
    SetDlgItemTextW(hwnd, kDays, u"7");
    // Posted so the dialog ends from its own message loop after this callback has returned.
    PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
  });
  // The 99 becomes the WM_INITDIALOG lParam that OnInitDialog stores in initParam.
  EXPECT_EQ(dialog.DoModal(nullptr, 99), IDOK);
  EXPECT_EQ(dialog.initParam, 99);
  EXPECT_EQ(dialog.city, CString(u"Bergen"));
  EXPECT_EQ(dialog.days, 7);
  EXPECT_FALSE(dialog.today);
  EXPECT_EQ(dialog.units, 0);
  // The window is gone once DoModal returns, and m_hWnd is cleared.
  EXPECT_EQ(dialog.m_hWnd, nullptr) << "the object outlives its window";
}

TEST_F(DialogImplTest, CancelLeavesTheMembersAlone) {
  ForecastDialog dialog;
  WhenOpen([&](HWND hwnd) {
    SetDlgItemTextW(hwnd, kCity, u"Bergen");
    PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
  EXPECT_EQ(dialog.city, CString(u"Oslo"));
  // The same object runs again.
  WhenOpen([&](HWND hwnd) { PostMessageW(hwnd, WM_COMMAND, IDOK, 0); });
  EXPECT_EQ(dialog.DoModal(nullptr), IDOK);
}

TEST_F(DialogImplTest, AModelessDialogIsMadeAndEnded) {
  ForecastDialog dialog;
  // Create returns after WM_INITDIALOG has been handled, so initParam is already 5 on the next
  // lines.
  HWND hwnd = dialog.Create(nullptr, 5);
  ASSERT_TRUE(hwnd);
  EXPECT_EQ(dialog.initParam, 5);
  EXPECT_EQ(dialog.GetDlgItem(kCity), GetDlgItem(hwnd, kCity));
  dialog.DestroyWindow();
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
}  // namespace qor::test
