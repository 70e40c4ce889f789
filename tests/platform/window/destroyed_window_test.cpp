// A window destroyed while another thread of its process is changing it is never seen again by
// other processes: its record is not written back after the window went.
#include "child_process.h"
#include "temp_device.h"
#include "test_paths.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qor::test::ChildProcess;

class DestroyedWindows : public qor::test::DeviceTest {};

TEST_F(DestroyedWindows, AWindowDestroyedWhileItsRecordIsWrittenNeverComesBack) {
  // Another process makes and destroys windows while a second thread of it keeps changing
  // them; this process tries to bring each to the foreground meanwhile.
  ChildProcess child(qor::test::BuildOutput("window_test_child").string(), {"churn", "Fleeting", "300"});
  std::vector<HWND> seen;
  for (;;) {
    std::string line = child.ReadLine();
    ASSERT_FALSE(line.empty()) << "the child stopped early";
    if (line == "done") break;
    ASSERT_EQ(line.rfind("window ", 0), 0u) << line;
    HWND hwnd = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::stoul(line.substr(7))));
    seen.push_back(hwnd);
    SetForegroundWindow(hwnd);
  }
  ASSERT_EQ(seen.size(), 300u);
  size_t alive = 0;
  for (HWND hwnd : seen) alive += IsWindow(hwnd) ? 1 : 0;
  EXPECT_EQ(alive, 0u) << "destroyed windows that other processes still see";
  EXPECT_EQ(FindWindowW(u"Fleeting", nullptr), nullptr);
}

// Bringing a window forward goes to its top-level window; a window that is gone (or never was)
// is refused and leaves the one in front where it is.
TEST_F(DestroyedWindows, AGoneWindowIsNotBroughtForwardAndAChildBringsItsTopLevel) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"ForwardTest";
  RegisterClassW(&wc);
  const HWND front = CreateWindowExW(0, u"ForwardTest", u"front", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  const HWND other = CreateWindowExW(0, u"ForwardTest", u"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(front, nullptr);
  ASSERT_NE(other, nullptr);
  const HWND child = CreateWindowExW(0, u"ForwardTest", u"child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, other, nullptr, nullptr, nullptr);
  const HWND grandchild = CreateWindowExW(0, u"ForwardTest", u"grandchild", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, child, nullptr, nullptr, nullptr);
  ASSERT_NE(grandchild, nullptr);

  EXPECT_TRUE(SetForegroundWindow(grandchild));
  EXPECT_EQ(GetForegroundWindow(), other) << "the grandchild's top-level window";
  EXPECT_TRUE(SetForegroundWindow(front));
  EXPECT_EQ(GetForegroundWindow(), front);

  const HWND gone = CreateWindowExW(0, u"ForwardTest", u"gone", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(DestroyWindow(gone));
  ASSERT_EQ(GetForegroundWindow(), front);
  for (const HWND refused : {gone, reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7FFE))}) {
    EXPECT_FALSE(SetForegroundWindow(refused));
    EXPECT_EQ(SetActiveWindow(refused), nullptr);
    EXPECT_EQ(GetForegroundWindow(), front);
  }
  DestroyWindow(other);
  DestroyWindow(front);
}

}  // namespace
