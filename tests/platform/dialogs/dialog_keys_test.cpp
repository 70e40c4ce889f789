// The dialog keyboard: Tab order, arrows in groups, Enter and Esc, the controls' dialog codes.
#include "dialog_test_support.h"

namespace {

using namespace dialog_test;

class DialogKeys : public DialogTest {
 protected:
  void SetUp() override {
    dialog_ = MakeSample();
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
  }
  void TearDown() override { DestroyWindow(dialog_); }

  // A key as the program's loop would pass it: to the focused control, through the dialog.
  void Press(UINT vk) {
    MSG msg{GetFocus(), WM_KEYDOWN, vk, 0, 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessageW(dialog_, &msg));
  }
  HWND Item(int id) { return GetDlgItem(dialog_, id); }

  HWND dialog_ = nullptr;
};

TEST_F(DialogKeys, TabVisitsEnabledVisibleTabStopsInTemplateOrderAndWraps) {
  ASSERT_EQ(GetFocus(), Item(kName));
  // The hidden and the greyed buttons are skipped, and Imperial has no tab stop.
  const int order[] = {kMetric, kSound, kNumber, IDOK, IDCANCEL, kName};
  for (int id : order) {
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), Item(id)) << id;
  }
  // Backwards, as Shift+Tab does.
  SendMessageW(dialog_, WM_NEXTDLGCTL, 1, 0);
  EXPECT_EQ(GetFocus(), Item(IDCANCEL));
  // Straight to a control.
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDCANCEL)), TRUE);
  EXPECT_EQ(GetFocus(), Item(IDCANCEL));
  EXPECT_EQ(GetNextDlgTabItem(dialog_, nullptr, TRUE), Item(IDCANCEL));
}

TEST_F(DialogKeys, ArrowsMoveWithinTheRadioGroupAndChoose) {
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(kMetric)), TRUE);
  Press(VK_DOWN);
  EXPECT_EQ(GetFocus(), Item(kImperial));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kImperial), static_cast<UINT>(BST_CHECKED));
  Press(VK_DOWN);  // the group ends before Sound: round to Metric
  EXPECT_EQ(GetFocus(), Item(kMetric));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kMetric), static_cast<UINT>(BST_CHECKED));
  Press(VK_UP);
  EXPECT_EQ(GetFocus(), Item(kImperial));
  // The last group (OK, Cancel) skips nothing; arrows go between the buttons.
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDOK)), TRUE);
  Press(VK_RIGHT);
  EXPECT_EQ(GetFocus(), Item(IDCANCEL));
  // Sound's group holds the hidden and greyed buttons, which the arrows pass over.
  EXPECT_EQ(GetNextDlgGroupItem(dialog_, Item(kSound), FALSE), Item(kNumber));
}

TEST_F(DialogKeys, EnterPressesTheFocusedOrDefaultButtonAndEscCancels) {
  recorder_.endOnCommand = false;
  Press(VK_RETURN);  // in the edit: the default button
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDCANCEL)), TRUE);
  // A focused push button is shown as the default one while it has the focus.
  EXPECT_EQ(GetWindowLongW(Item(IDCANCEL), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongW(Item(IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  Press(VK_RETURN);
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(kName)), TRUE);
  EXPECT_EQ(GetWindowLongW(Item(IDOK), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  Press(VK_ESCAPE);
  SendMessageW(dialog_, DM_SETDEFID, kGrey, 0);
  Press(VK_RETURN);  // the default button is greyed: nothing
  EXPECT_EQ(recorder_.commands, (std::vector<int>{IDOK, IDCANCEL, IDCANCEL}));
}

TEST_F(DialogKeys, CharactersOfTheDialogsKeysAreNotTyped) {
  SetDlgItemTextW(dialog_, kName, u"");
  for (WPARAM c : {WPARAM{'\t'}, WPARAM{'\r'}, WPARAM{0x1B}}) {
    MSG msg{Item(kName), WM_CHAR, c, 0, 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessageW(dialog_, &msg));
  }
  EXPECT_EQ(GetWindowTextLengthW(Item(kName)), 0);
  // Another window's message is not the dialog's.
  MSG other{nullptr, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessageW(dialog_, &other));
}

// A control that asks for every key keeps Enter, Tab and Esc.
LRESULT CALLBACK GreedyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(DialogKeys, ControlThatWantsAllKeysKeepsThem) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &GreedyProc;
  wc.lpszClassName = u"GreedyControl";
  RegisterClassW(&wc);
  HWND greedy = CreateWindowExW(0, u"GreedyControl", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10, dialog_,
                                reinterpret_cast<HMENU>(400), nullptr, nullptr);
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(greedy), TRUE);
  Press(VK_TAB);
  Press(VK_RETURN);
  Press(VK_ESCAPE);
  EXPECT_EQ(GetFocus(), greedy);
  EXPECT_TRUE(recorder_.commands.empty());
}

}  // namespace
