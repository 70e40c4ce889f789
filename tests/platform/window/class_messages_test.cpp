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

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// Every private number, WM_USER to 0x7FFF and WM_APP to 0xBFFF, sent by another process to a
// window whose class declares nothing, arrives with its numbers as they were sent.
TEST_F(ClassMessages, AClassThatDeclaresNothingTakesEveryPrivateNumberFromAnotherProcess) {
  std::unique_ptr<ChildProcess> child;
  const HWND remote = qor::test::StartServingChild(child, "DeclaresNothing");
  ASSERT_NE(remote, nullptr);
  std::vector<UINT> missed;
  for (UINT message = 0x0400; message <= 0xBFFF; ++message)
    if (SendMessageW(remote, message, static_cast<WPARAM>(kMark), static_cast<LPARAM>(kMark)) != kProbeAnswer)
      missed.push_back(message);
  EXPECT_TRUE(missed.empty()) << missed.size() << " private numbers did not arrive, the first 0x" << std::hex
                              << missed.front();
}

// The platform's own controls declare the messages whose parameters they follow: from another
// process, written raw on the socket with an address nobody mapped, those are answered 0 as not
// delivered and the control's process goes on; the controls' messages that carry numbers are
// answered by the control.
TEST_F(ClassMessages, ThePlatformsControlsRefuseTheirPointerMessagesFromAnotherProcess) {
  enum Control { kMenuBar, kListView, kTreeView, kTabControl };
  struct Case {
    Control control;
    uint32_t message;
    uint64_t wParam;
    bool refused;
    const char* what;
  };
  const Case cases[] = {
      {kMenuBar, 0x0417, 0, true, "TB_GETBUTTON"},
      {kMenuBar, 0x043F, 1, true, "TB_GETBUTTONINFOW"},
      {kMenuBar, 0x0440, 1, true, "TB_SETBUTTONINFOW"},
      {kMenuBar, 0x0443, 0, true, "TB_INSERTBUTTONW"},
      {kMenuBar, 0x0444, 1, true, "TB_ADDBUTTONSW"},
      {kMenuBar, 0x0418, 0, false, "TB_BUTTONCOUNT"},
      {kListView, 0x1003, 0, true, "LVM_SETIMAGELIST"},
      {kListView, 0x100E, 0, true, "LVM_GETITEMRECT"},
      {kListView, 0x1012, 0, true, "LVM_HITTEST"},
      {kListView, 0x102B, 0, true, "LVM_SETITEMSTATE"},
      {kListView, 0x104B, 0, true, "LVM_GETITEMW"},
      {kListView, 0x104C, 0, true, "LVM_SETITEMW"},
      {kListView, 0x104D, 0, true, "LVM_INSERTITEMW"},
      {kListView, 0x1057, 0, true, "LVM_GETSTRINGWIDTHW"},
      {kListView, 0x105F, 0, true, "LVM_GETCOLUMNW"},
      {kListView, 0x1060, 0, true, "LVM_SETCOLUMNW"},
      {kListView, 0x1061, 0, true, "LVM_INSERTCOLUMNW"},
      {kListView, 0x1073, 0, true, "LVM_GETITEMTEXTW"},
      {kListView, 0x1074, 0, true, "LVM_SETITEMTEXTW"},
      {kListView, 0x1004, 0, false, "LVM_GETITEMCOUNT"},
      {kTreeView, 0x1104, 1, true, "TVM_GETITEMRECT"},
      {kTreeView, 0x1109, 0, true, "TVM_SETIMAGELIST"},
      {kTreeView, 0x1111, 0, true, "TVM_HITTEST"},
      {kTreeView, 0x1132, 0, true, "TVM_INSERTITEMW"},
      {kTreeView, 0x113E, 0, true, "TVM_GETITEMW"},
      {kTreeView, 0x113F, 0, true, "TVM_SETITEMW"},
      {kTreeView, 0x1105, 0, false, "TVM_GETCOUNT"},
      {kTabControl, 0x130A, 0, true, "TCM_GETITEMRECT"},
      {kTabControl, 0x130D, 0, true, "TCM_HITTEST"},
      {kTabControl, 0x1328, 0, true, "TCM_ADJUSTRECT"},
      {kTabControl, 0x133C, 0, true, "TCM_GETITEMW"},
      {kTabControl, 0x133D, 0, true, "TCM_SETITEMW"},
      {kTabControl, 0x133E, 0, true, "TCM_INSERTITEMW"},
      {kTabControl, 0x1304, 0, false, "TCM_GETITEMCOUNT"},
  };
  constexpr uint64_t kNobodysAddress = 0x4141414141;
  ChildProcess child(qor::test::BuildOutput("controls_child").string(), {});
  const std::string line = child.ReadLine();
  ASSERT_EQ(line.rfind("ready ", 0), 0u) << "the child said: " << line;
  uint32_t controls[4] = {};
  ASSERT_EQ(std::sscanf(line.c_str(), "ready %u %u %u %u", &controls[0], &controls[1], &controls[2], &controls[3]), 4);
  const int fd = qor::test::ConnectRaw(device_.Root(), child.Pid());
  ASSERT_GE(fd, 0);
  uint64_t request = 0;
  for (const Case& c : cases) {
    // Posted first: a refused post is dropped, and the send after it shows the process lives.
    ASSERT_TRUE(qor::test::WriteAll(
        fd, qor::test::RawFrame{2, 0, controls[c.control], c.message, c.wParam, kNobodysAddress}.Bytes()));
    ASSERT_TRUE(qor::test::WriteAll(
        fd, qor::test::RawFrame{1, ++request, controls[c.control], c.message, c.wParam, kNobodysAddress}.Bytes()));
    const qor::test::RawReply reply = qor::test::ReadReply(fd);
    ASSERT_TRUE(reply.arrived) << c.what << ": no answer (did the control's process end?)";
    EXPECT_EQ(reply.request, request) << c.what;
    EXPECT_EQ(reply.status, c.refused ? 1u : 0u) << c.what;
    if (c.refused) EXPECT_EQ(reply.result, 0) << c.what;
  }
  close(fd);
  // Through the platform's own sending side too: the list view's item rectangle is not written
  // here, and its item count still comes.
  const HWND list = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(controls[kListView]));
  RECT untouched{1, 2, 3, 4};
  EXPECT_EQ(SendMessageW(list, 0x100E, 0, reinterpret_cast<LPARAM>(&untouched)), 0);
  EXPECT_EQ(untouched.left + untouched.top + untouched.right + untouched.bottom, 10);
  EXPECT_EQ(SendMessageW(list, 0x1004, 0, 0), 0) << "an empty list view's item count";
  EXPECT_EQ(waitpid(child.Pid(), nullptr, WNOHANG), 0) << "the controls' process ended";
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
