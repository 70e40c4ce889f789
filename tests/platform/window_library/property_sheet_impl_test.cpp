// A sheet of two pages written with the template window library, run end to end: the sheet's
// own map sees WM_INITDIALOG and the OK command first, the pages hear the sheet's notifications
// as calls, and a page exchanges its data when it starts and when it applies.
#include <window_library.h>

#include "temp_device.h"

#include <win/open_hook.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {
namespace {

constexpr int kUpdateOnAdd = 603;
// Global because the page classes cannot reach the test fixture; SetUp points it at the fixture's
// vector and TearDown clears it, and every handler appends to it so the order of calls can be
// checked.
std::vector<std::string>* heard_ = nullptr;

class SyncPage : public CPropertyPageImpl<SyncPage>, public CWinDataExchange<SyncPage> {
 public:
  enum { IDD = 310 };
  // Starts checked in the control through DoDataExchange(FALSE); the test unchecks it and OnApply
  // reads false back.
  bool updateOnAdd = true;

  BEGIN_MSG_MAP(SyncPage)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    CHAIN_MSG_MAP(CPropertyPageImpl<SyncPage>)
  END_MSG_MAP()

  BEGIN_DDX_MAP(SyncPage)
    DDX_CHECK(kUpdateOnAdd, updateOnAdd)
  END_DDX_MAP()

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    heard_->push_back("sync init");
    DoDataExchange(FALSE);
    return TRUE;
  }
  // Returning 0 accepts activation; the log shows it after "sync init", so a page is made before
  // it is activated.
  int OnSetActive() {
    heard_->push_back("sync active");
    return 0;
  }
  int OnApply() {
    heard_->push_back("sync apply");
    DoDataExchange(TRUE);
    // PSNRET_NOERROR lets the apply go on and the sheet close.
    return PSNRET_NOERROR;
  }
  // Reached from the WM_HELP sent to the sheet, since this page is the active one.
  void OnHelp() { heard_->push_back("sync help"); }
};

class SourcesPage : public CPropertyPageImpl<SourcesPage> {
 public:
  enum { IDD = 311 };
  // The title given here becomes the page's tab text, checked as "Web" on tab 1.
  explicit SourcesPage(LPCWSTR title) : CPropertyPageImpl<SourcesPage>(title) {}

  BEGIN_MSG_MAP(SourcesPage)
    CHAIN_MSG_MAP(CPropertyPageImpl<SourcesPage>)
  END_MSG_MAP()

  int OnApply() {
    heard_->push_back("sources apply");
    return PSNRET_NOERROR;
  }
  // Logged when the sheet is cancelled while this page exists.
  void OnReset() { heard_->push_back("sources reset"); }
};

class OptionsSheet : public CPropertySheetImpl<OptionsSheet> {
 public:
  SyncPage sync;
  SourcesPage sources{u"Web"};
  // Each OK handled while this is above zero is swallowed and decrements it; with 1, the second OK
  // is the first to close the sheet.
  int okRefusals = 1;  // the first OK is kept back
  HWND tabsAtStart = nullptr;

  OptionsSheet() : CPropertySheetImpl<OptionsSheet>(u"Options") {
    m_psh.dwFlags |= PSH_MAXIMIZE;
    // Pages are only registered here; their windows are made when the sheet first shows them, as
    // the second test checks.
    AddPage(sync);
    AddPage(sources);
  }

  BEGIN_MSG_MAP(OptionsSheet)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOk)
  END_MSG_MAP()

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    heard_->push_back("sheet init");
    // The tab control already exists when the sheet's WM_INITDIALOG arrives; the test expects a
    // non-null handle.
    tabsAtStart = GetTabControl();
    return 0;
  }
  LRESULT OnOk(WORD, WORD, HWND, BOOL& bHandled) {
    heard_->push_back("sheet ok");
    if (okRefusals > 0) {
      --okRefusals;
      return 0;
    }
    bHandled = FALSE;  // the sheet's own OK: apply and close
    return 0;
  }
};

class PropertySheetImplTest : public DeviceTest {
 protected:
  // Points heard_ at this fixture's vector before each test runs.
  void SetUp() override { heard_ = &heard; }
  void TearDown() override {
    qor::ui::SetOpenedHook(nullptr);
    heard_ = nullptr;
  }
  std::vector<std::string> heard;
};

TEST_F(PropertySheetImplTest, TheSheetAndItsPagesRunEndToEnd) {
  OptionsSheet sheet;
  EXPECT_EQ(sheet.GetPageCount(), 2);
  qor::ui::SetOpenedHook([&](const qor::ui::Opened& opened) {
    qor::ui::SetOpenedHook(nullptr);
    EXPECT_EQ(sheet.m_hWnd, opened.window);
    EXPECT_TRUE(sheet.tabsAtStart);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.GetActivePage(), sheet.sync.m_hWnd);
    EXPECT_EQ(sheet.sync.GetPropertySheet().m_hWnd, sheet.m_hWnd);
    EXPECT_EQ(SendMessageW(sheet.sync.GetDlgItem(kUpdateOnAdd), BM_GETCHECK, 0, 0), BST_CHECKED);
    WCHAR title[16] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title;
    item.cchTextMax = 16;
    SendMessageW(sheet.GetTabControl(), TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::u16string(title), u"Web") << "the page's own title";
    SendMessageW(sheet.sync.GetDlgItem(kUpdateOnAdd), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageW(sheet, WM_HELP, 0, 0);
    // Sent, so by the next line the refusal is done and the sheet must still be visible.
    SendMessageW(sheet, WM_COMMAND, IDOK, 0);  // kept back by the sheet's map
    EXPECT_TRUE(IsWindowVisible(sheet));
    PostMessageW(sheet, WM_COMMAND, IDOK, 0);  // the task bar's Done
  });
  // 1 is what DoModal returns after the OK that applied.
  EXPECT_EQ(sheet.DoModal(nullptr), 1);
  // "sources apply" is absent: the Web page was never shown, so it has no window to apply, and
  // "sheet ok" appears once per OK.
  EXPECT_EQ(heard, (std::vector<std::string>{"sheet init", "sync init", "sync active", "sync help", "sheet ok",
                                             "sheet ok", "sync apply"}));
  EXPECT_FALSE(sheet.sync.updateOnAdd);
  EXPECT_EQ(sheet.m_hWnd, nullptr);
  EXPECT_EQ(sheet.sync.m_hWnd, nullptr);
}

TEST_F(PropertySheetImplTest, TheStartPageIsChosenBeforeTheSheetRuns) {
  OptionsSheet sheet;
  // Choosing the start page before the sheet runs already changes the active index.
  EXPECT_TRUE(sheet.SetActivePage(1));
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  qor::ui::SetOpenedHook([&](const qor::ui::Opened& opened) {
    qor::ui::SetOpenedHook(nullptr);
    EXPECT_EQ(sheet.GetActivePage(), sheet.sources.m_hWnd);
    // The sync page was never shown, so it has no window.
    EXPECT_EQ(sheet.sync.m_hWnd, nullptr) << "made only when shown";
    PostMessageW(opened.window, WM_COMMAND, IDCANCEL, 0);
  });
  // Cancel makes DoModal return 0, and only the page that exists hears the reset.
  EXPECT_EQ(sheet.DoModal(nullptr), 0);
  EXPECT_EQ(heard, (std::vector<std::string>{"sheet init", "sources reset"}));
}

TEST_F(PropertySheetImplTest, ASheetThatNeverRunsLetsItsPagesGo) {
  OptionsSheet sheet;  // pages added, never shown: nothing leaks (the sanitiser build checks)
  EXPECT_EQ(sheet.GetPageCount(), 2);
}

}  // namespace
}  // namespace qor::test
