// Dialogs from templates: their controls, fonts and units, WM_INITDIALOG, the procedure's
// answers, the item calls and the modal loop with its owner.
#include "dialog_test_support.h"

#include <win/system_info.h>

#include <string>

namespace {

using namespace dialog_test;

class DialogManager : public DialogTest {};

std::u16string TextOf(HWND window) {
  WCHAR text[64] = {};
  GetWindowTextW(window, text, 64);
  return text;
}

std::u16string ClassOf(HWND window) {
  WCHAR name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

TEST_F(DialogManager, TemplateMakesItsControlsInItsFontAndUnits) {
  HWND dialog = MakeSample(nullptr, 77);
  ASSERT_NE(dialog, nullptr) << GetLastError();
  EXPECT_EQ(ClassOf(dialog), u"Dialog");
  EXPECT_EQ(TextOf(dialog), u"Sample");
  EXPECT_EQ(recorder_.initParam, 77);

  struct Expected {
    int id;
    const char16_t* windowClass;
    const char16_t* text;
  };
  for (const Expected& e : {Expected{kName, u"Edit", u""}, Expected{kMetric, u"Button", u"Metric"},
                            Expected{kNumber, u"Edit", u""}, Expected{IDOK, u"Button", u"OK"},
                            Expected{IDCANCEL, u"Button", u"Cancel"}}) {
    HWND control = GetDlgItem(dialog, e.id);
    ASSERT_NE(control, nullptr) << e.id;
    EXPECT_EQ(GetDlgCtrlID(control), e.id);
    EXPECT_EQ(ClassOf(control), e.windowClass);
    EXPECT_EQ(TextOf(control), e.text);
  }
  // "MS Shell Dlg" 8 points at the device's 192 dpi: 21 pixels, given to the dialog and to
  // every control.
  auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTW lf{};
  ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfHeight, -21);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"MS Shell Dlg");
  EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, IDOK, WM_GETFONT, 0, 0)), font);

  // The OK button lies at 4, 80, 40 x 14 dialog units of that font.
  RECT units{4, 80, 44, 94};
  ASSERT_TRUE(MapDialogRect(dialog, &units));
  RECT button{};
  GetWindowRect(GetDlgItem(dialog, IDOK), &button);
  POINT origin{0, 0};
  ClientToScreen(dialog, &origin);
  EXPECT_EQ(button.left - origin.x, units.left);
  EXPECT_EQ(button.top - origin.y, units.top);
  EXPECT_EQ(button.right - button.left, units.right - units.left);
  EXPECT_GT(units.right - units.left, 40);  // a dialog unit is more than a pixel at this dpi
  DestroyWindow(dialog);
}

TEST_F(DialogManager, DialogBaseUnitsAreTheSystemFontsAverageWidthAndHeight) {
  LONG units = GetDialogBaseUnits();
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  DeleteDC(dc);
  EXPECT_EQ(HIWORD(units), tm.tmHeight);
  EXPECT_GT(LOWORD(units), 0);
  EXPECT_LT(LOWORD(units), tm.tmHeight);
}

TEST_F(DialogManager, InitDialogFocusRule) {
  // TRUE: the first tab stop (the name edit) gets the focus; FALSE: the procedure decides.
  HWND dialog = MakeSample();
  EXPECT_EQ(recorder_.initFocus, GetDlgItem(dialog, kName));
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kName));
  DestroyWindow(dialog);

  recorder_.focusFirst = false;
  SetFocus(nullptr);
  dialog = MakeSample();
  EXPECT_NE(GetFocus(), GetDlgItem(dialog, kName));
  DestroyWindow(dialog);
}

INT_PTR CALLBACK AnsweringProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_USER + 5) {
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 42);
    return TRUE;
  }
  if (message == WM_USER + 6) return 7;  // handled, but DWLP_MSGRESULT left at 0
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

TEST_F(DialogManager, ProcedureAnswersThroughMsgResult) {
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCE(kSampleDialog), nullptr, &AnsweringProc, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(SendMessageW(dialog, WM_USER + 5, 0, 0), 42);
  EXPECT_EQ(SendMessageW(dialog, WM_USER + 6, 0, 0), 0);
  // Left to the dialog: the template's default push button.
  EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
  SendMessageW(dialog, DM_SETDEFID, IDCANCEL, 0);
  EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDCANCEL, DC_HASDEFID));
  EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, IDCANCEL), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  DestroyWindow(dialog);
}

TEST_F(DialogManager, ItemTextsNumbersAndChecks) {
  HWND dialog = MakeSample();
  struct IntCase {
    const char16_t* text;
    BOOL isSigned;
    bool ok;
    UINT value;
  };
  for (const IntCase& c : {IntCase{u"  42 ", FALSE, true, 42}, IntCase{u"-7", TRUE, true, static_cast<UINT>(-7)},
                           IntCase{u"-7", FALSE, false, 0}, IntCase{u"4x", FALSE, false, 0},
                           IntCase{u"4294967295", FALSE, true, 4294967295u}, IntCase{u"4294967296", FALSE, false, 0},
                           IntCase{u"2147483648", TRUE, false, 0}, IntCase{u"", FALSE, false, 0}}) {
    ASSERT_TRUE(SetDlgItemTextW(dialog, kName, c.text));
    BOOL ok = TRUE;
    EXPECT_EQ(GetDlgItemInt(dialog, kName, &ok, c.isSigned), c.value);
    EXPECT_EQ(ok != FALSE, c.ok);
  }
  ASSERT_TRUE(SetDlgItemInt(dialog, kName, static_cast<UINT>(-12), TRUE));
  WCHAR text[4] = {};
  EXPECT_EQ(GetDlgItemTextW(dialog, kName, text, 3), 2u);  // cut to fit, terminated
  EXPECT_EQ(std::u16string(text), u"-1");
  EXPECT_FALSE(SetDlgItemTextW(dialog, 999, u"none"));
  EXPECT_EQ(GetDlgItem(dialog, 999), nullptr);

  ASSERT_TRUE(CheckDlgButton(dialog, kSound, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, kSound), static_cast<UINT>(BST_CHECKED));
  ASSERT_TRUE(CheckRadioButton(dialog, kMetric, kImperial, kImperial));
  EXPECT_EQ(IsDlgButtonChecked(dialog, kMetric), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, kImperial), static_cast<UINT>(BST_CHECKED));
  ASSERT_TRUE(CheckRadioButton(dialog, kMetric, kImperial, kMetric));
  EXPECT_EQ(IsDlgButtonChecked(dialog, kImperial), static_cast<UINT>(BST_UNCHECKED));
  DestroyWindow(dialog);
}

TEST_F(DialogManager, ModalDialogDisablesItsOwnerUntilItEnds) {
  HWND owner = MakeOwner();
  ASSERT_NE(owner, nullptr);
  std::vector<qor::ui::Opened> opened;
  bool ownerEnabledInside = true;
  qor::ui::SetOpenedHook([&](const qor::ui::Opened& what) {
    opened.push_back(what);
    ownerEnabledInside = IsWindowEnabled(owner) != FALSE;
    EXPECT_TRUE(IsWindowVisible(what.window));
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
  });
  INT_PTR result = DialogBoxParamW(nullptr, MAKEINTRESOURCE(kSampleDialog), owner, &RecordingProc, 5);
  EXPECT_EQ(result, IDCANCEL);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].kind, qor::ui::OpenedKind::Dialog);
  EXPECT_EQ(opened[0].owner, owner);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(IsWindow(opened[0].window));
  DestroyWindow(owner);
}

// The owner is in front before its ended dialog leaves the screen: the device is never left
// with no window in front, when the next window in line (another program's, over the owner) would
// be asked to come forward and could take the front from the owner.
TEST_F(DialogManager, AnEndedModalDialogLeavesItsOwnerInFrontWithoutAGap) {
  HWND owner = MakeOwner();
  ASSERT_NE(owner, nullptr);
  // Another window over the owner, in front until the dialog opens.
  static int activations = 0;
  WNDCLASSW wc{};
  wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) ++activations;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  };
  wc.lpszClassName = u"OverTheOwner";
  RegisterClassW(&wc);
  HWND other = CreateWindowExW(0, u"OverTheOwner", u"Other", WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(SetForegroundWindow(other));
  ASSERT_EQ(GetForegroundWindow(), other);
  qor::ui::SetOpenedHook([&](const qor::ui::Opened&) { PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0); });
  activations = 0;
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCE(kSampleDialog), owner, &RecordingProc, 0), IDOK);
  EXPECT_TRUE(recorder_.hidden);
  EXPECT_EQ(recorder_.frontWhenHidden, owner) << "the owner was not in front when the dialog left";
  EXPECT_EQ(GetForegroundWindow(), owner);
  // What the platform posted meanwhile is handled: nothing brings the other window forward.
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(GetForegroundWindow(), owner);
  EXPECT_EQ(activations, 0);
  DestroyWindow(other);
  DestroyWindow(owner);
}

// A program's window placed in the work area each time it is activated (as the weather program's
// is) reaches the foot of the screen again once a modal dialog with a soft-key bar has ended: the
// bar was not left showing, counted out of the work area, while the owner took the front.
TEST_F(DialogManager, AnEndedDialogsSoftKeyBarIsGoneWhenItsOwnerIsPlacedAgain) {
  static RECT workAreaAtActivation{};
  WNDCLASSW wc{};
  wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &workAreaAtActivation, 0);
      const RECT& a = workAreaAtActivation;
      MoveWindow(hwnd, a.left, a.top, a.right - a.left, a.bottom - a.top, FALSE);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  };
  wc.lpszClassName = u"PlacedInTheWorkArea";
  RegisterClassW(&wc);
  HWND owner = CreateWindowExW(0, u"PlacedInTheWorkArea", u"Owner", WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(owner, nullptr);
  const int foot = GetSystemMetrics(SM_CYSCREEN);
  HWND bar = nullptr;
  RECT workAreaWithBar{};
  qor::ui::SetOpenedHook([&](const qor::ui::Opened& what) {
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;
    info.hwndParent = what.window;
    info.dwFlags = SHCMBF_EMPTYBAR;
    if (SHCreateMenuBar(&info)) bar = info.hwndMB;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workAreaWithBar, 0);
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
  });
  workAreaAtActivation = RECT{};
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCE(kSampleDialog), owner, &RecordingProc, 0), IDOK);
  ASSERT_NE(bar, nullptr);
  EXPECT_LT(workAreaWithBar.bottom, foot) << "the bar did not take its strip of the work area";
  EXPECT_EQ(GetForegroundWindow(), owner);
  EXPECT_EQ(workAreaAtActivation.bottom, foot) << "the owner was activated with the ended dialog's bar showing";
  RECT placed{};
  ASSERT_TRUE(GetWindowRect(owner, &placed));
  EXPECT_EQ(placed.bottom, foot);
  DestroyWindow(owner);
}

TEST_F(DialogManager, ModalDialogEndedDuringInitIsNeverShownAndQuitEndsTheLoop) {
  HWND owner = MakeOwner();
  int opened = 0;
  qor::ui::SetOpenedHook([&](const qor::ui::Opened&) {
    ++opened;
    PostQuitMessage(9);
  });
  recorder_.endDuringInit = 33;
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCE(kSampleDialog), owner, &RecordingProc, 0), 33);
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(IsWindowEnabled(owner));

  // A quit ends the dialog with 0 and is posted again for the program's own loop.
  recorder_.endDuringInit = 0;
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCE(kSampleDialog), owner, &RecordingProc, 0), 0);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(IsWindowEnabled(owner));
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 9u);
  DestroyWindow(owner);
}

TEST_F(DialogManager, MissingTemplateOrClassFailsTheDialog) {
  EXPECT_EQ(CreateDialogParamW(nullptr, MAKEINTRESOURCE(9999), nullptr, &RecordingProc, 0), nullptr);
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCE(9999), nullptr, &RecordingProc, 0), -1);
}

}  // namespace
