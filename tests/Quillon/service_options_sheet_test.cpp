// The service options program on the device's screen: its Sync page driven by taps, the sheet
// confirmed or closed, and what reaches the registry and the running service.
#include "registry_view.h"
#include "screen_session.h"
#include "program/service_options_module.h"
#include "test_paths.h"

#include <windows.h>
#include <win/open_hook.h>
#include <win/property_sheet.h>
#include <win/system_info.h>
#include <win/window_rects.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace qor::test {
namespace {

constexpr UINT kReloadSettings = 0x486;
int g_reloads = 0;

LRESULT CALLBACK WorkerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kReloadSettings && wParam == 0 && lParam == 0) ++g_reloads;
  return DefWindowProcW(window, message, wParam, lParam);
}

class ServiceOptionsSheet : public ScreenSession {
 protected:
  void SetUp() override {
    ScreenSession::SetUp();
    g_reloads = 0;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WorkerProc;
    windowClass.lpszClassName = u"QORSHAREDWEATHERWORKER{4F62ED59-D8A8-40e9-BF6A-0D221E5ED073}";
    RegisterClassW(&windowClass);
    worker_ = CreateWindowExW(0, windowClass.lpszClassName, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(worker_, nullptr);
  }
  void TearDown() override {
    if (thread_.joinable()) {
      if (sheet_) PostMessageW(sheet_, WM_COMMAND, IDCANCEL, 0);
      thread_.join();
    }
    ui::SetOpenedHook({});
    DestroyWindow(worker_);
    ScreenSession::TearDown();
  }

  void UseScreen(int width, int height, int dpi) {
    auto settings = device_settings::Current();
    settings.screenWidth = width;
    settings.screenHeight = height;
    settings.dpiX = settings.dpiY = dpi;
    ASSERT_TRUE(device_settings::Write(settings));
  }

  // Runs the program's sheet, as its window thread would, with the stored Schedule word, and
  // waits for its Sync page.
  void Start(DWORD schedule) {
    PutDword(u"Settings", u"Schedule", schedule);
    ASSERT_TRUE(StartScreen());
    ui::SetOpenedHook([this](const ui::Opened& what) {
      if (what.kind == ui::OpenedKind::Dialog && !sheet_) sheet_ = what.window;
    });
    thread_ = std::thread([this] {
      GetServiceOptionsModule().Run();
      ended_ = true;
    });
    for (int i = 0; i < 500 && !sheet_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(sheet_.load(), nullptr);
    page_ = PropSheet_GetCurrentPageHwnd(sheet_);
    ASSERT_NE(page_, nullptr) << "the sheet opens on its Sync page";
    Call("idle 300 3000");
  }

  // A button pressed as the user's tap presses it.
  void Click(int id) {
    SendMessageW(GetDlgItem(page_, id), BM_CLICK, 0, 0);
    Call("idle 100 2000");
  }
  bool Checked(int id) { return SendMessageW(GetDlgItem(page_, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

  // Waits for the sheet's run to end, taking the posts meant for the worker window meanwhile.
  bool Ends() {
    for (int i = 0; i < 500 && !ended_; ++i) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended_) return false;
    thread_.join();
    sheet_ = nullptr;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    return true;
  }

  HWND worker_ = nullptr;
  std::thread thread_;
  std::atomic<HWND> sheet_{nullptr};
  std::atomic<bool> ended_{false};
  HWND page_ = nullptr;
};

TEST_F(ServiceOptionsSheet, TheStoredScheduleIsShown) {
  UseScreen(240, 320, 96);
  Start(0x1003C);
  EXPECT_TRUE(Checked(1022));
  EXPECT_FALSE(Checked(1024));
  EXPECT_FALSE(Checked(1030));
  EXPECT_TRUE(Checked(1031));
  EXPECT_EQ(SendMessageW(GetDlgItem(page_, 1023), CB_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page_, 1023)));
  std::vector<uint8_t> png;
  ASSERT_TRUE(Call("screen", nullptr, &png));
  Keep(png, "service_options_sync_240x320.png");
  PostMessageW(sheet_, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(Ends());
  EXPECT_EQ(g_reloads, 0) << "nothing changed: nothing written, nobody told";
}

TEST_F(ServiceOptionsSheet, ManualUpdatesConfirmedAreStoredWithTheOtherBitsAndTheServiceIsTold) {
  UseScreen(480, 640, 192);
  Start(0x8005012C);  // bit 31 foreign, free connections only, docked, every 5 hours
  EXPECT_EQ(SendMessageW(GetDlgItem(page_, 1023), CB_GETCURSEL, 0, 0), 2);
  Click(1030);
  EXPECT_TRUE(Checked(1030));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_, 1023))) << "no interval for manual updates";
  Click(1022);
  EXPECT_FALSE(Checked(1022));
  std::vector<uint8_t> png;
  ASSERT_TRUE(Call("screen", nullptr, &png));
  Keep(png, "service_options_sync_480x640.png");
  PostMessageW(sheet_, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(Ends());
  EXPECT_EQ(KeyView(u"Settings").Dword(u"Schedule"), 0x80040000u);
  EXPECT_EQ(KeyView(u"Settings").Binary(u"Proxy"), (std::vector<BYTE>{0x35, 0x43, 0x31, 0x41, 0x35, 0x43, 0x31, 0x41}));
  EXPECT_EQ(g_reloads, 1);
}

TEST_F(ServiceOptionsSheet, ClosedWithoutOKNothingIsWritten) {
  UseScreen(240, 320, 96);
  Start(0x1003C);
  Click(1030);
  EXPECT_TRUE(Checked(1030));
  PostMessageW(sheet_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Ends());
  EXPECT_EQ(KeyView(u"Settings").Dword(u"Schedule"), 0x1003Cu);
  EXPECT_FALSE(KeyView(u"Settings").Binary(u"Proxy").has_value());
  EXPECT_EQ(g_reloads, 0);
}

class ServiceOptionsProgram : public ScreenSession {};

TEST_F(ServiceOptionsProgram, RunsFromItsDevicePathWhateverItsCommandLineAndEndsOnOK) {
  namespace fs = std::filesystem;
  fs::create_directories(device_.HostPath("Windows"));
  fs::copy_file(BuildOutput("Quillon.exe"), device_.HostPath("Windows/Quillon.exe"));
  ASSERT_TRUE(StartScreen());
  const pid_t program = Spawn(device_.HostPath("Windows/Quillon.exe").string(), {"1"});
  ASSERT_NE(program, 0);
  HWND sheet = nullptr;
  for (int i = 0; i < 300 && sheet == nullptr; ++i) {
    sheet = FindWindowW(nullptr, u"Options");
    if (sheet == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(sheet, nullptr);
  PostMessageW(sheet, WM_COMMAND, IDOK, 0);
  int status = -1;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  children_.erase(std::remove(children_.begin(), children_.end(), program), children_.end());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(KeyView(u"Settings").Dword(u"Schedule").has_value()) << "the default shown and kept: nothing written";
}

}  // namespace
}  // namespace qor::test
