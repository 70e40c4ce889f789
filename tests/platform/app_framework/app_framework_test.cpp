// A tiny program written in the application framework's shape: its application object runs a
// dialog whose message map, data exchange and command states are driven as the dialog runs,
// and a sheet of two pages whose pages are made when shown and told of the sheet's end.
#include <app_framework.h>

#include "temp_device.h"

#include <win/message_box.h>
#include <win/open_hook.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qor::test {
namespace {

// Control ids in dialog template 700, looked up with GetDlgItem by the drivers below.
constexpr int kUnit = 701, kUpdate = 702, kFolder = 703, kDefaults = 704;
// Command ids of the items in the first popup of menu 740: kMetric has a state handler, kAbout a
// command handler, and kHelp neither, which is why the popup shows it greyed.
constexpr UINT kMetric = 801, kAbout = 802, kHelp = 803;

// The dialog under test: its fields are moved to and from the controls by DoDataExchange, and its
// handlers are reached only through the message map below.
class UnitsDialog : public CDialog {
 public:
  UnitsDialog() : CDialog(700) {}

  // Combo index, starting on the second item.
  int unit = 1;
  bool update = true;
  CString folder = u"\\Cache\\";
  int unitChanges = 0;
  int abouts = 0;
  LPARAM helpParam = 0;

  // Runs in both directions: filling the controls when the dialog starts and on UpdateData(FALSE),
  // reading them back on OK. DDV_MaxChars refuses a folder over 10 characters, so u"\\Storage
  // Card\\" (14) keeps the dialog open while u"\\Data\\" (6) passes.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_CBIndex(dx, kUnit, unit);
    DDX_Check(dx, kUpdate, update);
    DDX_Text(dx, kFolder, folder);
    DDV_MaxChars(dx, folder, 10);
  }

 protected:
  void OnUnitChange() { ++unitChanges; }
  // Changes the fields, then UpdateData(FALSE) writes them to the controls; without it the folder
  // box would still show the old text.
  void OnDefaults() {
    unit = 0;
    folder = u"\\Temp\\";
    UpdateData(FALSE);
  }
  void OnAbout() {
    ++abouts;
    AfxMessageBox(u"Units 1.0");
  }
  // Goes by the field `unit`, not by the combo, so the check changes only once the field does.
  void OnUpdateMetric(CCmdUI* state) { state->SetCheck(unit == 0); }
  LRESULT OnHelp(WPARAM, LPARAM lParam) {
    helpParam = lParam;
    return TRUE;
  }

  DECLARE_MESSAGE_MAP()
};

// ON_WM_INITMENUPOPUP is what makes a popup ask this map for its item states; without it no item
// would be checked or greyed.
BEGIN_MESSAGE_MAP(UnitsDialog, CDialog)
  ON_CBN_SELCHANGE(kUnit, OnUnitChange)
  ON_BN_CLICKED(kDefaults, OnDefaults)
  ON_COMMAND(kAbout, OnAbout)
  ON_UPDATE_COMMAND_UI(kMetric, OnUpdateMetric)
  ON_WM_INITMENUPOPUP()
  ON_MESSAGE(WM_HELP, OnHelp)
END_MESSAGE_MAP()

// A page that writes down what the sheet tells it.
class LoggingPage : public CPropertyPage {
 public:
  // `log` is shared with the other page and must outlive this one.
  LoggingPage(UINT templateId, std::string name, std::vector<std::string>* log)
      : CPropertyPage(templateId), m_name(std::move(name)), m_log(log) {}

  BOOL OnInitDialog() override {
    m_log->push_back("init " + m_name);
    return CPropertyPage::OnInitDialog();
  }
  BOOL OnSetActive() override {
    m_log->push_back("setactive " + m_name);
    return CPropertyPage::OnSetActive();
  }
  // These override the base and only log, so a page's end is seen without the base's handling.
  void OnOK() override { m_log->push_back("ok " + m_name); }
  void OnCancel() override { m_log->push_back("cancel " + m_name); }

 private:
  std::string m_name;
  std::vector<std::string>* m_log;
};

// Page on template 710 whose check box 711 feeds `update`.
class SyncPage : public LoggingPage {
 public:
  explicit SyncPage(std::vector<std::string>* log) : LoggingPage(710, "sync", log) {}
  bool update = false;
  void DoDataExchange(CDataExchange* dx) override { DDX_Check(dx, 711, update); }
};

class CachePage : public LoggingPage {
 public:
  // The title replaces the one the sheet would take from the template.
  explicit CachePage(std::vector<std::string>* log) : LoggingPage(720, "cache", log) {
    SetTitle(u"Folder");
  }
  CString folder = u"\\Cache\\";
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 721, folder); }
};

// The program: the dialog, then the sheet opening on its second page; nothing more to run.
class TinyApp : public CWinApp {
 public:
  // The name becomes the caption of AfxMessageBox, as the popup test checks.
  TinyApp() : CWinApp(u"Tiny Units") {}

  std::function<void()> body;
  // Returning FALSE ends the program at once, and AfxWinMain then returns ExitInstance's 7.
  BOOL InitInstance() override {
    body();
    return FALSE;
  }
  int ExitInstance() override { return 7; }
};

class AppFramework : public DeviceTest {
 protected:
  // Clears the hook so that no later test's dialogs reach drivers that point into this destroyed
  // fixture.
  void TearDown() override { ui::SetOpenedHook(nullptr); }
  // Drives each dialog that opens, in turn.
  void WhenOpen(std::vector<std::function<void(HWND)>> drivers) {
    drivers_ = std::move(drivers);
    // Only dialogs count, each driver runs once in the order given, and any dialog beyond the last
    // driver is left alone.
    ui::SetOpenedHook([this](const ui::Opened& opened) {
      if (opened.kind != ui::OpenedKind::Dialog || next_ >= drivers_.size()) return;
      drivers_[next_++](opened.window);
    });
  }
  // Reads at most 63 characters, enough for the texts compared here.
  static std::u16string Text(HWND window) {
    WCHAR text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
  }
  // "checked", "greyed", both or "".
  static std::string ItemState(HMENU menu, UINT id) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    GetMenuItemInfoW(menu, id, FALSE, &info);
    std::string state = info.fState & MFS_CHECKED ? "checked" : "";
    // A menu item with both flags gives "checked greyed".
    if (info.fState & MFS_GRAYED) state += state.empty() ? "greyed" : " greyed";
    return state;
  }

  TinyApp app_;
  std::vector<std::function<void(HWND)>> drivers_;
  size_t next_ = 0;
};

// The combo moves to 0 but `unit` stays 1 until OK reads it. Defaults then sets it to 0, a
// too-long folder makes OK fail, and the second OK reads `unit` 0, the unchecked box and
// u"\\Data\\".
TEST_F(AppFramework, TheDialogRunsItsMapAndExchangesItsDataBothWays) {
  UnitsDialog dialog;
  INT_PTR result = 0;
  app_.body = [&] { result = dialog.DoModal(); };
  WhenOpen({[&](HWND hwnd) {
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &dialog);
    HWND unit = GetDlgItem(hwnd, kUnit);
    EXPECT_EQ(SendMessageW(unit, CB_GETCOUNT, 0, 0), 2) << "items from the dialog's initialisation data";
    EXPECT_EQ(SendMessageW(unit, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(GetDlgItem(hwnd, kUpdate), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(Text(GetDlgItem(hwnd, kFolder)), u"\\Cache\\");

    SendMessageW(unit, CB_SETCURSEL, 0, 0);
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kUnit, CBN_SELCHANGE), reinterpret_cast<LPARAM>(unit));
    EXPECT_EQ(dialog.unitChanges, 1);
    EXPECT_EQ(dialog.unit, 1) << "nothing read before OK";

    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kDefaults, BN_CLICKED), 0);
    EXPECT_EQ(Text(GetDlgItem(hwnd, kFolder)), u"\\Temp\\");

    SendMessageW(hwnd, WM_HELP, 0, 0x1234);
    EXPECT_EQ(dialog.helpParam, 0x1234);

    // Too long a folder: OK reads the controls, refuses, and the dialog stays.
    SetWindowTextW(GetDlgItem(hwnd, kFolder), u"\\Storage Card\\");
    SendMessageW(hwnd, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, kFolder));

    SetWindowTextW(GetDlgItem(hwnd, kFolder), u"\\Data\\");
    SendMessageW(GetDlgItem(hwnd, kUpdate), BM_SETCHECK, BST_UNCHECKED, 0);
    // Posted rather than sent, so the dialog ends only after this driver has returned.
    PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
  }});
  EXPECT_EQ(AfxWinMain(), 7) << "InitInstance said no: the program ends with ExitInstance's code";
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.unit, 0);
  EXPECT_FALSE(dialog.update);
  EXPECT_EQ(dialog.folder, CString(u"\\Data\\"));
  // DoModal has destroyed the window and detached the handle before returning.
  EXPECT_EQ(dialog.m_hWnd, nullptr);
}

// WM_CLOSE ends with IDCANCEL without reading the controls, so the text typed into the folder box
// is lost.
TEST_F(AppFramework, CancelReadsNothingBack) {
  UnitsDialog dialog;
  app_.body = [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); };
  WhenOpen({[&](HWND hwnd) {
    SetWindowTextW(GetDlgItem(hwnd, kFolder), u"\\Data\\");
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
  }});
  AfxWinMain();
  EXPECT_EQ(dialog.folder, CString(u"\\Cache\\"));
}

TEST_F(AppFramework, APopupAsksTheMapForItsItemsStatesAndACommandReachesItsHandler) {
  UnitsDialog dialog;
  app_.body = [&] { dialog.DoModal(); };
  WhenOpen({[&](HWND hwnd) {
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(740));
    ASSERT_NE(menu, nullptr);
    HMENU popup = GetSubMenu(menu, 0);
    // The popup is sent to the dialog as a menu opening would be; the dialog never shows it.
    SendMessageW(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    EXPECT_EQ(ItemState(popup, kMetric), "") << "its state handler leaves it unchecked while the unit is not metric";
    EXPECT_EQ(ItemState(popup, kAbout), "") << "a command with a handler stays enabled";
    EXPECT_EQ(ItemState(popup, kHelp), "greyed") << "no handler";
    // Only the field changes, with no UpdateData, yet the next opening of the popup checks the
    // item.
    dialog.unit = 0;
    SendMessageW(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    EXPECT_EQ(ItemState(popup, kMetric), "checked");
    DestroyMenu(menu);

    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kAbout, 0), 0);
    EXPECT_EQ(dialog.abouts, 1);
    PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  }});
  AfxWinMain();
  const std::vector<std::string> boxes = ui::MessageBoxLog();
  ASSERT_EQ(boxes.size(), 1u);
  // Everything after the last '|' is cut off, so only the caption and the text are compared.
  EXPECT_EQ(boxes[0].substr(0, boxes[0].rfind('|')), "Tiny Units|Units 1.0") << "the application's name as caption";
}

class AppFrameworkSheet : public AppFramework {
 protected:
  // The sheet of both pages on its second page; `drive` runs once it shows.
  INT_PTR RunSheet(std::function<void(CPropertySheet&, HWND)> drive) {
    INT_PTR result = 0;
    // The third argument opens the sheet on page index 1, the cache page.
    CPropertySheet sheet(u"Options", nullptr, 1);
    sheet.AddPage(&sync_);
    sheet.AddPage(&cache_);
    app_.body = [&] { result = sheet.DoModal(); };
    WhenOpen({[&](HWND hwnd) { drive(sheet, hwnd); }});
    AfxWinMain();
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    return result;
  }

  std::vector<std::string> log_;
  // The pages are fixture members, so their log and fields are still there to check after the
  // sheet is gone.
  SyncPage sync_{&log_};
  CachePage cache_{&log_};
};

// The sync page is never shown, so it is never made, read or told of OK, and its `update` keeps
// false.
TEST_F(AppFrameworkSheet, OKReadsTheShownPagesAndAppliesOnlyThem) {
  const INT_PTR result = RunSheet([&](CPropertySheet& sheet, HWND hwnd) {
    EXPECT_EQ(sheet.m_hWnd, hwnd);
    EXPECT_EQ(Text(hwnd), u"Options");
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.GetActivePage(), &cache_);
    EXPECT_EQ(sync_.m_hWnd, nullptr) << "the first page is made only when it shows";
    EXPECT_EQ(Text(GetDlgItem(cache_.m_hWnd, 721)), u"\\Cache\\");
    SetWindowTextW(GetDlgItem(cache_.m_hWnd, 721), u"\\Data\\");
    PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(log_, (std::vector<std::string>{"init cache", "setactive cache", "ok cache"}));
  EXPECT_EQ(cache_.folder, CString(u"\\Data\\")) << "read as the page was left";
  EXPECT_FALSE(sync_.update);
}

// Moving to page 0 reads the cache page first. Closing then cancels both pages that were made, the
// front one first, and reads neither.
TEST_F(AppFrameworkSheet, LeavingAPageReadsItAndClosingCancelsTheShownPages) {
  const INT_PTR result = RunSheet([&](CPropertySheet& sheet, HWND hwnd) {
    SetWindowTextW(GetDlgItem(cache_.m_hWnd, 721), u"\\Data\\");
    ASSERT_TRUE(sheet.SetActivePage(0));
    EXPECT_EQ(cache_.folder, CString(u"\\Data\\")) << "read when the page was left";
    ASSERT_NE(sync_.m_hWnd, nullptr);
    SendMessageW(GetDlgItem(sync_.m_hWnd, 711), BM_SETCHECK, BST_CHECKED, 0);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(log_, (std::vector<std::string>{"init cache", "setactive cache", "init sync", "setactive sync",
                                             "cancel sync", "cancel cache"}));
  EXPECT_FALSE(sync_.update) << "the page in front when cancelled is not read";
}

}  // namespace
}  // namespace qor::test
