// The Today item inside the shell, reached by another process of the device: the queries whose
// parameters the item follows as pointers are refused on the way in, whatever values they carry,
// and a bare WM_COMMAND runs none of the item's menu commands (its menu returns its command).
#include "raw_peer.h"
#include "today_device.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

namespace qor::test {
namespace {

class TodayFromAnotherProcess : public TodayDevice {
 protected:
  bool ShellRuns() const { return waitpid(shell_, nullptr, WNOHANG) == 0 && kill(shell_, 0) == 0; }
};

TEST_F(TodayFromAnotherProcess, PointerQueriesWithMadeUpValuesLeaveTheShellRunning) {
  const HWND item = StartWithBerlin(240, 320, 96);
  ASSERT_NE(item, nullptr);
  const int fd = ConnectRaw(device_.Root(), shell_);
  ASSERT_GE(fd, 0);
  struct Query {
    bool toTheScreen;  // else to the item
    uint32_t message;
    uint64_t wParam, lParam;
  };
  // The container's forecast range, day icon and show-day queries, and the Today screen's height
  // query, to the item; an item's watermark request to the Today screen; with addresses nobody
  // mapped.
  const Query queries[] = {{false, 1032, 0x1000, 0x2000},
                           {false, 1033, 0x4141414141, 0x4242424242},
                           {false, 1034, 0x10, 0x20},
                           {false, 1267, 0x4343434343, 0},
                           {true, 1125, 0, 0x4444444444}};
  const HWND screen = GetParent(item);
  ASSERT_NE(screen, nullptr);
  uint64_t request = 0;
  for (const Query& q : queries) {
    const uint32_t target = HandleToULong(q.toTheScreen ? screen : item);
    ASSERT_TRUE(WriteAll(fd, RawFrame{1, ++request, target, q.message, q.wParam, q.lParam}.Bytes()));
    const RawReply reply = ReadReply(fd, 10000);
    ASSERT_TRUE(reply.arrived) << q.message << ": no answer (the shell ended?)";
    EXPECT_EQ(reply.status, 1u) << q.message << " reached the item";
    EXPECT_EQ(reply.result, 0) << q.message;
  }
  close(fd);
  // Still there, still answering.
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(item, WM_USER + 5, 0, 0, SMTO_NORMAL, 10000, &answer));
  EXPECT_TRUE(ShellRuns());
}

TEST_F(TodayFromAnotherProcess, AWindowCommandRunsNoMenuCommand) {
  const HWND item = StartWithBerlin(240, 320, 96);
  ASSERT_NE(item, nullptr);
  const DWORD before = ReadSetting(u"Views options");
  // 10204 is the menu's "Detailed" view command; sent, so it has been handled when this returns.
  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendMessageTimeoutW(item, WM_COMMAND, 10204, 0, SMTO_NORMAL, 10000, &answer));
  EXPECT_EQ(ReadSetting(u"Views options"), before) << "the view mode changed";
  EXPECT_TRUE(ShellRuns());
}

}  // namespace
}  // namespace qor::test
