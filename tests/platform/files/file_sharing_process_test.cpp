// Sharing rules hold between processes of the device, and a process that dies gives its files
// back.
#include <win/files.h>
#include <win/kernel.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "host_files.h"
#include "temp_device.h"
#include "test_paths.h"
#include "wait_until.h"

// Passed to posix_spawn so the holder runs with this process's environment.
extern char** environ;

namespace {

class FileSharingProcessTest : public qor::test::DeviceTest {
 protected:
  // Starts a holder of `devicePath` and waits until it has the file open.
  pid_t Hold(const std::string& devicePath, DWORD access, DWORD share) {
    std::string program = qor::test::BuildOutput("files_share_holder").string();
    // A counter gives each holder its own ready file, so one left by an earlier holder in the same
    // test cannot be mistaken for this one's.
    std::string ready = (device_.Root() / ("ready-" + std::to_string(++holders_))).string();
    std::string accessText = std::to_string(access), shareText = std::to_string(share);
    char* argv[] = {program.data(), const_cast<char*>(devicePath.c_str()), accessText.data(), shareText.data(),
                    ready.data(), nullptr};
    pid_t pid = 0;
    // Returns 0 when the spawn fails; callers check the result with ASSERT_GT.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return 0;
    // The holder creates the ready file only after its CreateFileW succeeds. WaitUntil polls for
    // it, and the pid is returned even when the wait fails.
    EXPECT_TRUE(qor::test::WaitUntil([&] { return std::filesystem::exists(ready); })) << "holder did not open " << devicePath;
    return pid;
  }
  // SIGKILL gives the holder no chance to close anything. waitpid makes sure it has exited before
  // the test goes on, so any release of its files comes from the process dying.
  static void Kill(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status;
    ::waitpid(pid, &status, 0);
  }
  int holders_ = 0;
};

TEST_F(FileSharingProcessTest, AnotherProcesssOpenFileKeepsWritersOutUntilItDies) {
  qor::test::WriteHostFile(device_.HostPath("\\Windows\\index.dat"), "index");
  pid_t holder = Hold("\\Windows\\index.dat", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_GT(holder, 0);

  // The holder reads and shares only reading, so a writer is refused and so is DeleteFileW.
  EXPECT_EQ(CreateFileW(u"\\Windows\\index.dat", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(DeleteFileW(u"\\Windows\\index.dat"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(qor::test::ReadHostFile(device_.HostPath("\\Windows\\index.dat")), "index");
  // A second reader fits: each side shares reading with the other.
  HANDLE reader = CreateFileW(u"\\Windows\\index.dat", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);

  // After the holder is killed, a writer opens even though the holder never closed its handle.
  Kill(holder);
  HANDLE writer = CreateFileW(u"\\Windows\\index.dat", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, 0, nullptr);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE);
  CloseHandle(writer);
}

TEST_F(FileSharingProcessTest, AWriterInAnotherProcessKeepsReadersOut) {
  qor::test::WriteHostFile(device_.HostPath("\\data.bin"), "data");
  pid_t holder = Hold("\\data.bin", GENERIC_WRITE, FILE_SHARE_WRITE);
  ASSERT_GT(holder, 0);
  // The reader offers to share writing, but the holder shares only writing, so reading is refused.
  EXPECT_EQ(CreateFileW(u"\\data.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                        nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // A second writer fits, because both sides share writing.
  HANDLE second = CreateFileW(u"\\data.bin", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(second, INVALID_HANDLE_VALUE);
  CloseHandle(second);
  Kill(holder);
}

}  // namespace
