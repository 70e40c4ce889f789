#include <registry/key_tree.h>
#include <registry/mutex_lock.h>
#include <registry/vo_registry.h>

#include <temp_device.h>
#include <test_paths.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

class RegistryLockTest : public qor::test::DeviceTest {};

pid_t StartCounter(const std::string& mutexName, int times) {
  std::string program = qor::test::BuildOutput("registry_lock_child").string();
  std::string count = std::to_string(times);
  std::string name = mutexName;
  char* argv[] = {program.data(), name.data(), count.data(), nullptr};
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
  return pid;
}

int ExitCode(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(RegistryLockTest, ReadModifyWriteUnderTheLockLosesNoIncrementAcrossProcesses) {
  // Each increment reads the count and writes it back one higher; without the lock two
  // processes would read the same count and one increment would be lost.
  const std::string name = "QorCity";
  const int times = 150;
  pid_t a = StartCounter(name, times);
  pid_t b = StartCounter(name, times);
  ASSERT_EQ(ExitCode(a), 0);
  ASSERT_EQ(ExitCode(b), 0);
  CVORegistry reg(HKEY_CURRENT_USER, u"Counter", FALSE, FALSE, KEY_ALL_ACCESS);
  EXPECT_EQ(reg.GetDWORD(u"Count", VOREG_NO_DEFAULT), 2u * times);
}

// The next line the process writes to the pipe, empty at its end or after 20 s.
std::string ReadLine(int fd) {
  std::string line;
  char c = 0;
  while (c != '\n') {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0 || read(fd, &c, 1) != 1) return line;
    line += c;
  }
  return line;
}

// Another process holds the lock file of the mutex's name (it stopped while opening it, or it is
// hostile): a counter that cannot open the mutex keeps trying, saying so each time, and counts
// only once the file is let go. It never counts without the lock.
TEST_F(RegistryLockTest, AMutexThatCannotBeOpenedIsWaitedForNeverSkipped) {
  {
    CMutexLock made(u"QorCity");  // the name's files exist
  }
  const auto lockFile = device_.Root() / "run" / "mutex" / "QorCity.mtx";
  const int held = open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  int said[2];
  ASSERT_EQ(pipe2(said, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, said[1], STDERR_FILENO);
  std::string program = qor::test::BuildOutput("registry_lock_child").string();
  std::string name = "QorCity", count = "1";
  char* argv[] = {program.data(), name.data(), count.data(), nullptr};
  pid_t counter = -1;
  ASSERT_EQ(posix_spawn(&counter, argv[0], &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(said[1]);

  // Two failed tries, said, and the counter is still there: it went on to neither count nor end.
  const std::string refused = "named mutex \"QorCity\" refused: its .mtx file stayed locked";
  EXPECT_EQ(ReadLine(said[0]).rfind(refused, 0), 0u);
  EXPECT_EQ(ReadLine(said[0]).rfind(refused, 0), 0u) << "the counter went on without the lock";
  EXPECT_EQ(waitpid(counter, nullptr, WNOHANG), 0);
  {
    CVORegistry reg(HKEY_CURRENT_USER, u"Counter", FALSE, FALSE, KEY_ALL_ACCESS);
    EXPECT_EQ(reg.GetDWORD(u"Count", 0), 0u);
  }

  close(held);  // the lock file is let go: the counter opens the mutex and counts
  EXPECT_EQ(ExitCode(counter), 0);
  close(said[0]);
  CVORegistry reg(HKEY_CURRENT_USER, u"Counter", FALSE, FALSE, KEY_ALL_ACCESS);
  EXPECT_EQ(reg.GetDWORD(u"Count", 0), 1u);
}

TEST_F(RegistryLockTest, TheLockIsReleasedAtTheEndOfItsScope) {
  {
    CMutexLock lock(u"NimbraFavoritesList");
    ASSERT_NE(lock.GetHandle(), nullptr);
  }
  // Another process can take it now.
  EXPECT_EQ(ExitCode(StartCounter("NimbraFavoritesList", 1)), 0);
}

TEST_F(RegistryLockTest, DeleteKeyTreeRemovesTheKeyWithItsValuesAndSubkeys) {
  {
    CVORegistry source(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Sources\\3",
                       TRUE, TRUE);
    source.SetString(u"Name", u"Provider");
    CVORegistry sub(source.GetKey(), u"Icons\\Small", TRUE, TRUE);
    sub.SetDWORD(u"Size", 16);
    CVORegistry other(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Sources\\4",
                      TRUE, TRUE);
  }
  CVORegistry sources(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Sources",
                      FALSE, TRUE);
  EXPECT_TRUE(DeleteKeyTree(sources.GetKey(), u"3"));
  EXPECT_FALSE(DeleteKeyTree(sources.GetKey(), u"3"));  // already gone
  EXPECT_FALSE(DeleteKeyTree(sources.GetKey(), u""));
  EXPECT_FALSE(DeleteKeyTree(sources.GetKey(), nullptr));
  EXPECT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);

  CString name;
  std::vector<std::u16string> left;
  for (BOOL more = sources.EnumFirstKey(name); more; more = sources.EnumNextKey(name)) left.emplace_back(name);
  EXPECT_EQ(left, std::vector<std::u16string>{u"4"});
  CVORegistry gone(sources.GetKey(), u"3\\Icons\\Small", FALSE, FALSE);
  EXPECT_EQ(gone.GetKey(), nullptr);
}

}  // namespace
