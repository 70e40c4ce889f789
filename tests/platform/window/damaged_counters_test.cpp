// "run/window-counters" damaged while programs of the device run: the block they share (window
// handles, the foreground, z-order stamps, input counts) stays theirs, and a program started
// later is refused rather than given a block of its own, which would split the device in two
// (its windows unseen and without keys).
#include "child_process.h"
#include "serving_child.h"
#include "temp_device.h"
#include "test_paths.h"
#include "window_test_protocol.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

using namespace qor::test::protocol;
using qor::test::ChildProcess;

class DamagedCounters : public qor::test::DeviceTest {
 protected:
  std::string Counters() const {
    std::ifstream in(device_.Root() / "run" / "window-counters", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(DamagedCounters, ABlockNoLongerNamedIsRefusedNotReplacedUnderRunningPrograms) {
  // Two running programs: a child serving a window, and this process with a window of its own.
  std::unique_ptr<ChildProcess> running;
  HWND before = qor::test::StartServingChild(running, "Before");
  ASSERT_NE(before, nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"DamagedCountersOwn";
  ASSERT_TRUE(RegisterClassW(&wc));
  HWND mine = CreateWindowExW(0, u"DamagedCountersOwn", u"mine", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(mine, nullptr);
  ASSERT_EQ(Counters().size(), 16u);

  // Sixteen bytes of another process's making over the name.
  {
    const int fd = open((device_.Root() / "run" / "window-counters").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "QWC1 not a name!", 16, 0), 16);
    close(fd);
  }

  // A program started now makes no window, says why, and ends.
  ChildProcess later(qor::test::BuildOutput("window_test_child").string(), {"serve-said", "After"});
  EXPECT_EQ(later.ReadLine(),
            "window counters: run/window-counters is damaged while programs of the device use it; this process "
            "makes no windows until the device restarts");
  EXPECT_EQ(later.Wait(), 4) << "it made its window";
  EXPECT_EQ(Counters(), "QWC1 not a name!") << "the name was replaced under the running programs";

  // The programs that ran go on together: one makes more windows, finds the other's and
  // reaches it.
  HWND another = CreateWindowExW(0, u"DamagedCountersOwn", u"another", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(another, nullptr);
  EXPECT_NE(another, mine);
  EXPECT_EQ(FindWindowW(u"Before", nullptr), before);
  EXPECT_EQ(SendMessageW(before, kDouble, 8, 0), 16);
  DestroyWindow(another);
  DestroyWindow(mine);
}

}  // namespace
