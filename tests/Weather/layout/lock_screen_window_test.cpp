// The host window's message table on a real window of the platform: soft keys, IDOK that never
// closes the last dialog, error boxes, transitions that need their captured picture, the
// background close that a quick reactivation cancels, tabs and the forwarded command line.
#include "dialog_fixture.h"
#include "lock_screen_window.h"
#include "receiver/download_messages.h"
#include "window_services.h"

#include <win/message_box.h>

#include <chrono>
#include <thread>

namespace {

using namespace XmlLayouts;

void Pump(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  MSG message;
  while (std::chrono::steady_clock::now() < end) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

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

TEST_F(LockScreenWindowTest, SoftKeyReleasesBecomeDownAndUpEvents) {
  log_.clear();
  SendMessageW(hwnd_, WM_KEYUP, 112, 0);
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
  Pump(1500);  // the animation thread posts the end
  EXPECT_FALSE(IsTransitionPending());
  EXPECT_FALSE(window_.IsTransitionRunning());
}

TEST_F(LockScreenWindowTest, QuickReactivationKeepsTheStack) {
  CComPtr<layout_test::CRecordingDialog> details(new layout_test::CRecordingDialog("D", nullptr));
  ASSERT_TRUE(manager_->OpenDialog(u"Details", DIALOG_PUSH_COVER, details.Get()));
  SendMessageW(hwnd_, WM_ACTIVATE, WA_INACTIVE, 0);
  SendMessageW(hwnd_, WM_ACTIVATE, WA_ACTIVE, 0);
  Pump(300);
  EXPECT_EQ(2, manager_->Stack().Count());
  SendMessageW(hwnd_, WM_ACTIVATE, WA_INACTIVE, 0);
  Pump(400);
  EXPECT_EQ(1, manager_->Stack().Count());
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
// (its page's soft keys then open the options) and the window gives up its task bar caption.
TEST_F(LockScreenWindowTest, AForwardedPanelLineMakesTheProgramAPanel) {
  int panels = 0;
  LOCK_SCREEN_APP app;
  app.panelMode = [&] { ++panels; };
  window_.SetApp(app);
  SetWindowTextW(hwnd_, u"QOR Weather");
  const char16_t line[] = u"DozePanel";
  COPYDATASTRUCT data{0, sizeof line, const_cast<char16_t*>(line)};
  SendMessageW(hwnd_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  EXPECT_EQ(1, panels);
  WCHAR caption[32] = {};
  EXPECT_EQ(0, GetWindowTextW(hwnd_, caption, 32));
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
  Pump(600);
  EXPECT_EQ(std::vector<std::string>{"Button"}, main->activated);
  EXPECT_EQ(nullptr, GetCapture());
}

}  // namespace
