// The device's run folder under careless or hostile hands, with the screen program and a window
// program running: files cut short under the processes that use them, a FIFO where a window's
// record belongs, another account looking in, and a program whose main thread never returns.
#include "screen_session.h"

#include "test_paths.h"

#include <win/device_sockets.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

namespace qor::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr COLORREF kRed = RGB(255, 0, 0);

std::string HandleName(HWND hwnd) {
  char name[16];
  std::snprintf(name, sizeof name, "%08x", HandleToULong(hwnd));
  return name;
}

bool Runs(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0 && kill(pid, 0) == 0; }

// Waits (up to `ms`) for a child to end; its wait status, or -1 when it still runs.
int WaitEnded(pid_t pid, int ms) {
  int status = 0;
  return WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::milliseconds(ms)) ? status : -1;
}

class RunFolder : public ScreenSession {
 protected:
  fs::path Run() const { return device_.Root() / "run"; }
};

// Cutting the window's surface, the descriptor-named memory behind it and the device's counters
// short kills neither the screen nor the window's owner: what they map cannot shrink.
TEST_F(RunFolder, FilesCutShortUnderTheProgramsKillNobody) {
  ASSERT_TRUE(StartScreen());
  const HWND a = StartWindow("A", RECT{0, 52, 480, 640}, 0xFF0000);
  ASSERT_TRUE(a);
  ASSERT_EQ(ScreenWhen(100, 300, kRed).At(100, 300), kRed);
  const pid_t screen = children_[0], owner = children_[1];

  ASSERT_EQ(truncate((Run() / "surfaces" / HandleName(a)).c_str(), 0), 0);
  ASSERT_EQ(truncate((Run() / "window-counters").c_str(), 0), 0);
  // Whatever memory files the owner holds stay their size, whoever asks.
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(owner) + "/fd")) {
    std::error_code ec;
    const std::string target = fs::read_symlink(entry.path(), ec).string();
    if (target.rfind("/memfd:", 0) != 0) continue;
    const int fd = open(entry.path().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    EXPECT_NE(ftruncate(fd, 0), 0) << target << " could be cut short";
    close(fd);
  }

  // The owner draws again (hidden, shown), the screen composes again, and both still answer.
  PostMessageW(a, WM_APP + 1, 0, 0);
  PostMessageW(a, WM_APP + 2, 0, 0);
  std::string reply;
  EXPECT_TRUE(Call("idle 50 5000", &reply)) << reply;
  EXPECT_EQ(Screen().width, 480);
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(a, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer)) << "the window's owner";
  EXPECT_TRUE(Runs(screen)) << "the screen ended";
  EXPECT_TRUE(Runs(owner)) << "the window's owner ended";
}

// A FIFO where a window's record belongs: the screen, a program listing windows and the programs
// ending on SIGTERM go on as if it were not there.
TEST_F(RunFolder, AFifoAmongTheWindowRecordsWedgesNobody) {
  ASSERT_TRUE(StartScreen());
  const HWND a = StartWindow("A", RECT{0, 52, 480, 640}, 0xFF0000);
  ASSERT_TRUE(a);
  ASSERT_EQ(ScreenWhen(100, 300, kRed).At(100, 300), kRed);
  const fs::path fifo = Run() / "windows" / "0badf1f0";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // And a link to it under another window's name.
  ASSERT_EQ(symlink(fifo.c_str(), (Run() / "windows" / "0badf1f2").c_str()), 0);

  // Listing windows in this process returns (a thread, so that a wedge fails the test instead of
  // holding it).
  auto found = std::make_shared<std::promise<HWND>>();
  std::future<HWND> listing = found->get_future();
  std::thread([found] { found->set_value(FindWindowW(u"ScreenTest_A", u"A")); }).detach();
  const bool listed = listing.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  EXPECT_TRUE(listed) << "listing windows wedged on the FIFO";
  if (listed) {
    EXPECT_EQ(listing.get(), a);
  }

  // The screen composes the window again after it hid and showed.
  if (listed) {
    PostMessageW(a, WM_APP + 1, 0, 0);
    PostMessageW(a, WM_APP + 2, 0, 0);
    std::string reply;
    EXPECT_TRUE(Call("idle 50 5000", &reply)) << reply;
    EXPECT_EQ(Screen().At(100, 300), kRed);
  }
  // Both end on SIGTERM; the screen, a device program, leaves no socket behind.
  for (pid_t pid : children_) kill(pid, SIGTERM);
  for (pid_t pid : children_) EXPECT_NE(WaitEnded(pid, 10000), -1) << "process " << pid << " ignored SIGTERM";
  EXPECT_FALSE(fs::exists(qor::device::ProcessSocketPath(device_.Root(), children_[0])));
  // Whoever is still blocked on the FIFO is let go before the test ends.
  const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  unlink(fifo.c_str());
  if (writer >= 0) close(writer);
}

// Everything in the run folder is the device user's alone, and another account reads none of it.
TEST_F(RunFolder, IsTheDeviceUsersAlone) {
  ASSERT_TRUE(StartScreen());
  const HWND a = StartWindow("A", RECT{0, 52, 480, 640}, 0xFF0000);
  ASSERT_TRUE(a);
  ASSERT_EQ(ScreenWhen(100, 300, kRed).At(100, 300), kRed);
  size_t files = 0;
  for (auto it = fs::recursive_directory_iterator(Run()); it != fs::recursive_directory_iterator(); ++it) {
    struct stat st {};
    ASSERT_EQ(lstat(it->path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, geteuid()) << it->path();
    if (S_ISDIR(st.st_mode)) {
      EXPECT_EQ(st.st_mode & 0777, 0700u) << it->path();
    }
    if (S_ISREG(st.st_mode)) {
      EXPECT_EQ(st.st_mode & 077, 0u) << it->path();
      ++files;
    }
  }
  struct stat run {};
  ASSERT_EQ(stat(Run().c_str(), &run), 0);
  EXPECT_EQ(run.st_mode & 0777, 0700u);
  EXPECT_GT(files, 2u);

  if (geteuid() != 0) GTEST_SKIP() << "needs a second account to try";
  const fs::path record = Run() / "windows" / HandleName(a);
  const pid_t other = fork();
  if (other == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const int fd = open(record.c_str(), O_RDONLY | O_NONBLOCK);
    DIR* folder = opendir(Run().c_str());
    _exit(fd < 0 && !folder ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the account nobody read the run folder";
}

// A device program whose main thread is stuck (here in its own window's WM_CLOSE) still ends on
// SIGTERM, and takes its socket with it.
TEST_F(RunFolder, AProgramWhoseMainThreadIsStuckStillEndsOnSigterm) {
  const pid_t probe = Spawn("stuck_main_probe", {});
  ASSERT_NE(probe, 0);
  const fs::path socket = qor::device::ProcessSocketPath(device_.Root(), probe);
  ASSERT_TRUE(WaitUntil([] { return FindWindowW(u"StuckMainProbe", nullptr) != nullptr; }));
  ASSERT_TRUE(fs::exists(socket));
  ASSERT_EQ(kill(probe, SIGTERM), 0);
  const int status = WaitEnded(probe, 15000);
  ASSERT_NE(status, -1) << "it ignored SIGTERM";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_FALSE(fs::exists(socket));
}

}  // namespace
}  // namespace qor::test
