// The host window's message table on a real window of the platform: soft keys, IDOK that never
// closes the last dialog, error boxes, transitions that need their captured picture, the
// background close that a quick reactivation cancels, tabs and the forwarded command line.
#include "dialog_fixture.h"
#include "lock_screen_window.h"
#include "pixel565.h"
#include "pump_until.h"
#include "receiver/download_messages.h"
#include "window_services.h"

#include <win/message_box.h>
#include <win/screen_link.h>
#include <win/shell.h>
#include <win/window_state.h>

#include "sent_from_another_process.h"
#include "test_paths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <chrono>
#include <thread>

namespace {

using namespace XmlLayouts;

using namespace std::chrono_literals;
using qor::test::PumpUntil;

class LockScreenWindowTest : public layout_test::DialogTest {
 protected:
  void SetUp() override {
    WriteLayouts({{"Weather", layout_test::SingleLayout(
                                  "<Plugin Name='Back' Class='Qor.LSP.Rect' BoundRect='0,0,240,294'>"
                                  "<Int Name='LineColor' Value='8421376'/><Int Name='LineOpacity' Value='255'/></Plugin>"
                                  "<Plugin Name='Tab2' Class='Qor.LSP.Launcher' BoundRect='0,0,40,40'>"
                                  "<Int Name='Command' Value='1002'/></Plugin>")},
                  {"Details", layout_test::SingleLayout("<Plugin Name='X' Class='Qor.LSP.Generic' BoundRect='0,0,1,1'/>")}});
    main_ = new layout_test::CRecordingDialog("M", &log_);
    manager_ = MakeManager(240, 320);
    CDialogManager* old = window_.SetDialogManager(manager_.Get(), main_.Get());
    EXPECT_EQ(nullptr, old);
    ASSERT_TRUE(window_.Create());
    hwnd_ = window_.GetHwnd();
    ASSERT_TRUE(IsWindow(hwnd_));
  }

  std::vector<std::string> log_;
  CComPtr<layout_test::CRecordingDialog> main_;
  CRefPtr<CDialogManager> manager_;
  CWindowGuard<CLockScreenWindow> window_;
  HWND hwnd_ = nullptr;
};

TEST_F(LockScreenWindowTest, OpensTheMainDialogAtCreation) {
  EXPECT_EQ(1, manager_->Stack().Count());
  EXPECT_EQ(manager_->GetWindow(), hwnd_);
}

// The main dialog's coming to the top activates the new window, and the activation asks for a
// layout: it is the one the opening does once the dialog is on the stack, not a second.
TEST_F(LockScreenWindowTest, TheMainDialogIsLaidOutOnceAtCreation) {
  EXPECT_NE(std::find(log_.begin(), log_.end(), "M:20"), log_.end()) << "the window was activated while it opened";
  EXPECT_EQ(1, main_->layouts);
  // Activated again later, the page is laid out again.
  SendMessageW(hwnd_, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(2, main_->layouts);
}

TEST_F(LockScreenWindowTest, SoftKeyReleasesBecomeDownAndUpEvents) {
  log_.clear();
  // A release whose press this window never had (it closed a dialog above) does nothing.
  SendMessageW(hwnd_, WM_KEYUP, 112, 0);
  SendMessageW(hwnd_, WM_KEYDOWN, 113, 0);
  SendMessageW(hwnd_, WM_KEYUP, 112, 0);
  // F1 (112) and the left soft key's other code (195), pressed and released here.
  SendMessageW(hwnd_, WM_KEYDOWN, 112, 0);
  SendMessageW(hwnd_, WM_KEYUP, 112, 0);
  SendMessageW(hwnd_, WM_KEYDOWN, 195, 0);
  SendMessageW(hwnd_, WM_KEYUP, 195, 0);
  SendMessageW(hwnd_, WM_HOTKEY, 113, 0x1000);
  std::vector<std::string> soft;
  for (const auto& entry : log_)
    if (entry == "M:11" || entry == "M:12" || entry == "M:13" || entry == "M:14") soft.push_back(entry);
  EXPECT_EQ((std::vector<std::string>{"M:11", "M:12", "M:13", "M:14", "M:14"}), soft);
}

TEST_F(LockScreenWindowTest, OkClosesTheTopDialogButNeverTheLast) {
  CComPtr<layout_test::CRecordingDialog> details(new layout_test::CRecordingDialog("D", nullptr));
  ASSERT_TRUE(manager_->OpenDialog(u"Details", DIALOG_PUSH_COVER, details.Get()));
  EXPECT_EQ(2, manager_->Stack().Count());
  SendMessageW(hwnd_, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(1, manager_->Stack().Count());
  SendMessageW(hwnd_, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(1, manager_->Stack().Count());
}

TEST_F(LockScreenWindowTest, ErrorCodesPickTheirTexts) {
  const int cases[][2] = {{0, 3}, {1, 10}, {5, 7}, {6, 8}, {7, 1}, {8, 1}, {9, 14}, {-3, 1}};
  for (const auto& c : cases) EXPECT_EQ(c[1], ErrorCodeToMessageIndex(c[0])) << c[0];
  SendMessageW(hwnd_, WM_APP + 603, 7, 0);
  const std::vector<std::string> boxes = qor::ui::MessageBoxLog();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(0u, boxes.back().find("QOR Weather|Error downloading data from site|"));
}

TEST_F(LockScreenWindowTest, ATransitionStartsOnlyAfterItsPictureWasCaptured) {
  SendMessageW(hwnd_, WM_APP + 502, 3, 0);
  EXPECT_FALSE(window_.IsTransitionRunning());
  EXPECT_FALSE(IsTransitionPending());
  SendMessageW(hwnd_, WM_APP + 501, 0, 0);
  EXPECT_TRUE(IsTransitionPending());
  SendMessageW(hwnd_, WM_APP + 502, 2, 0);  // emerge, 200 ms
  EXPECT_TRUE(window_.IsTransitionRunning());
  // the animation thread posts the end
  EXPECT_TRUE(PumpUntil([&] { return !IsTransitionPending() && !window_.IsTransitionRunning(); }));
}

// A transition's rectangle points into the sender's memory: another process's number never reaches
// the window. Here the number names this process's own rectangle, so a window that took it would
// start the transition; from this process the same message does.
TEST_F(LockScreenWindowTest, ATransitionsRectangleIsTakenFromThisProcessOnly) {
  const RECT rect{10, 20, 110, 120};
  SendMessageW(hwnd_, WM_APP + 501, 0, 0);
  ASSERT_TRUE(IsTransitionPending());
  EXPECT_EQ(qor::test::SentFromAnotherProcess(hwnd_, WM_APP + 502, 5, reinterpret_cast<LPARAM>(&rect)), "result 0\n");
  EXPECT_FALSE(window_.IsTransitionRunning()) << "started with another process's number";
  EXPECT_TRUE(IsTransitionPending());
  SendMessageW(hwnd_, WM_APP + 502, 5, reinterpret_cast<LPARAM>(&rect));
  EXPECT_TRUE(window_.IsTransitionRunning());
  EXPECT_TRUE(PumpUntil([&] { return !window_.IsTransitionRunning(); }));
}

// A transition that can't start (a box effect without its rectangle, no picture to end on)
// leaves nothing behind: scrolling moves again at once instead of standing still until the
// program restarts.
TEST_F(LockScreenWindowTest, ATransitionThatFailsToStartLeavesScrollingFree) {
  struct Case {
    const char* what;
    WPARAM type;
    bool closeAll;
  };
  for (const Case& c : {Case{"cube without a rectangle", 5, false}, Case{"cube closing, no rectangle", 6, false},
                        Case{"chest without a rectangle", 7, false}, Case{"chest closing, no rectangle", 8, false},
                        Case{"no dialog to paint", 2, true}}) {
    SendMessageW(hwnd_, WM_APP + 501, 0, 0);
    ASSERT_TRUE(IsTransitionPending()) << c.what;
    if (c.closeAll) manager_->CloseToBottom(TRUE);
    SendMessageW(hwnd_, WM_APP + 502, c.type, 0);
    EXPECT_FALSE(window_.IsTransitionRunning()) << c.what;
    EXPECT_FALSE(IsTransitionPending()) << c.what;
    if (c.closeAll) {
      ASSERT_TRUE(manager_->OpenDialog(u"Weather", DIALOG_PUSH_CLEAR, main_.Get()));
    }
    // the content scrolls a rectangle below the window into view
    const CRefPtr<CDialogContent> top = manager_->Stack().Top();
    ASSERT_TRUE(top);
    const int height = top->GetWindowSize().cy;
    top->SetScrollPos(POINT{0, 0});
    top->EnsureVisible(RECT{0, height + 100, 10, height + 120});
    EXPECT_EQ(120, top->GetScrollPos().y) << c.what;
    top->SetScrollPos(POINT{0, 0});
  }
}

// The picture a transition ends on is its own: the dialog painted anew meanwhile (another
// screen opened over it, painted black) does not reach the picture the animation thread reads.
TEST_F(LockScreenWindowTest, PaintingDuringATransitionLeavesItsPictureAlone) {
  SendMessageW(hwnd_, WM_APP + 501, 0, 0);
  SendMessageW(hwnd_, WM_APP + 502, 2, 0);  // emerge: 200 ms
  ASSERT_TRUE(window_.IsTransitionRunning());
  const CTransitionEffect* effect = window_.GetTransitionEffect();
  ASSERT_TRUE(effect && effect->GetToImage());
  const CBitmapBuffer& to = *effect->GetToImage();
  const WORD teal = qor::layout::ColorToPixel(RGB(0, 128, 128));
  ASSERT_EQ(teal, to.Row16(100)[100]);
  CComPtr<layout_test::CRecordingDialog> details(new layout_test::CRecordingDialog("D", nullptr));
  ASSERT_TRUE(manager_->OpenDialog(u"Details", DIALOG_PUSH_COVER, details.Get()));
  ASSERT_TRUE(manager_->ProcessPaint());
  ASSERT_TRUE(manager_->GetImage());
  EXPECT_EQ(0, manager_->GetImage()->Row16(100)[100]);
  EXPECT_EQ(teal, to.Row16(100)[100]);
  EXPECT_TRUE(PumpUntil([&] { return !window_.IsTransitionRunning(); }));
}

TEST_F(LockScreenWindowTest, QuickReactivationKeepsTheStack) {
  CComPtr<layout_test::CRecordingDialog> details(new layout_test::CRecordingDialog("D", nullptr));
  ASSERT_TRUE(manager_->OpenDialog(u"Details", DIALOG_PUSH_COVER, details.Get()));
  SendMessageW(hwnd_, WM_ACTIVATE, WA_INACTIVE, 0);
  SendMessageW(hwnd_, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_FALSE(PumpUntil([&] { return manager_->Stack().Count() != 2; }, 300ms)) << "the stack changed";
  SendMessageW(hwnd_, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_TRUE(PumpUntil([&] { return manager_->Stack().Count() == 1; }));
}

TEST_F(LockScreenWindowTest, TabsActivateTheirPluginAndForwardedLinesAreBounded) {
  log_.clear();
  EXPECT_EQ(1, SendMessageW(hwnd_, WM_APP + 602, 0, 0));  // "Tab2"
  EXPECT_NE(std::find(log_.begin(), log_.end(), "M:22"), log_.end());
  EXPECT_EQ(0, SendMessageW(hwnd_, WM_APP + 600, 0, 0));  // no "Tab4"

  int added = 0;
  LOCK_SCREEN_APP app;
  app.addCity = [&] { ++added; };
  window_.SetApp(app);
  const char16_t line[] = {u'A', u'd', u'd', u'C', u'i', u't', u'y'};  // no terminator in the bytes
  COPYDATASTRUCT data{0, sizeof line, const_cast<char16_t*>(line)};
  SendMessageW(hwnd_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  EXPECT_EQ(1, added);
  COPYDATASTRUCT odd{0, 3, const_cast<char16_t*>(line)};  // half a character more is ignored
  SendMessageW(hwnd_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&odd));
  EXPECT_EQ(1, added);
}

// "DozePanel" from the panel plug-in makes the running program a panel: the program hears it
// (its page's soft keys then open the options) and the window keeps its caption, which the task
// bar names beside the panel's "ok".
TEST_F(LockScreenWindowTest, AForwardedPanelLineMakesTheProgramAPanel) {
  int panels = 0;
  LOCK_SCREEN_APP app;
  app.panelMode = [&] { ++panels; };
  window_.SetApp(app);
  SetWindowTextW(hwnd_, u"");
  const char16_t line[] = u"DozePanel";
  COPYDATASTRUCT data{0, sizeof line, const_cast<char16_t*>(line)};
  SendMessageW(hwnd_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  EXPECT_EQ(1, panels);
  WCHAR caption[32] = {};
  GetWindowTextW(hwnd_, caption, 32);
  EXPECT_EQ(std::u16string(caption), u"QOR Weather");
}

TEST_F(LockScreenWindowTest, PaintingCopiesTheManagersPicture) {
  // the window starts below the task bar, so another window holds the screen's corner: the
  // first paint applies the full-screen state once and paints at the next one
  for (int i = 0; i < 2; ++i) {
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
  }
  ASSERT_TRUE(manager_->GetImage());
  HDC dc = GetDC(hwnd_);
  EXPECT_EQ(RGB(0, 128, 128), GetPixel(dc, 100, 100) & 0xF8FCF8);
  ReleaseDC(hwnd_, dc);
}

}  // namespace

namespace {

using namespace XmlLayouts;

class LockScreenPenTest : public layout_test::DialogTest {};

// A tap through the window's own queue: the pen-down starts the tracking loop, which takes the
// queued pen-up and activates the plugin under the pen.
TEST_F(LockScreenPenTest, ATapThroughTheQueueActivates) {
  WriteLayouts({{"Weather", layout_test::SingleLayout(
                                "<Plugin Name='Button' Class='Qor.LSP.Smart' ID='9' BoundRect='10,10,100,40'/>")}});
  CComPtr<layout_test::CRecordingDialog> main(new layout_test::CRecordingDialog("M", nullptr));
  const auto manager = MakeManager(240, 320);
  CWindowGuard<CLockScreenWindow> window;
  window.SetDialogManager(manager.Get(), main.Get());
  ASSERT_TRUE(window.Create());
  PostMessageW(window.GetHwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(20, 20));
  PostMessageW(window.GetHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(21, 20));
  PumpUntil([&] { return !main->activated.empty(); });
  EXPECT_EQ(std::vector<std::string>{"Button"}, main->activated);
  EXPECT_EQ(nullptr, GetCapture());
}

}  // namespace

namespace {

using namespace XmlLayouts;

// The calls the host window and its dialogs make reach the platform's shell, help viewer and
// window manager: the Done button, the input panel, help, and a form's accelerator keys.
class HostWindowCallsTest : public layout_test::DialogTest {
 protected:
  void SetUp() override {
    WriteLayouts({{"Weather", layout_test::SingleLayout("<Plugin Name='Keys' Class='Qor.LSP.SmartForm' BoundRect='0,0,240,200'/>")},
                  {"Keys", layout_test::SingleLayout(
                               "<Plugin Name='A' Class='Qor.LSP.Smart' ID='1' BoundRect='0,0,100,40'><String Name='Key' Value='a'/></Plugin>"
                               "<Plugin Name='B' Class='Qor.LSP.Smart' ID='2' BoundRect='0,50,100,40'><String Name='Key' Value='ab'/></Plugin>")},
                  {"Details", layout_test::SingleLayout("<Plugin Name='X' Class='Qor.LSP.Generic' BoundRect='0,0,1,1'/>")}});
    main_ = new layout_test::CRecordingDialog("M", nullptr);
    manager_ = MakeManager(240, 320);
    window_.SetDialogManager(manager_.Get(), main_.Get());
    ASSERT_TRUE(window_.Create());
    hwnd_ = window_.GetHwnd();
  }

  CComPtr<layout_test::CRecordingDialog> main_;
  CRefPtr<CDialogManager> manager_;
  CWindowGuard<CLockScreenWindow> window_;
  HWND hwnd_ = nullptr;
};

TEST_F(HostWindowCallsTest, SetDoneButtonShowsAndHidesTheShellsButton) {
  IDialogManager* handler = manager_->GetHandler();  // with a reference
  ASSERT_EQ(S_OK, handler->SetDoneButton(SHDB_SHOW));
  auto state = qor::window_state::Read(hwnd_);
  ASSERT_TRUE(state);
  EXPECT_EQ(QOR_SHELL_DONEBUTTON, state->fullScreen & (QOR_SHELL_DONEBUTTON | QOR_SHELL_CANCELBUTTON));
  ASSERT_EQ(S_OK, handler->SetDoneButton(SHDB_HIDE));
  EXPECT_EQ(0u, qor::window_state::Read(hwnd_)->fullScreen & (QOR_SHELL_DONEBUTTON | QOR_SHELL_CANCELBUTTON));
  handler->Release();
}

// A dialog that closes lowers the input panel (SIP_FORCEDOWN); one that comes to the top asks
// for it down (SIP_DOWN), which lowers it too.
TEST_F(HostWindowCallsTest, DialogEventsLowerTheInputPanel) {
  CComPtr<layout_test::CRecordingDialog> details(new layout_test::CRecordingDialog("D", nullptr));
  ASSERT_TRUE(manager_->OpenDialog(u"Details", DIALOG_PUSH_COVER, details.Get()));
  SHSipPreference(hwnd_, SIP_UP);
  ASSERT_TRUE(qor::screen_link::InputPanelUp());
  manager_->CloseDialog(FALSE);
  EXPECT_FALSE(qor::screen_link::InputPanelUp());
  SHSipPreference(hwnd_, SIP_UP);
  ASSERT_TRUE(manager_->OpenDialog(u"Details", DIALOG_PUSH_COVER, details.Get()));
  EXPECT_FALSE(qor::screen_link::InputPanelUp());
}

// WM_HELP that no dialog answers opens the program's help at "Main_Contents".
TEST_F(HostWindowCallsTest, UnansweredHelpOpensTheMainTopic) {
  const auto viewer = device_.HostPath("Windows/PegHelp.exe");
  std::filesystem::create_directories(viewer.parent_path());
  std::filesystem::copy_file(qor::test::BuildOutput("today_launch_probe"), viewer);
  SendMessageW(hwnd_, WM_HELP, 0, 0);
  std::string line;
  qor::test::WaitUntil([&] {
    std::ifstream log(device_.Root() / "launches.txt");
    return std::getline(log, line) && !line.empty();
  });
  EXPECT_EQ("PegHelp.exe file:Nimbra.htm#Main_Contents", line);
}

// A typed character reaches the forms as event 19: the plugin whose "Key" holds it is chosen
// and activated.
TEST_F(HostWindowCallsTest, TypedCharactersRunFormAccelerators) {
  SendMessageW(hwnd_, WM_CHAR, 'b', 0);
  EXPECT_EQ(std::vector<std::string>{"B"}, main_->activated);
  SendMessageW(hwnd_, WM_CHAR, 'a', 0);
  EXPECT_EQ((std::vector<std::string>{"B", "A"}), main_->activated);
  SendMessageW(hwnd_, WM_CHAR, 'z', 0);
  EXPECT_EQ(2u, main_->activated.size());
}

}  // namespace
