// The window table as a process keeps it between looks: a window whose process ended is gone at
// the next look, a record is written only when it changes, and the table's folder is made again
// by the next write when it was taken away.
#include "child_process.h"
#include "serving_child.h"
#include "temp_device.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using qor::test::ChildProcess;

class WindowTable : public qor::test::DeviceTest {
 protected:
  fs::path RecordOf(HWND hwnd) const {
    char name[16];
    std::snprintf(name, sizeof name, "%08x", static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(hwnd)));
    return device_.Root() / "run" / "windows" / name;
  }

  static std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  HWND MakeWindow(const WCHAR* title) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"WindowTableTest";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"WindowTableTest", title, WS_POPUP, 10, 20, 100, 50, nullptr, nullptr, nullptr, nullptr);
  }
};

// Killed after this process had looked at its window, and not yet reaped by its parent (a
// zombie, whose pid is still taken): the window is gone at the next look, and its record with it.
TEST_F(WindowTable, AWindowOfAProcessKilledAfterALookIsGoneAtOnceThoughTheProcessIsNotReaped) {
  std::unique_ptr<ChildProcess> child;
  const HWND remote = qor::test::StartServingChild(child, "SoonKilled");
  ASSERT_NE(remote, nullptr);
  ASSERT_TRUE(IsWindow(remote));
  ASSERT_EQ(FindWindowW(u"SoonKilled", nullptr), remote);

  ASSERT_EQ(kill(child->Pid(), SIGKILL), 0);
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child->Pid()), &info, WEXITED | WNOWAIT), 0) << "it has ended";

  EXPECT_FALSE(IsWindow(remote));
  EXPECT_EQ(FindWindowW(u"SoonKilled", nullptr), nullptr);
  RECT rect{};
  EXPECT_FALSE(GetWindowRect(remote, &rect));
  EXPECT_FALSE(fs::exists(RecordOf(remote))) << "the dead window's record stays";
}

size_t OpenDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Peers that each showed a window, were looked at here and ended, killed or closed by
// themselves: once this process has looked at the table again it holds nothing of theirs.
TEST_F(WindowTable, NothingIsKeptOpenForPeersThatEnded) {
  struct Case {
    const char* how;
    bool killed;
  };
  for (const Case& c : {Case{"Killed", true}, Case{"Closed", false}}) {
    SCOPED_TRACE(c.how);
    auto lookAtAPeerThatEnds = [&](int i) {
      std::unique_ptr<ChildProcess> child;
      const std::string name = std::string("Peer") + c.how + std::to_string(i);
      const HWND remote = qor::test::StartServingChild(child, name);
      ASSERT_NE(remote, nullptr);
      EXPECT_EQ(FindWindowW(std::u16string(name.begin(), name.end()).c_str(), nullptr), remote);
      if (c.killed) {
        child->Kill();
      } else {
        PostMessageW(remote, WM_CLOSE, 0, 0);
        EXPECT_EQ(child->Wait(), 0);
      }
    };
    lookAtAPeerThatEnds(0);
    const size_t before = OpenDescriptors();
    for (int i = 1; i <= 40; ++i) lookAtAPeerThatEnds(i);
    EXPECT_EQ(FindWindowW(u"PeerNobody", nullptr), nullptr);
    EXPECT_LE(OpenDescriptors(), before + 2);
  }
}

// What other processes read of a window is its record file: a change that leaves the record as it
// stands leaves the file as it is (not even written over with the same bytes), and a change
// that does not shows there at once.
TEST_F(WindowTable, ARecordIsWrittenOnlyWhenItChanges) {
  const HWND hwnd = MakeWindow(u"Same");
  ASSERT_NE(hwnd, nullptr);
  const fs::path record = RecordOf(hwnd);
  struct stat before {};
  ASSERT_EQ(stat(record.c_str(), &before), 0);
  const std::string bytes = Bytes(record);

  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 10, 20, 100, 50, SWP_NOZORDER | SWP_NOACTIVATE));
  ASSERT_TRUE(SetWindowTextW(hwnd, u"Same"));
  ShowWindow(hwnd, SW_HIDE);
  struct stat after {};
  ASSERT_EQ(stat(record.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "written again";
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(Bytes(record), bytes);

  // The rectangle lies at bytes 48-63 of a record: left, top, right, bottom, 32 bits each.
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 7, 20, 100, 50, SWP_NOZORDER | SWP_NOACTIVATE));
  const std::string moved = Bytes(record);
  ASSERT_GE(moved.size(), 64u);
  int32_t left = 0, right = 0;
  std::memcpy(&left, moved.data() + 48, 4);
  std::memcpy(&right, moved.data() + 56, 4);
  EXPECT_EQ(left, 7);
  EXPECT_EQ(right, 107);
  DestroyWindow(hwnd);
}

// The table's folder taken away (its records with it) under a running program: the next record
// written makes it again, the device user's alone, whether a window is new or one that was
// already written moves.
TEST_F(WindowTable, TheFolderTakenAwayIsMadeAgainByTheNextWrite) {
  const HWND first = MakeWindow(u"First");
  ASSERT_NE(first, nullptr);
  const fs::path folder = device_.Root() / "run" / "windows";
  struct Case {
    const char* what;
    bool newWindow;
  };
  for (const Case& c : {Case{"a new window", true}, Case{"a window moved", false}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    ASSERT_FALSE(fs::exists(folder));
    HWND written = first;
    if (c.newWindow) {
      written = MakeWindow(u"Second");
      ASSERT_NE(written, nullptr);
    } else {
      ASSERT_TRUE(SetWindowPos(first, nullptr, 30, 40, 100, 50, SWP_NOZORDER | SWP_NOACTIVATE));
    }
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::exists(RecordOf(written)));
    EXPECT_EQ(FindWindowW(u"WindowTableTest", c.newWindow ? u"Second" : u"First"), written);
  }
}

}  // namespace
