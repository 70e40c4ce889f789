#include <win/kernel.h>

#include "child_program.h"

#include <gtest/gtest.h>

#include <win/device_paths.h>

#include <cerrno>
#include <string>
#include <unistd.h>
#include <sys/wait.h>

namespace {

using namespace qor::test;

class Processes : public DeviceTest {
 protected:
  void SetUp() override { InstallKernelChild(device_); }
};

TEST_F(Processes, CommandLineArrivesWholeAndExitCodeComesBack) {
  const std::u16string line = u"write-cmdline \\out.txt  two  spaces \u00e9t\u00e9 \"quoted words\"";
  EXPECT_EQ(RunChild(line), 7u);
  EXPECT_EQ(ReadDeviceFile(device_, "\\out.txt"), qor::device::ToUtf8(line))
      << "the child must see exactly the one string it was given, in this device";
  EXPECT_EQ(RunChild(u""), 100u) << "no command line reaches the child as an empty one";
}

TEST_F(Processes, ExitCodes) {
  for (DWORD code : {0u, 3u, 255u}) EXPECT_EQ(RunChild(u"exit " + qor::device::FromUtf8(std::to_string(code))), code);
}

TEST_F(Processes, StillActiveWhileRunningThenSignalled) {
  PROCESS_INFORMATION pi = StartChild(u"sleep 300");
  ASSERT_TRUE(pi.hProcess);
  EXPECT_NE(pi.dwProcessId, 0u);
  EXPECT_NE(pi.dwProcessId, GetCurrentProcessId());
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  HANDLE both[] = {pi.hThread, pi.hProcess};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10000), WAIT_OBJECT_0) << "the main thread ends with the process";
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 0u);
  ASSERT_TRUE(GetExitCodeThread(pi.hThread, &code));
  EXPECT_EQ(code, 0u);

  // The ended child has been reaped: no zombie is left.
  int status;
  errno = 0;
  EXPECT_EQ(waitpid(static_cast<pid_t>(pi.dwProcessId), &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  CloseProcessInformation(pi);
}

TEST_F(Processes, TerminateProcessReportsTheGivenCode) {
  PROCESS_INFORMATION pi = StartChild(u"sleep 60000");
  ASSERT_TRUE(pi.hProcess);
  ASSERT_TRUE(TerminateProcess(pi.hProcess, 0xFFFFFFFFu));
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0xFFFFFFFFu);
  EXPECT_FALSE(TerminateProcess(pi.hProcess, 1)) << "it has already ended";
  CloseProcessInformation(pi);
}

TEST_F(Processes, OpenProcessOfAChildSharesItsEnd) {
  PROCESS_INFORMATION pi = StartChild(u"exit 9");
  ASSERT_TRUE(pi.hProcess);
  HANDLE opened = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pi.dwProcessId);
  ASSERT_TRUE(opened);
  ASSERT_EQ(WaitForSingleObject(opened, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(opened, &code);
  EXPECT_EQ(code, 9u);
  CloseHandle(opened);
  CloseProcessInformation(pi);
}

TEST_F(Processes, OpenProcessOfAnotherProcessCanTerminateIt) {
  // A process that is not our child (here: started with fork by the test itself).
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    pause();
    _exit(0);
  }
  HANDLE h = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(pid));
  ASSERT_TRUE(h);
  EXPECT_EQ(WaitForSingleObject(h, 20), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_TRUE(TerminateProcess(h, 0xFFFFFFFFu));
  EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(h, &code);
  EXPECT_EQ(code, 0xFFFFFFFFu);
  CloseHandle(h);
  int status;
  waitpid(pid, &status, 0);
}

TEST_F(Processes, ProgramLookup) {
  // Device paths are case-insensitive; a bare name is found in \Windows; without an
  // application name the program is the first word of the command line.
  PROCESS_INFORMATION pi{};
  std::u16string line = u"exit 4";
  ASSERT_TRUE(CreateProcess(u"\\WINDOWS\\kernelchild.EXE", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            nullptr, &pi));
  WaitForSingleObject(pi.hProcess, 10000);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 4u);
  CloseProcessInformation(pi);

  ASSERT_TRUE(CreateProcess(u"KernelChild.exe", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  WaitForSingleObject(pi.hProcess, 10000);
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 4u);
  CloseProcessInformation(pi);

  std::u16string whole = u"\\Windows\\KernelChild.exe exit 5";
  ASSERT_TRUE(CreateProcess(nullptr, whole.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  WaitForSingleObject(pi.hProcess, 10000);
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 5u);
  CloseProcessInformation(pi);

  // Without process information the handles are not leaked, and the child still runs.
  ASSERT_TRUE(CreateProcess(u"\\Windows\\KernelChild.exe", whole.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            nullptr, nullptr));
}

TEST_F(Processes, MissingProgramFails) {
  PROCESS_INFORMATION pi{};
  SetLastError(0);
  EXPECT_FALSE(CreateProcess(u"\\Windows\\Pellick.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(pi.hProcess, nullptr);
  EXPECT_FALSE(CreateProcess(u"PegHelp.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_FALSE(CreateProcess(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
