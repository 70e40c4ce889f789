#include <registry/key_tree.h>
#include <registry/mutex_lock.h>
#include <registry/vo_registry.h>

#include <temp_device.h>
#include <test_paths.h>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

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
