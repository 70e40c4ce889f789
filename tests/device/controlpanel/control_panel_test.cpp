// The Control Panel program with applets that misbehave: a CPlApplet that is a data symbol, and
// applets that throw from their calls. The panel lists what the sound calls gave and lives on.
#include "screen_session.h"
#include "temp_device.h"
#include "test_paths.h"
#include "wait_until.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ControlPanelApplets : public ScreenSession {
 protected:
  void Install(const std::string& library, const std::string& name) {
    fs::create_directories(device_.HostPath("Windows"));
    fs::copy_file(BuildOutput(library), device_.HostPath("Windows/" + name), fs::copy_options::overwrite_existing);
  }
  // Starts the panel; true once it has written its entries, or false when it ended first.
  bool StartPanel(pid_t* pid, int* status) {
    fs::copy_file(BuildOutput("ctlpnl.exe"), device_.HostPath("Windows/ctlpnl.exe"), fs::copy_options::overwrite_existing);
    report_ = device_.Root() / "entries.txt";
    *pid = Spawn(device_.HostPath("Windows/ctlpnl.exe").string(), {"--report", report_.string()});
    if (*pid <= 0) return false;
    bool ended = false;
    if (WaitUntil([&] { return fs::exists(report_) || (ended = waitpid(*pid, status, WNOHANG) == *pid); }))
      return !ended;
    return false;
  }
  fs::path report_;
};

TEST_F(ControlPanelApplets, ADataEntryAndThrowingAppletsNeitherCrashNorAbortThePanel) {
  // Loaded in name order: a CPlApplet that is data, one that throws from CPL_INIT, then one whose
  // first inquiry throws and whose CPL_STOP and CPL_EXIT throw.
  Install("data_entry_applet.cpl", "A_DataEntry.cpl");
  Install("hostile_applet.cpl", "B_ThrowsOnInit.cpl");
  Install("hostile_applet.cpl", "C_ThrowsOnInquire.cpl");
  ASSERT_TRUE(SetScreen(240, 320, 96));
  ASSERT_TRUE(StartScreen());
  pid_t panel = 0;
  int status = 0;
  ASSERT_TRUE(StartPanel(&panel, &status)) << "the panel ended: status " << status;
  // Only the entry whose inquiry returned: nothing of the half-written one, nothing of the others.
  WaitUntil([&] { return !Lines(report_).empty(); });
  EXPECT_EQ(Lines(report_), (std::vector<std::string>{"entry Second|Still listed|0x0|468"}));
  // The one entry, selected, in the first cell below the task bar; the rest of the panel empty.
  std::vector<uint8_t> png;
  ASSERT_TRUE(Call("idle 300 3000"));
  ASSERT_TRUE(Call("screen", nullptr, &png));
  Keep(png, "control_panel_hostile_applets.png");
  Picture screen;
  ASSERT_TRUE(DecodePng(png, &screen));
  // The screen is 16-bit: colours come back to within a few steps per channel.
  auto near = [](COLORREF a, COLORREF b) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8) return false;
    return true;
  };
  EXPECT_TRUE(near(screen.At(76, 38), GetSysColor(COLOR_HIGHLIGHT)));
  EXPECT_TRUE(near(screen.At(120, 60), GetSysColor(COLOR_WINDOW))) << "one entry only";

  // Closing unloads the applets (CPL_STOP and CPL_EXIT throw): the panel still ends normally.
  ASSERT_EQ(kill(panel, SIGTERM), 0);
  ASSERT_EQ(waitpid(panel, &status, 0), panel);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

// Start > Settings while the Control Panel runs under another program: the one panel comes to
// the front, and the second start ends at once without a window of its own.
TEST_F(ControlPanelApplets, ASecondStartBringsTheRunningPanelToTheFront) {
  ASSERT_TRUE(SetScreen(240, 320, 96));
  ASSERT_TRUE(StartScreen());
  pid_t panel = 0;
  int status = 0;
  ASSERT_TRUE(StartPanel(&panel, &status)) << "the panel ended: status " << status;
  const HWND first = FindWindowW(u"QorControlPanel", nullptr);
  ASSERT_NE(first, nullptr);
  const HWND program = StartWindow("program", RECT{0, 0, 240, 320}, 0xFF0000);
  ASSERT_NE(program, nullptr);
  ASSERT_TRUE(SetForegroundWindow(program));
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == program; }));

  const pid_t second = Spawn(device_.HostPath("Windows/ctlpnl.exe").string(), {});
  ASSERT_GT(second, 0);
  pid_t ended = 0;
  EXPECT_TRUE(WaitUntil([&] { return (ended = waitpid(second, &status, WNOHANG)) == second; }))
      << "a second Control Panel runs";
  if (ended == second) {
    children_.erase(std::remove(children_.begin(), children_.end(), second), children_.end());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == first; })) << "the running panel stays behind";
  int panels = 0;
  EnumWindows(
      [](HWND window, LPARAM count) {
        WCHAR name[32] = {};
        GetClassNameW(window, name, 32);
        if (std::u16string(name) == u"QorControlPanel") ++*reinterpret_cast<int*>(count);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&panels));
  EXPECT_EQ(panels, 1);
}

}  // namespace
}  // namespace qor::test
