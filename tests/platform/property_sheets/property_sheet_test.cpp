// Property sheets driven headless: pages made only when they first show, the start page, apply
// and reset only for pages that were shown, a page refusing to be left or to apply, and the
// sheet's messages.
#include <windows.h>

#include "sample_sheet.h"
#include "temp_device.h"

#include <win/open_hook.h>
#include <win/property_sheet.h>
#include <win/shell.h>
#include <win/structure_sizes.h>
#include <win/system_info.h>
#include <win/window_rects.h>
#include <win/window_state.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qor::test {
namespace {

// A page template: a child dialog with a caption (the tab's title) and no controls.
struct PageTemplate {
  // The header is followed by menu and class words of 0 and then the caption, 100 by 100 dialog
  // units. A title must fit in 15 characters plus its terminator.
  DLGTEMPLATE header{};
  WORD menu = 0, windowClass = 0;
  WCHAR caption[16] = {};
  explicit PageTemplate(const char16_t* title, DWORD style = WS_CHILD | DS_CONTROL) {
    header.style = style;
    header.cx = 100;
    header.cy = 100;
    std::char_traits<char16_t>::copy(caption, title, std::char_traits<char16_t>::length(title) + 1);
  }
};

// The test and the callbacks share this through log_. refusingPage picks the one page that answers
// PSN_APPLY with applyAnswer and PSN_KILLACTIVE with leaveAnswer.
struct Log {
  std::vector<std::string> lines;
  LRESULT applyAnswer = PSNRET_NOERROR;
  LRESULT leaveAnswer = FALSE;
  int refusingPage = -1;
  int unmadePage = -1;  // its callback refuses PSPCB_CREATE
  HWND owner = nullptr;
  bool ownerEnabledAtStart = true;
  bool enableOwner = false;  // the sheet enables its owner again as it starts
};
// SetUp sets this and TearDown clears it. The callbacks use it without checking for null, so they
// may only run between the two.
Log* log_ = nullptr;

// At WM_INITDIALOG, lParam is the page's PROPSHEETPAGEW. Its lParam, the page index, is kept in
// DWLP_USER so that later messages can log it.
INT_PTR CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, page->lParam);
    log_->lines.push_back("init " + std::to_string(page->lParam));
    return TRUE;
  }
  const int index = static_cast<int>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (message == WM_COMMAND) {
    log_->lines.push_back("command " + std::to_string(LOWORD(wParam)) + " " + std::to_string(index));
    return TRUE;
  }
  if (message != WM_NOTIFY) return FALSE;
  const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
  // Only the five notifications that NotificationName names are logged. Every notification still
  // gets an answer below.
  if (const char* name = sample_sheet::NotificationName(code)) log_->lines.push_back(std::string(name) + " " + std::to_string(index));
  LRESULT answer = 0;
  if (index == log_->refusingPage && code == PSN_APPLY) answer = log_->applyAnswer;
  if (index == log_->refusingPage && code == PSN_KILLACTIVE) answer = log_->leaveAnswer;
  // A dialog procedure returns a notification's result through DWLP_MSGRESULT and returns TRUE.
  // For the refusing page, a leave answer of TRUE keeps the page in front and PSNRET_INVALID stops
  // the apply.
  SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, answer);
  return TRUE;
}

// Returning 0 for PSPCB_CREATE refuses to make the page that unmadePage names. Creation and
// release are logged for every page.
UINT CALLBACK PageCallback(HWND, UINT message, PROPSHEETPAGEW* page) {
  if (message == PSPCB_CREATE) {
    log_->lines.push_back("create " + std::to_string(page->lParam));
    if (page->lParam == log_->unmadePage) return 0;
  }
  if (message == PSPCB_RELEASE) log_->lines.push_back("release " + std::to_string(page->lParam));
  return 1;
}

// Runs when the sheet is initialized. It records whether the owner is already disabled then, and
// may enable it again.
int CALLBACK SheetCallback(HWND sheet, UINT message, LPARAM) {
  if (message != PSCB_INITIALIZED) return 0;
  log_->lines.push_back(sheet ? "sheet ready" : "sheet ready without window");
  if (log_->owner) {
    log_->ownerEnabledAtStart = IsWindowEnabled(log_->owner) != FALSE;
    if (log_->enableOwner) EnableWindow(log_->owner, TRUE);
  }
  return 0;
}

class PropertySheetTest : public DeviceTest {
 protected:
  // Each test starts with three pages built from in-memory templates, with lParam set to 0, 1 and
  // 2.
  void SetUp() override {
    log_ = &log;
    InitCommonControls();
    for (int i = 0; i < 3; ++i) {
      PROPSHEETPAGEW page{};
      // The numbers test pins this size at 40.
      page.dwSize = qor::sizes::kPropSheetPage;  // as the device's code fills it in
      page.dwFlags = PSP_DLGINDIRECT | PSP_USECALLBACK;
      page.pResource = &templates[i].header;
      page.pfnDlgProc = &PageProc;
      page.pfnCallback = &PageCallback;
      page.lParam = i;
      pages[i] = CreatePropertySheetPageW(&page);
      ASSERT_TRUE(pages[i]);
    }
    header.dwSize = qor::sizes::kPropSheetHeader;
    header.dwFlags = PSH_USECALLBACK | PSH_MAXIMIZE;
    header.pszCaption = u"Add City";
    header.nPages = 3;
    header.phpage = pages;
    header.pfnCallback = &SheetCallback;
  }
  // The hook is cleared here too, for a sheet that failed before drive ran.
  void TearDown() override {
    qor::ui::SetOpenedHook(nullptr);
    log_ = nullptr;
  }
  // Runs the sheet; `drive` runs once it shows, inside its modal loop.
  INT_PTR Run(std::function<void(HWND)> drive) {
    // The hook removes itself before calling drive, so windows opened while driving do not run it
    // again.
    qor::ui::SetOpenedHook([drive](const qor::ui::Opened& opened) {
      qor::ui::SetOpenedHook(nullptr);
      drive(opened.window);
    });
    // This is modal and returns once the sheet closes. In these tests it returns 1 for OK, 0 for
    // Cancel and -1 for failure.
    return PropertySheetW(&header);
  }
  // Pick imitates a tap by sending a button press and release at the center of the tab's
  // rectangle, in the tab control's own coordinates.
  void Pick(HWND sheet, int index) {
    HWND tabs = PropSheet_GetTabControl(sheet);
    RECT r{};
    SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    SendMessageW(tabs, WM_LBUTTONUP, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }

  Log log;
  // The third template asks for a visible pop-up with a caption. The layout test shows the sheet
  // makes it a plain child anyway.
  PageTemplate templates[3] = {PageTemplate(u"By Name"), PageTemplate(u"By Country"), PageTemplate(u"By GPS", WS_POPUP | WS_CAPTION | WS_VISIBLE)};
  HPROPSHEETPAGE pages[3] = {};
  PROPSHEETHEADERW header{};
};

// Pins the message, notification and flag values, the two structure sizes, and that PSHNOTIFY's
// lParam follows NMHDR directly.
TEST(PropertySheetNumbers, AreTheDevicesOwn) {
  EXPECT_EQ(PSM_SETCURSEL, 0x0465);
  EXPECT_EQ(PSM_GETTABCONTROL, 0x0474);
  EXPECT_EQ(PSM_GETCURRENTPAGEHWND, 0x0476);
  EXPECT_EQ(static_cast<int>(PSN_SETACTIVE), -200);
  EXPECT_EQ(static_cast<int>(PSN_KILLACTIVE), -201);
  EXPECT_EQ(static_cast<int>(PSN_APPLY), -202);
  EXPECT_EQ(static_cast<int>(PSN_RESET), -203);
  EXPECT_EQ(static_cast<int>(PSN_HELP), -205);
  EXPECT_EQ(PSH_USECALLBACK, 0x100u);
  EXPECT_EQ(PSH_MAXIMIZE, 0x2000u);
  EXPECT_EQ(PSP_USETITLE, 0x8u);
  EXPECT_EQ(PSP_USECALLBACK, 0x80u);
  EXPECT_EQ(PSCB_INITIALIZED, 1);
  EXPECT_EQ(PSPCB_CREATE, 2);
  EXPECT_EQ(qor::sizes::kPropSheetHeader, 40u);
  EXPECT_EQ(qor::sizes::kPropSheetPage, 40u);
  EXPECT_EQ(offsetof(PSHNOTIFY, lParam), sizeof(NMHDR));
}

// The sheet starts on page 1, so only page 1 is made at first. Page 0 is never shown, so only
// pages 1 and 2 apply, yet all three are released.
TEST_F(PropertySheetTest, PagesAreMadeWhenFirstShownAndOnlyShownPagesApply) {
  header.nStartPage = 1;
  HWND seenTabs = nullptr;
  std::u16string secondTitle;
  const INT_PTR result = Run([&](HWND sheet) {
    // The sheet callback runs before the start page is made.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"sheet ready", "create 1", "init 1", "setactive 1"}));
    seenTabs = PropSheet_GetTabControl(sheet);
    EXPECT_EQ(GetDlgCtrlID(seenTabs), 0x3020);
    EXPECT_EQ(TabCtrl_GetCurSel(seenTabs), 1);
    WCHAR title[32] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title;
    item.cchTextMax = 32;
    SendMessageW(seenTabs, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    secondTitle = title;
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    EXPECT_EQ(GetParent(page), sheet);
    EXPECT_TRUE(IsWindowVisible(page));

    log.lines.clear();
    Pick(sheet, 2);  // a tap on the third tab
    // The page being left hears killactive before the new page is made.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"killactive 1", "create 2", "init 2", "setactive 2"}));
    EXPECT_FALSE(IsWindowVisible(page));
    log.lines.clear();
    // The message is posted, so the sheet handles it in its own loop after drive returns.
    PostMessageW(sheet, WM_COMMAND, IDOK, 0);  // the task bar's Done
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(secondTitle, u"By Country") << "the template's caption";
  // The current page hears killactive, then the shown pages apply in index order.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"killactive 2", "apply 1", "apply 2", "release 0", "release 1",
                                                  "release 2"}));
  EXPECT_FALSE(IsWindow(seenTabs));
}

// Page 0 first refuses to be left and then refuses to apply.
TEST_F(PropertySheetTest, APageMayRefuseToBeLeftOrToApply) {
  log.refusingPage = 0;
  log.leaveAnswer = TRUE;
  log.applyAnswer = PSNRET_INVALID;
  const INT_PTR result = Run([&](HWND sheet) {
    Pick(sheet, 1);
    EXPECT_EQ(TabCtrl_GetCurSel(PropSheet_GetTabControl(sheet)), 0) << "page 0 would not be left";
    log.leaveAnswer = FALSE;
    EXPECT_TRUE(PropSheet_SetCurSel(sheet, nullptr, 1));
    log.lines.clear();
    // OK: page 0 refuses to apply and comes back to the front; the sheet stays.
    SendMessageW(sheet, WM_COMMAND, IDOK, 0);
    // Page 0 refuses to apply, so page 1 never hears apply. Page 0 comes back to the front and the
    // sheet stays open.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"killactive 1", "apply 0", "setactive 0"}));
    EXPECT_EQ(TabCtrl_GetCurSel(PropSheet_GetTabControl(sheet)), 0);
    // Cancel: the pages that were shown reset.
    log.lines.clear();
    PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(result, 0);
  // Only the first two lines are checked.
  EXPECT_EQ(std::vector<std::string>(log.lines.begin(), log.lines.begin() + 2),
            (std::vector<std::string>{"reset 0", "reset 1"}));
}

// Help and the commands the sheet does not know itself (its soft-key bar's) go to the page in front.
TEST_F(PropertySheetTest, HelpAndOtherCommandsGoToTheCurrentPageAndTitlesMayBeTheRecordsOwn) {
  // A single page is given as a record, with PSH_PROPSHEETPAGE. Its tab title comes from pszTitle,
  // and without a callback no create or release lines are logged.
  PROPSHEETPAGEW titled{};
  titled.dwSize = sizeof titled;
  titled.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
  titled.pResource = &templates[0].header;
  titled.pszTitle = u"Units";
  titled.pfnDlgProc = &PageProc;
  titled.lParam = 7;
  header.dwFlags = PSH_PROPSHEETPAGE;
  header.nPages = 1;
  header.ppsp = &titled;
  // The pages SetUp made are never given to this sheet, so they are destroyed here.
  for (HPROPSHEETPAGE page : pages) DestroyPropertySheetPage(page);
  log.lines.clear();
  const INT_PTR result = Run([&](HWND sheet) {
    WCHAR title[32] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title;
    item.cchTextMax = 32;
    SendMessageW(PropSheet_GetTabControl(sheet), TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::u16string(title), u"Units");
    SendMessageW(sheet, WM_HELP, 0, 0);
    // The sheet does not handle this command id itself, so it reaches the page in front with the
    // id unchanged.
    SendMessageW(sheet, WM_COMMAND, 32784, 0);
    PostMessageW(sheet, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"init 7", "setactive 7", "help 7", "command 32784 7", "killactive 7",
                                                  "apply 7"}));
}

TEST_F(PropertySheetTest, FillsTheWorkAreaWithTabsAlongTheBottomAndAsksForTheDoneButton) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const INT_PTR result = Run([&](HWND sheet) {
    RECT outer{};
    GetWindowRect(sheet, &outer);
    EXPECT_EQ(outer.left, work.left);
    EXPECT_EQ(outer.top, work.top);
    EXPECT_EQ(outer.right, work.right);
    EXPECT_EQ(outer.bottom, work.bottom);
    auto state = qor::window_state::Read(sheet);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->fullScreen & QOR_SHELL_DONEBUTTON);
    WCHAR caption[32] = {};
    GetWindowTextW(sheet, caption, 32);
    EXPECT_EQ(std::u16string(caption), u"Add City");

    RECT client{}, tabs{}, page{};
    GetClientRect(sheet, &client);
    GetWindowRect(PropSheet_GetTabControl(sheet), &tabs);
    GetWindowRect(PropSheet_GetCurrentPageHwnd(sheet), &page);
    // The client bottom is turned into screen coordinates so it can be compared with the window
    // rectangles.
    POINT clientBottom{0, client.bottom};
    ClientToScreen(sheet, &clientBottom);
    EXPECT_EQ(tabs.bottom, clientBottom.y) << "the tabs along the bottom";
    EXPECT_GT(tabs.bottom, tabs.top);
    EXPECT_EQ(page.bottom, tabs.top) << "the page fills what the tabs leave";
    // client.left is 0, so client.right is the client width.
    EXPECT_EQ(page.right - page.left, client.right);

    // A page whose template asks for a pop-up frame is a plain child all the same.
    Pick(sheet, 2);
    HWND third = PropSheet_GetCurrentPageHwnd(sheet);
    const LONG style = GetWindowLongW(third, GWL_STYLE);
    EXPECT_EQ(GetParent(third), sheet);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & WS_POPUP);
    EXPECT_EQ(style & WS_CAPTION, 0);
    RECT thirdRect{};
    GetWindowRect(third, &thirdRect);
    EXPECT_EQ(thirdRect.bottom, tabs.top);
    PostMessageW(sheet, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(result, 1);
}

// The input panel coming up takes the foot of the work area: the sheet follows it, so that its
// tabs stay in sight above the panel, and grows back when the panel goes.
TEST_F(PropertySheetTest, FollowsTheWorkAreaAsTheInputPanelComesAndGoes) {
  const INT_PTR result = Run([&](HWND sheet) {
    // Pumps messages until the sheet's bottom reaches the target, or for 1000 turns of at most
    // about 10 ms each. It returns the last bottom seen, so a failure shows it.
    auto pumpUntil = [&](LONG bottom) {
      RECT r{};
      for (int i = 0; i < 1000 && (GetWindowRect(sheet, &r), r.bottom != bottom); ++i) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        else MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      }
      return r.bottom;
    };
    // 480 x 640 at 192 dpi: the panel is 160 pixels high.
    for (const auto& [state, bottom] : {std::pair{SIP_UP, 480L}, std::pair{SIP_DOWN, 640L}}) {
      SHSipPreference(sheet, state);
      EXPECT_EQ(pumpUntil(bottom), bottom);
      RECT tabs{}, page{};
      GetWindowRect(PropSheet_GetTabControl(sheet), &tabs);
      GetWindowRect(PropSheet_GetCurrentPageHwnd(sheet), &page);
      EXPECT_EQ(tabs.bottom, bottom) << "the tabs just above the panel";
      EXPECT_GT(tabs.bottom, tabs.top);
      EXPECT_EQ(page.bottom, tabs.top) << "the page fills what the tabs leave";
    }
    PostMessageW(sheet, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(result, 1);
}

// The callback refuses page 1, so tapping its tab keeps page 0 in front. Selecting it by handle
// fails, but page 2's handle selects page 2 even though index 0 is passed.
TEST_F(PropertySheetTest, APageWhoseCallbackRefusesIsNeverShown) {
  log.unmadePage = 1;
  const INT_PTR result = Run([&](HWND sheet) {
    HWND first = PropSheet_GetCurrentPageHwnd(sheet);
    Pick(sheet, 1);
    EXPECT_EQ(TabCtrl_GetCurSel(PropSheet_GetTabControl(sheet)), 0);
    EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), first);
    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_FALSE(PropSheet_SetCurSel(sheet, pages[1], 0));
    EXPECT_TRUE(PropSheet_SetCurSel(sheet, pages[2], 0)) << "the page handle chooses, not the index";
    EXPECT_EQ(TabCtrl_GetCurSel(PropSheet_GetTabControl(sheet)), 2);
    PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(result, 0);
}

// The start page, 0, is refused, so the sheet returns -1 and drive never runs.
TEST_F(PropertySheetTest, ASheetWhoseStartPageCannotBeMadeFails) {
  log.unmadePage = 0;
  bool opened = false;
  EXPECT_EQ(Run([&](HWND) { opened = true; }), -1);
  EXPECT_FALSE(opened);
  EXPECT_EQ(log.lines.back(), "release 2") << "the pages are let go all the same";
}

// The sheet disables its owner before the callback runs, in both rounds. In the second round the
// callback enables it again, so it stays enabled while the sheet runs, and either way it is
// enabled after the sheet closes.
TEST_F(PropertySheetTest, TheOwnerIsDisabledBeforeTheSheetStartsSoTheSheetMayKeepItEnabled) {
  HWND owner = CreateWindowExW(0, u"STATIC", u"owner", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner);
  header.hwndParent = owner;
  log.owner = owner;
  for (bool enable : {false, true}) {
    SCOPED_TRACE(enable ? "enabled again by the sheet" : "left disabled");
    log.enableOwner = enable;
    // The first sheet released the pages SetUp made, so the second round makes new ones. They have
    // no callback, and lParam is 0.
    if (enable) {
      for (int i = 0; i < 3; ++i) {
        PROPSHEETPAGEW page{};
        page.dwSize = sizeof page;
        page.dwFlags = PSP_DLGINDIRECT;
        page.pResource = &templates[i].header;
        page.pfnDlgProc = &PageProc;
        pages[i] = CreatePropertySheetPageW(&page);
      }
    }
    bool enabledWhileRunning = true;
    Run([&](HWND sheet) {
      enabledWhileRunning = IsWindowEnabled(owner) != FALSE;
      PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(log.ownerEnabledAtStart);
    EXPECT_EQ(enabledWhileRunning, enable);
    EXPECT_TRUE(IsWindowEnabled(owner)) << "enabled once the sheet is gone";
  }
  DestroyWindow(owner);
}

// A dwSize of 12, zero pages and a null header each return -1. These pages never reached a sheet,
// so the test destroys them itself.
TEST_F(PropertySheetTest, ABadHeaderIsRefused) {
  PROPSHEETHEADERW bad = header;
  bad.dwSize = 12;
  EXPECT_EQ(PropertySheetW(&bad), -1);
  bad = header;
  bad.nPages = 0;
  EXPECT_EQ(PropertySheetW(&bad), -1);
  EXPECT_EQ(PropertySheetW(nullptr), -1);
  for (HPROPSHEETPAGE page : pages) DestroyPropertySheetPage(page);
}

}  // namespace
}  // namespace qor::test
