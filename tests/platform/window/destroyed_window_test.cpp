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

}  // namespace
