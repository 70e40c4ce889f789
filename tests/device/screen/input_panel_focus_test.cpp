// The input panel following the focus, with taps from the screen program: in a window holding a
// "SIPPREF" control the panel comes up when an edit field that takes typing gets the focus and
// goes down when anything else gets it; a window without the control leaves the panel alone. The
// work area shrinks by the panel, and a window sized to it follows.
#include "screen_session.h"

#include <windows.h>
#include <win/controls.h>
#include <win/screen_link.h>
#include <win/shell.h>
#include <win/system_info.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace qor::test {
namespace {

using namespace std::chrono_literals;

LRESULT CALLBACK FollowingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTINGCHANGE) {
    SHACTIVATEINFO info{};
    info.cbSize = sizeof info;
    SHHandleWMSettingChange(hwnd, wParam, lParam, &info);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class InputPanelFocus : public ScreenSession {
 protected:
  void SetUp() override {
    ScreenSession::SetUp();
    // 480 x 640 at 192 dpi: the task bar takes 52 pixels at the top, the panel 160 at the foot.
    ASSERT_TRUE(SetScreen(480, 640, 192));
    ASSERT_TRUE(StartScreen());
    SHInitExtraControls();
    InitCommonControls();
    WNDCLASSW wc{};
    wc.lpfnWndProc = FollowingProc;
    wc.lpszClassName = u"PanelFocusTest";
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    RegisterClassW(&wc);
  }
  void TearDown() override {
    if (plain_) DestroyWindow(plain_);
    if (dialog_) DestroyWindow(dialog_);
    SHSipPreference(nullptr, SIP_DOWN);
    ScreenSession::TearDown();
  }

  HWND Child(HWND parent, const char16_t* cls, DWORD style, RECT r) {
    return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | WS_BORDER | style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent, nullptr, nullptr, nullptr);
  }
  // Taps the middle of a window through the screen program.
  bool Tap(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return Call("tap " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2));
  }
  // Handles this thread's messages until `reached` holds and the pen is lifted (the tap's lift
  // handled, so that the next tap is not the capturing control's).
  bool PumpUntil(const std::function<bool()>& condition) {
    return qor::test::PumpUntil([&] { return condition() && GetCapture() == nullptr; });
  }
  static RECT WorkArea() {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
  }
  static RECT Rect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
  }

  HWND dialog_ = nullptr;
  HWND plain_ = nullptr;
};

TEST_F(InputPanelFocus, ThePanelFollowsTheFocusedEditOfAWindowWithThePreferenceControl) {
  // The window with the control fills the work area (the device's dialogs are sized so) and
  // follows it; beside it, lower down, a window without the control.
  dialog_ = CreateWindowExW(0, u"PanelFocusTest", u"With", WS_POPUP | WS_VISIBLE, 0, 52, 480, 588, nullptr, nullptr,
                            nullptr, nullptr);
  ASSERT_NE(dialog_, nullptr);
  SHINITDLGINFO init{SHIDIM_FLAGS, dialog_, SHIDIF_SIZEDLG};
  ASSERT_TRUE(SHInitDialog(&init));
  const HWND name = Child(dialog_, WC_EDIT, 0, {20, 20, 300, 70});
  const HWND fixed = Child(dialog_, WC_EDIT, ES_READONLY, {20, 90, 300, 140});
  const HWND button = Child(dialog_, WC_BUTTON, BS_PUSHBUTTON, {20, 160, 300, 210});
  const HWND greyed = Child(dialog_, WC_EDIT, WS_DISABLED, {20, 230, 300, 280});
  ASSERT_NE(CreateWindowExW(0, u"SIPPREF", u"", WS_CHILD, 0, 0, 0, 0, dialog_, nullptr, nullptr, nullptr), nullptr);
  SetForegroundWindow(dialog_);
  UpdateWindow(dialog_);
  ASSERT_FALSE(screen_link::InputPanelUp());

  struct Step {
    HWND tapped;
    bool up;
    const char* what;
  };
  const Step steps[] = {
      {name, true, "an edit field takes the focus"},
      {button, false, "a button takes it"},
      {name, true, "back to the edit field"},
      {fixed, false, "a read-only edit field"},
      {name, true, "the edit field again"},
      {greyed, true, "a greyed edit takes no focus: nothing changes"},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(Tap(step.tapped)) << step.what;
    // The panel, the work area and the window sized to it, all three.
    const LONG bottom = step.up ? 480 : 640;
    EXPECT_TRUE(PumpUntil([&] {
      return screen_link::InputPanelUp() == step.up && WorkArea().bottom == bottom && Rect(dialog_).bottom == bottom;
    })) << step.what << ": panel " << screen_link::InputPanelUp() << ", work area to " << WorkArea().bottom
        << ", window to " << Rect(dialog_).bottom;
    EXPECT_EQ(GetFocus(), step.tapped == greyed ? name : step.tapped) << step.what;
  }
  const RECT work = WorkArea();
  EXPECT_EQ(work.top, 52);
  EXPECT_EQ(Rect(dialog_).top, 52) << "the task bar's strip stays above";

  // A window without the control leaves the panel as it is, up or down.
  plain_ = CreateWindowExW(0, u"PanelFocusTest", u"Without", WS_POPUP | WS_VISIBLE, 0, 300, 480, 100, nullptr, nullptr,
                           nullptr, nullptr);
  const HWND plainEdit = Child(plain_, WC_EDIT, 0, {20, 20, 300, 70});
  const HWND plainButton = Child(plain_, WC_BUTTON, BS_PUSHBUTTON, {320, 20, 460, 70});
  UpdateWindow(plain_);
  for (const HWND tapped : {plainButton, plainEdit}) {
    ASSERT_TRUE(Tap(tapped));
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == tapped; }));
    EXPECT_TRUE(screen_link::InputPanelUp()) << "no control, no change";
  }
  SHSipPreference(nullptr, SIP_DOWN);
  ASSERT_TRUE(PumpUntil([&] { return !screen_link::InputPanelUp(); }));
  for (const HWND tapped : {plainEdit, plainButton}) {
    ASSERT_TRUE(Tap(tapped));
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == tapped; }));
    EXPECT_FALSE(screen_link::InputPanelUp()) << "no control, no change";
  }
}

// A combo box whose edit field takes the focus passes it on while taking it: the panel follows
// where the focus ended, the edit field.
TEST_F(InputPanelFocus, AComboBoxsEditFieldRaisesThePanel) {
  dialog_ = CreateWindowExW(0, u"PanelFocusTest", u"With", WS_POPUP | WS_VISIBLE, 0, 52, 480, 588, nullptr, nullptr,
                            nullptr, nullptr);
  const HWND combo = Child(dialog_, WC_COMBOBOX, CBS_DROPDOWN | CBS_AUTOHSCROLL, {20, 20, 300, 220});
  const HWND button = Child(dialog_, WC_BUTTON, BS_PUSHBUTTON, {20, 300, 300, 350});
  ASSERT_NE(CreateWindowExW(0, u"SIPPREF", u"", WS_CHILD, 0, 0, 0, 0, dialog_, nullptr, nullptr, nullptr), nullptr);
  SetForegroundWindow(dialog_);
  UpdateWindow(dialog_);
  ASSERT_TRUE(Tap(button));
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == button; }));
  EXPECT_FALSE(screen_link::InputPanelUp());
  // Focus given to the combo box itself, as a dialog does when it is tabbed to.
  SetFocus(combo);
  const HWND edit = GetFocus();
  ASSERT_NE(edit, combo) << "the combo box hands the focus to its edit field";
  EXPECT_TRUE(PumpUntil([] { return screen_link::InputPanelUp(); })) << "the panel stayed down for the combo's edit";
}

}  // namespace
}  // namespace qor::test
