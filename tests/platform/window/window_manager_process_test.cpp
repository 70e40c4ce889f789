// The window manager across processes: a window of one process over another's, pen input to the
// window under the pen or to the capture, activation on both sides, keys to the focus window.
#include "child_process.h"
#include "temp_device.h"
#include "test_paths.h"
#include "test_window.h"
#include "wait_until.h"
#include "window_manager_protocol.h"

#include <windows.h>
#include <win/screen_link.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using qor::screen_link::DeliverKey;
using qor::screen_link::DeliverPen;
using qor::screen_link::PenAction;
using qor::test::ChildProcess;
using qor::test::PumpUntil;
using qor::test::TestWindow;

uint32_t Value(HWND hwnd) { return static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(hwnd)); }

class WindowManagerProcesses : public qor::test::DeviceTest {
 protected:
  // A window of another process at the rectangle, of the colour; null when it did not start.
  HWND Start(int x, int y, int w, int h, const char* rgb) {
    child_ = std::make_unique<ChildProcess>(qor::test::BuildOutput("window_manager_child").string(),
                                            std::vector<std::string>{std::to_string(x), std::to_string(y),
                                                                     std::to_string(w), std::to_string(h), rgb});
    // What the child says before it is ready (its first paint, activation, focus) is kept for
    // the test to look at.
    std::vector<std::string> early;
    for (int i = 0; i < 50; ++i) {
      std::string line = child_->ReadLine();
      if (line.empty()) return nullptr;
      if (line.rfind("ready ", 0) == 0) {
        early_ = early;
        return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::stoul(line.substr(6))));
      }
      early.push_back(line);
    }
    return nullptr;
  }
  // Finds the child's next line that starts with `prefix` (kept in last_); lines before it are
  // passed over. The test's own windows are pumped meanwhile.
  bool Said(const std::string& prefix, int timeoutMs = 10000) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
      PumpPending();
      std::string line = child_->ReadLine(20);
      if (line.rfind(prefix, 0) == 0) {
        last_ = line;
        return true;
      }
    }
    return false;
  }
  static void PumpPending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  std::vector<uint32_t> Layers() {
    std::vector<uint32_t> order;
    for (const auto& layer : qor::screen_link::VisibleTopLevelWindows()) order.push_back(layer.hwnd);
    return order;
  }
  bool SaidEarly(const std::string& prefix) {
    for (const auto& line : early_)
      if (line.rfind(prefix, 0) == 0) return true;
    return false;
  }
  std::unique_ptr<ChildProcess> child_;
  std::vector<std::string> early_;
  std::string last_;
};

struct Seen {
  std::vector<std::pair<UINT, LPARAM>> messages;
  bool Has(UINT message, LPARAM lParam) const {
    for (const auto& m : messages)
      if (m.first == message && m.second == lParam) return true;
    return false;
  }
};

TestWindow::Handler Record(Seen& seen, UINT first, UINT last) {
  return [&seen, first, last](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    if (message >= first && message <= last) seen.messages.emplace_back(message, message == WM_ACTIVATE ? LOWORD(wParam) : lParam);
    return std::nullopt;
  };
}

TEST_F(WindowManagerProcesses, APenGoesToTheTopWindowUnderItWhateverItsProcess) {
  HWND remote = Start(0, 0, 100, 100, "0000FF");
  ASSERT_TRUE(remote);
  Seen seen;
  TestWindow local(u"LocalOver", Record(seen, WM_MOUSEFIRST, WM_MOUSELAST), WS_POPUP);
  MoveWindow(local.hwnd(), 50, 50, 100, 100, FALSE);
  ShowWindow(local.hwnd(), SW_SHOW);
  EXPECT_EQ(Layers(), (std::vector<uint32_t>{Value(remote), Value(local.hwnd())})) << "the window shown last is on top";
  RECT r{};
  ASSERT_TRUE(GetWindowRect(remote, &r)) << "another process's rectangle is known here";
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), local.hwnd());
  EXPECT_EQ(WindowFromPoint(POINT{40, 40}), remote);

  EXPECT_TRUE(DeliverPen(POINT{75, 75}, PenAction::Down, 1000));
  EXPECT_TRUE(PumpUntil([&] { return seen.Has(WM_LBUTTONDOWN, MAKELPARAM(25, 25)); }));
  DeliverPen(POINT{75, 75}, PenAction::Up, 1010);

  EXPECT_TRUE(DeliverPen(POINT{10, 20}, PenAction::Down, 1020));
  EXPECT_TRUE(Said("down 10 20"));
  EXPECT_EQ(Layers().back(), Value(remote)) << "a tap brings its window to the top";
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), remote);

  auto view = qor::screen_link::SurfaceView::Open(Value(remote));
  ASSERT_TRUE(view) << "the other process's pixels are readable here";
  EXPECT_EQ(view->Row(5)[5], 0x001F);

  PostMessageW(remote, qor::test::wm::kHide, 0, 0);
  ASSERT_TRUE(Said("hidden"));
  EXPECT_EQ(Layers(), (std::vector<uint32_t>{Value(local.hwnd())})) << "a hidden window uncovers the one below";
  EXPECT_FALSE(DeliverPen(POINT{10, 20}, PenAction::Down, 1030)) << "nothing under the pen";
}

TEST_F(WindowManagerProcesses, TheCaptureTakesThePenAnywhere) {
  HWND remote = Start(10, 10, 50, 50, "00FF00");
  ASSERT_TRUE(remote);
  PostMessageW(remote, qor::test::wm::kCapture, 0, 0);
  ASSERT_TRUE(Said("captured"));
  EXPECT_TRUE(DeliverPen(POINT{300, 200}, PenAction::Move, 5));
  EXPECT_TRUE(Said("move 290 190")) << "in the capture window's client coordinates";
  EXPECT_TRUE(DeliverPen(POINT{5, 5}, PenAction::Up, 6));
  EXPECT_TRUE(Said("up -5 -5"));
}

TEST_F(WindowManagerProcesses, ForegroundAcrossProcessesActivatesBothSides) {
  HWND remote = Start(0, 0, 50, 50, "FF0000");
  ASSERT_TRUE(remote);
  ASSERT_TRUE(SaidEarly("activate 1")) << "showing a window activates it";
  Seen seen;
  TestWindow local(u"LocalActive", Record(seen, WM_ACTIVATE, WM_ACTIVATE), WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(SetForegroundWindow(local.hwnd()));
  EXPECT_TRUE(seen.Has(WM_ACTIVATE, WA_ACTIVE));
  EXPECT_TRUE(Said("activate 0 " + std::to_string(Value(local.hwnd())))) << "the other process hears it lost";
  EXPECT_EQ(GetForegroundWindow(), local.hwnd());

  ASSERT_TRUE(SetForegroundWindow(remote));
  EXPECT_TRUE(Said("activate 1 " + std::to_string(Value(local.hwnd()))));
  EXPECT_TRUE(PumpUntil([&] { return seen.Has(WM_ACTIVATE, WA_INACTIVE); }));
  EXPECT_EQ(GetForegroundWindow(), remote);
  EXPECT_EQ(qor::screen_link::ForegroundWindow(), remote);
  EXPECT_EQ(GetActiveWindow(), nullptr) << "the active window is this thread's own";
  EXPECT_EQ(Layers().back(), Value(remote));
}

// When the window in front goes, the next window that can take the front comes forward, of
// whatever process: not one that never activates, nor one owned by the window that went.
TEST_F(WindowManagerProcesses, WhenTheWindowInFrontGoesTheNextComesForward) {
  HWND remote = Start(0, 0, 50, 50, "FF0000");
  ASSERT_TRUE(remote);
  TestWindow front(u"GoingFront", {}, WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(SetForegroundWindow(front.hwnd()));
  ASSERT_TRUE(Said("activate 0 " + std::to_string(Value(front.hwnd()))));
  TestWindow owned(u"OwnedByFront", {}, WS_POPUP, front.hwnd());
  TestWindow bar(u"NeverActive", {}, WS_POPUP);
  SetWindowLongW(bar.hwnd(), GWL_EXSTYLE, WS_EX_NOACTIVATE);
  ShowWindow(owned.hwnd(), SW_SHOWNA);
  ShowWindow(bar.hwnd(), SW_SHOWNA);
  ASSERT_EQ(GetForegroundWindow(), front.hwnd());

  ShowWindow(front.hwnd(), SW_HIDE);
  EXPECT_TRUE(Said("activate 1 0")) << "the other process's window is told it is active";
  EXPECT_EQ(GetForegroundWindow(), remote);

  // Destroyed in front: the same.
  ASSERT_TRUE(SetForegroundWindow(owned.hwnd()));
  ASSERT_TRUE(Said("activate 0 "));
  DestroyWindow(owned.hwnd());
  EXPECT_TRUE(Said("activate 1 0"));
  EXPECT_EQ(GetForegroundWindow(), remote);
}

// The successor comes forward when its thread next looks at its queue: a window brought to the
// front meanwhile keeps it.
TEST_F(WindowManagerProcesses, AWindowBroughtForwardMeanwhileKeepsTheFront) {
  TestWindow chosen(u"ChosenMeanwhile", {}, WS_POPUP | WS_VISIBLE);
  TestWindow next(u"NextInLine", {}, WS_POPUP | WS_VISIBLE);
  TestWindow front(u"GoingFront", {}, WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(SetForegroundWindow(front.hwnd()));
  DestroyWindow(front.hwnd());
  ASSERT_TRUE(SetForegroundWindow(chosen.hwnd()));
  PumpPending();
  EXPECT_EQ(GetForegroundWindow(), chosen.hwnd());
  ShowWindow(chosen.hwnd(), SW_HIDE);
  PumpPending();
  EXPECT_EQ(GetForegroundWindow(), next.hwnd()) << "without one, the next comes forward";
}

// The window chosen to come forward may go before its thread took the front (a panel's host
// closing right after the program in front of it): it passes the front on as it goes, hidden or
// destroyed, and the window under it comes forward instead of none.
TEST_F(WindowManagerProcesses, ASuccessorThatGoesBeforeItsTurnPassesTheFrontOn) {
  enum class Goes { Hidden, Destroyed };
  for (const Goes goes : {Goes::Hidden, Goes::Destroyed}) {
    SCOPED_TRACE(goes == Goes::Hidden ? "hidden" : "destroyed");
    TestWindow under(u"UnderAll", {}, WS_POPUP | WS_VISIBLE);
    auto successor = std::make_unique<TestWindow>(u"NextInLine", TestWindow::Handler{}, WS_POPUP | WS_VISIBLE);
    TestWindow front(u"GoingFront", {}, WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(SetForegroundWindow(front.hwnd()));
    PumpPending();
    DestroyWindow(front.hwnd());  // the successor is asked to come forward when it next pumps
    if (goes == Goes::Hidden)
      ShowWindow(successor->hwnd(), SW_HIDE);
    else
      successor.reset();
    PumpPending();
    EXPECT_EQ(GetForegroundWindow(), under.hwnd()) << "nothing in front";
  }
}

TEST_F(WindowManagerProcesses, KeysGoToTheFocusOfTheForegroundThread) {
  HWND remote = Start(0, 0, 50, 50, "FFFFFF");
  ASSERT_TRUE(remote);
  ASSERT_TRUE(SaidEarly("setfocus")) << "activation gives the window the focus";
  EXPECT_TRUE(DeliverKey('A', true, 7));
  EXPECT_TRUE(Said("keydown 65"));
  EXPECT_TRUE(Said("char 97")) << "TranslateMessage made the character";
  EXPECT_NE(GetAsyncKeyState('A') & 0x8000, 0);
  EXPECT_TRUE(DeliverKey('A', false, 8));
  EXPECT_EQ(GetAsyncKeyState('A') & 0x8000, 0);
  EXPECT_TRUE(DeliverKey(VK_F1, true, 9));
  EXPECT_TRUE(Said("keydown 112")) << "the left soft key";
}

TEST_F(WindowManagerProcesses, AnotherProcessesWindowMovesThroughItsOwner) {
  HWND remote = Start(0, 0, 50, 50, "FFFFFF");
  ASSERT_TRUE(remote);
  ASSERT_TRUE(MoveWindow(remote, 20, 30, 60, 70, TRUE));
  EXPECT_TRUE(Said("size 60 70"));
  RECT r{};
  GetWindowRect(remote, &r);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.bottom, 100);
  WCHAR path[64];
  ASSERT_GT(GetWindowModuleFileNameW(remote, path, 64), 0u);
  EXPECT_EQ(std::u16string(path), u"\\Windows\\window_manager_child") << "a program outside the device's folders";
}

// Asking about another process's window reads its record and makes nothing. With the window
// table's folder gone, or the whole run folder (a device stopped under a program that still
// asks), every question answers "no such window" and no folder comes back; the record of a
// window whose process died is taken away, its surface's note with it, without the surfaces'
// folder being made again.
TEST_F(WindowManagerProcesses, AReadOfAWindowWhoseFolderIsGoneFindsNoWindowAndMakesNoFolder) {
  namespace fs = std::filesystem;
  const fs::path run = device_.Root() / "run";
  struct Case {
    const char* gone;  // under the run folder ("": the run folder itself)
    bool killed;       // the window's process ended first
  };
  for (const Case& c : {Case{"windows", false}, Case{"", false}, Case{"surfaces", true}}) {
    SCOPED_TRACE(std::string("taken away: run/") + c.gone);
    const HWND remote = Start(0, 0, 50, 50, "FFFFFF");
    ASSERT_TRUE(remote);
    char name[16];
    std::snprintf(name, sizeof name, "%08x", Value(remote));
    ASSERT_TRUE(qor::test::WaitUntil([&] { return fs::exists(run / "surfaces" / name); })) << "the window has drawn";
    WCHAR className[32] = {};
    ASSERT_GT(GetClassNameW(remote, className, 32), 0);
    if (c.killed) {
      child_->Kill();
      child_->Wait();
    }
    const fs::path gone = *c.gone ? run / c.gone : run;
    fs::path away = gone;
    away += ".away";
    fs::rename(gone, away);
    std::set<fs::path> before;
    if (fs::exists(run))
      for (const auto& entry : fs::directory_iterator(run)) before.insert(entry.path());

    EXPECT_FALSE(IsWindow(remote));
    EXPECT_FALSE(IsWindowVisible(remote));
    DWORD pid = 1;
    EXPECT_EQ(GetWindowThreadProcessId(remote, &pid), 0u);
    EXPECT_EQ(pid, 0u);
    RECT rect{1, 2, 3, 4};
    EXPECT_FALSE(GetWindowRect(remote, &rect));
    WCHAR noName[32] = {};
    EXPECT_EQ(GetClassNameW(remote, noName, 32), 0);
    EXPECT_EQ(FindWindowW(className, nullptr), nullptr);
    EXPECT_FALSE(fs::exists(gone)) << "made again by a reader";
    std::set<fs::path> after;
    if (fs::exists(run))
      for (const auto& entry : fs::directory_iterator(run)) after.insert(entry.path());
    EXPECT_EQ(after, before) << "the run folder holds what it held";
    if (c.killed) {
      EXPECT_FALSE(fs::exists(run / "windows" / name)) << "the dead window's record stays";
    }

    fs::remove_all(gone);  // whatever a reader made, told above
    fs::rename(away, gone);
    child_.reset();
  }
}

TEST_F(WindowManagerProcesses, FullScreenAndBusyCursorReachTheScreen) {
  HWND remote = Start(0, 0, 50, 50, "FFFFFF");
  ASSERT_TRUE(remote);
  PostMessageW(remote, qor::test::wm::kFullScreen, SHFS_HIDETASKBAR, 0);
  ASSERT_TRUE(Said("fullscreen 1"));
  auto layers = qor::screen_link::VisibleTopLevelWindows();
  ASSERT_FALSE(layers.empty());
  EXPECT_EQ(layers.back().fullScreenFlags, DWORD{SHFS_HIDETASKBAR});
  EXPECT_FALSE(qor::screen_link::BusyCursorShown());
  PostMessageW(remote, qor::test::wm::kBusy, 1, 0);
  ASSERT_TRUE(Said("cursor"));
  EXPECT_TRUE(qor::screen_link::BusyCursorShown());
  child_->Kill();
  child_->Wait();
  EXPECT_FALSE(qor::screen_link::BusyCursorShown()) << "a process that ended shows nothing";
}

}  // namespace
