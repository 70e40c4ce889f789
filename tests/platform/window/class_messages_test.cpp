// A window class declares which of its private messages point into the sender's memory: those
// reach its windows from their own process only. Another class's same numbers are plain numbers.
#include "child_process.h"
#include "raw_peer.h"
#include "serving_child.h"
#include "temp_device.h"
#include "wait_until.h"
#include "window_test_protocol.h"

#include <win/class_messages.h>
#include <win/kernel.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace qor::test::protocol;
using qor::test::ChildProcess;
using Clock = std::chrono::steady_clock;

class ClassMessages : public qor::test::DeviceTest {
 protected:
  // Whether the child's window handled message `message` (posts before kProbeFlush are handled
  // by the time the flush is).
  static bool Seen(HWND remote, UINT message) {
    qor::test::WaitUntil([&] { return SendMessageW(remote, kProbeSeen, 0, 0) != -1; }, std::chrono::seconds(10),
                         std::chrono::milliseconds(2));
    return SendMessageW(remote, kProbeSeen, message, 0) == 1;
  }
};

struct Row {
  UINT message;
  uint64_t wParam, lParam;
  bool refused;  // by the class that declares its pointer messages
  const char* what;
};
const uint64_t kMark = kProbeMark;
// WM_APP+77 carries pointers, WM_APP+78 a pointer in lParam unless it is 0.
const Row kRows[] = {
    {WM_APP + 77, kMark, kMark, true, "a pointer message"},
    {WM_APP + 77, kMark, 0, true, "a pointer message whose lParam is 0"},
    {WM_APP + 78, 3, kMark, true, "a pointer in lParam"},
    {WM_APP + 78, kMark, 0, false, "no pointer in lParam"},
    {WM_APP + 79, kMark, kMark, false, "a message the class does not declare"},
};

TEST_F(ClassMessages, DeclaredPointerMessagesComeFromTheirOwnProcessOnly) {
  for (const char* how : {"serve-declaring", "serve"}) {
    SCOPED_TRACE(how);
    const bool declaring = std::string(how) == "serve-declaring";
    std::unique_ptr<ChildProcess> child;
    HWND remote = qor::test::StartServingChild(child, std::string("Declared") + how, how);
    ASSERT_NE(remote, nullptr);
    // Sent by this process through the platform, and written raw on the socket.
    const int fd = qor::test::ConnectRaw(device_.Root(), child->Pid());
    ASSERT_GE(fd, 0);
    uint64_t request = 0;
    for (const Row& row : kRows) {
      const bool refused = declaring && row.refused;
      EXPECT_EQ(SendMessageW(remote, row.message, static_cast<WPARAM>(row.wParam), static_cast<LPARAM>(row.lParam)),
                refused ? 0 : kProbeAnswer)
          << row.what;
      ASSERT_TRUE(qor::test::WriteAll(
          fd, qor::test::RawFrame{1, ++request, HandleToULong(remote), row.message, row.wParam, row.lParam}.Bytes()));
      const qor::test::RawReply reply = qor::test::ReadReply(fd);
      ASSERT_TRUE(reply.arrived) << row.what;
      EXPECT_EQ(reply.status, refused ? 1u : 0u) << row.what;
    }
    close(fd);
    // Posted: a refused one never arrives.
    child.reset();
    remote = qor::test::StartServingChild(child, std::string("DeclaredPosts") + how, how);
    ASSERT_NE(remote, nullptr);
    for (const Row& row : kRows)
      if (row.lParam != 0) ASSERT_TRUE(PostMessageW(remote, row.message, static_cast<WPARAM>(row.wParam), static_cast<LPARAM>(row.lParam)));
    ASSERT_TRUE(PostMessageW(remote, kProbeFlush, 0, 0));
    EXPECT_EQ(Seen(remote, WM_APP + 77), !declaring);
    EXPECT_EQ(Seen(remote, WM_APP + 78), !declaring);
    EXPECT_TRUE(Seen(remote, WM_APP + 79));
  }
}

LRESULT CALLBACK WritesThroughLParam(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP + 77) {
    *reinterpret_cast<int*>(lParam) = static_cast<int>(wParam) * 2;
    return 1;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(ClassMessages, DeclaredPointerMessagesReachTheirWindowsWithinTheProcess) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = WritesThroughLParam;
  wc.lpszClassName = u"DeclaresWithinProcess";
  ASSERT_TRUE(RegisterClassW(&wc));
  const CLASSMESSAGEKIND kinds[] = {{WM_APP + 77, CMK_POINTERS}};
  ASSERT_TRUE(DeclareClassMessages(u"DeclaresWithinProcess", kinds, 1));
  HWND window = CreateWindowExW(0, u"DeclaresWithinProcess", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  int answer = 0;
  EXPECT_EQ(SendMessageW(window, WM_APP + 77, 21, reinterpret_cast<LPARAM>(&answer)), 1);
  EXPECT_EQ(answer, 42);
  // Posted within the process, the pointer is the poster's to keep valid; it arrives.
  static int posted = 0;
  ASSERT_TRUE(PostMessageW(window, WM_APP + 77, 4, reinterpret_cast<LPARAM>(&posted)));
  MSG msg;
  while (posted == 0 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(posted, 8);
  DestroyWindow(window);

  // Only the private ranges are a class's to declare, and only known kinds.
  const CLASSMESSAGEKIND system[] = {{WM_SETTEXT, CMK_POINTERS}};
  EXPECT_FALSE(DeclareClassMessages(u"DeclaresWithinProcess", system, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  const CLASSMESSAGEKIND unknown[] = {{WM_USER + 1, 9}};
  EXPECT_FALSE(DeclareClassMessages(u"DeclaresWithinProcess", unknown, 1));
  EXPECT_FALSE(DeclareClassMessages(u"NoSuchClass", kinds, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

}  // namespace
