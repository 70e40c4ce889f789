#include <registry/key_tree.h>
#include <registry/mutex_lock.h>
#include <registry/vo_registry.h>

#include <temp_device.h>
#include <test_paths.h>
#include <wait_until.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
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

// The exit code of a child that should end by itself soon; -2 (and the child killed) when it
// is still running after 20 s.
int ExitCodeWithin20s(pid_t pid) {
  int status = 0;
  const bool ended = qor::test::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; });
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -2;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

DWORD StoredCount() {
  CVORegistry reg(HKEY_CURRENT_USER, u"Counter", FALSE, FALSE, KEY_ALL_ACCESS);
  return reg.GetDWORD(u"Count", 0);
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

// A lock that cannot be taken is never taken for held: the counter neither counts nor hangs.
// The mutex's shared memory scribbled over by a careless process of the device's user (the name
// is kept open here, so the damaged lock is the one every opener joins), and a device whose
// folder has gone, where the mutex cannot be opened at all.
TEST_F(RegistryLockTest, ALockThatCannotBeTakenIsNeverTakenForHeld) {
  HANDLE keptOpen = CreateMutex(nullptr, FALSE, u"QorCity");
  ASSERT_TRUE(keptOpen);
  // The .mtx file names the lock's memory: u32 "QMX1", i32 System V segment id, u64 tag.
  const auto nameFile = device_.Root() / "run" / "mutex" / "QorCity.mtx";
  const int fd = open(nameFile.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct {
    uint32_t magic;
    int32_t segment;
    uint64_t tag;
  } name{};
  ASSERT_EQ(pread(fd, &name, sizeof name, 0), static_cast<ssize_t>(sizeof name));
  close(fd);
  ASSERT_EQ(name.magic, 0x31584D51u);
  void* memory = shmat(name.segment, nullptr, 0);
  ASSERT_NE(memory, reinterpret_cast<void*>(-1));
  std::memset(memory, 0xFF, 64);
  shmdt(memory);

  EXPECT_EQ(ExitCodeWithin20s(StartCounter("QorCity", 1)), 3) << "the counter did not say it had no lock";
  EXPECT_EQ(StoredCount(), 0u) << "it counted without the lock";
  {
    CMutexLock lock(u"QorCity");
    EXPECT_FALSE(lock.IsHeld());
  }
  CloseHandle(keptOpen);

  const auto root = device_.Root();
  const auto gone = root.parent_path() / (root.filename().string() + "-gone");
  setenv("QOR_DEVICE_ROOT", gone.c_str(), 1);
  const pid_t counter = StartCounter("QorCity", 1);
  setenv("QOR_DEVICE_ROOT", root.c_str(), 1);
  EXPECT_EQ(ExitCodeWithin20s(counter), 3) << "a lock on a device that has gone was tried again without end";
  EXPECT_FALSE(std::filesystem::exists(gone));
}

DWORD WINAPI TryTakeNow(LPVOID name) {
  HANDLE m = CreateMutex(nullptr, FALSE, static_cast<LPCWSTR>(name));
  const DWORD r = WaitForSingleObject(m, 0);
  if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) ReleaseMutex(m);
  CloseHandle(m);
  return r;
}

DWORD OnAnotherThread(LPTHREAD_START_ROUTINE body, LPCWSTR name) {
  HANDLE t = CreateThread(nullptr, 0, body, const_cast<LPWSTR>(name), 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, 20000), WAIT_OBJECT_0);
  DWORD code = WAIT_FAILED;
  GetExitCodeThread(t, &code);
  CloseHandle(t);
  return code;
}

// A holder that ended inside its section leaves the mutex abandoned: the next lock holds it (the
// wait hands it over), keeps others out for its scope and lets go at its end.
TEST_F(RegistryLockTest, AnAbandonedMutexIsHeldByTheNextLock) {
  const DWORD ended = OnAnotherThread([](LPVOID name) -> DWORD {
        HANDLE m = CreateMutex(nullptr, FALSE, static_cast<LPCWSTR>(name));
        return WaitForSingleObject(m, 0);  // and ends owning it
      }, u"NimbraFavoritesList");
  ASSERT_EQ(ended, WAIT_OBJECT_0);
  {
    CMutexLock lock(u"NimbraFavoritesList");
    EXPECT_TRUE(lock.IsHeld());
    EXPECT_EQ(OnAnotherThread(TryTakeNow, u"NimbraFavoritesList"), static_cast<DWORD>(WAIT_TIMEOUT));
  }
  EXPECT_EQ(OnAnotherThread(TryTakeNow, u"NimbraFavoritesList"), WAIT_OBJECT_0);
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
