#include <win/kernel.h>

#include "child_program.h"

#include <gtest/gtest.h>

#include <win/device_paths.h>

#include "wait_until.h"

#include <cerrno>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <sys/wait.h>

namespace {

using namespace qor::test;

// Whether `pid` is still a child of this process that has not been reaped (running or a zombie).
bool StillOurChild(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

// Whether `pid` has ended but keeps its id as a zombie of this process.
bool OurZombie(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// The children this thread has started and not yet reaped.
std::set<pid_t> ChildrenOfThisThread() {
  std::ifstream list("/proc/self/task/" + std::to_string(gettid()) + "/children");
  std::set<pid_t> pids;
  for (pid_t pid; list >> pid;) pids.insert(pid);
  return pids;
}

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

// A child that has ended keeps its process object, and its id, while any handle to it is open:
// OpenProcess of its id still finds it, ended, with its exit code. Each row waits for the end
// through the one handle it keeps, so the child has certainly ended before it is opened again.
TEST_F(Processes, AnEndedChildCanBeOpenedWhileAHandleToItIsOpen) {
  enum class Kept { kProcess, kThread, kOpened };
  struct Row {
    const char* name;
    std::u16string commandLine;
    std::optional<UINT> terminateWith;
    Kept kept;
    DWORD exitCode;
  };
  const Row rows[] = {
      {"the process handle", u"exit 9", std::nullopt, Kept::kProcess, 9},
      {"the main thread's handle", u"exit 12", std::nullopt, Kept::kThread, 12},
      {"a handle from OpenProcess", u"exit 0", std::nullopt, Kept::kOpened, 0},
      {"the handle of a terminated child", u"sleep 60000", 0xC0DEu, Kept::kProcess, 0xC0DEu},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PROCESS_INFORMATION pi = StartChild(row.commandLine);
    ASSERT_TRUE(pi.hProcess);
    const DWORD id = pi.dwProcessId;
    const auto pid = static_cast<pid_t>(id);
    HANDLE opened = OpenProcess(PROCESS_ALL_ACCESS, FALSE, id);
    ASSERT_TRUE(opened) << "the creator's handles keep the child";
    if (row.terminateWith) {
      ASSERT_TRUE(TerminateProcess(pi.hProcess, *row.terminateWith));
    }
    HANDLE kept = row.kept == Kept::kProcess ? pi.hProcess : row.kept == Kept::kThread ? pi.hThread : opened;
    for (HANDLE h : {pi.hProcess, pi.hThread, opened})
      if (h != kept) {
        ASSERT_TRUE(CloseHandle(h));
      }
    ASSERT_EQ(WaitForSingleObject(kept, 10000), WAIT_OBJECT_0);

    EXPECT_TRUE(OurZombie(pid)) << "its id is given to no other process while a handle is open";
    HANDLE again = OpenProcess(PROCESS_ALL_ACCESS, FALSE, id);
    ASSERT_TRUE(again);
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
    DWORD code = STILL_ACTIVE;
    ASSERT_TRUE(GetExitCodeProcess(again, &code));
    EXPECT_EQ(code, row.exitCode);
    EXPECT_FALSE(TerminateProcess(again, 1)) << "it has already ended";
    ASSERT_TRUE(CloseHandle(again));
    ASSERT_TRUE(CloseHandle(kept));

    // With its last handle closed the child is reaped, and its id names it no more.
    EXPECT_TRUE(WaitUntil([&] { return !StillOurChild(pid); })) << "no zombie is left behind";
    EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, id), nullptr);
  }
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

  // Without process information the handles are not leaked, and the child still runs; with no
  // handle left to it, it is reaped as soon as it ends.
  const std::set<pid_t> before = ChildrenOfThisThread();
  ASSERT_TRUE(CreateProcess(u"\\Windows\\KernelChild.exe", whole.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            nullptr, nullptr));
  std::set<pid_t> started;
  for (pid_t pid : ChildrenOfThisThread())
    if (!before.count(pid)) started.insert(pid);
  ASSERT_EQ(started.size(), 1u);
  const pid_t pid = *started.begin();
  EXPECT_TRUE(WaitUntil([&] { return !StillOurChild(pid); })) << "no zombie is left behind";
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
