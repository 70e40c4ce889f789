// A named mutex between two processes of one device.
#include <win/kernel.h>

#include "child_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <signal.h>

namespace {

using namespace qor::test;

class NamedMutexAcrossProcesses : public DeviceTest {
 protected:
  void SetUp() override { InstallKernelChild(device_); }
};

TEST_F(NamedMutexAcrossProcesses, HolderBlocksOthersAndReleaseHandsItOver) {
  PROCESS_INFORMATION child = StartChild(u"hold-mutex-for QorCity \\held 300");
  ASSERT_TRUE(child.hProcess);
  ASSERT_TRUE(WaitForDeviceFile(device_, "\\held", 10000));

  HANDLE m = CreateMutex(nullptr, FALSE, u"QorCity");
  ASSERT_TRUE(m);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "the child has the name open";
  EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(m, 10000), WAIT_OBJECT_0) << "a release is not an abandonment";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(ReleaseMutex(m));

  EXPECT_EQ(WaitForSingleObject(child.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseProcessInformation(child);
  CloseHandle(m);
}

TEST_F(NamedMutexAcrossProcesses, KilledHolderHandsItOverAbandoned) {
  PROCESS_INFORMATION child = StartChild(u"hold-mutex NimbraLock \\held");
  ASSERT_TRUE(child.hProcess);
  ASSERT_TRUE(WaitForDeviceFile(device_, "\\held", 10000));

  HANDLE m = CreateMutex(nullptr, FALSE, u"NimbraLock");
  ASSERT_TRUE(m);
  EXPECT_EQ(WaitForSingleObject(m, 100), static_cast<DWORD>(WAIT_TIMEOUT));

  // A thread of ours blocks on it; the holder dies without releasing.
  HANDLE waiter = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
        HANDLE mutex = static_cast<HANDLE>(p);
        DWORD r = WaitForSingleObject(mutex, 10000);
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) ReleaseMutex(mutex);
        return r;
      }, m, 0, nullptr);
  Sleep(50);
  ASSERT_EQ(kill(static_cast<pid_t>(child.dwProcessId), SIGKILL), 0);

  ASSERT_EQ(WaitForSingleObject(waiter, 10000), WAIT_OBJECT_0);
  DWORD result = 0;
  GetExitCodeThread(waiter, &result);
  EXPECT_EQ(result, WAIT_ABANDONED);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << "after the hand-over it works as usual";
  ReleaseMutex(m);

  EXPECT_EQ(WaitForSingleObject(child.hProcess, 10000), WAIT_OBJECT_0);
  CloseHandle(waiter);
  CloseProcessInformation(child);
  CloseHandle(m);
}

TEST_F(NamedMutexAcrossProcesses, ChildWaitsWhileWeHoldIt) {
  HANDLE m = CreateMutex(nullptr, TRUE, u"QorCity");
  ASSERT_TRUE(m);
  PROCESS_INFORMATION child = StartChild(u"hold-mutex-for QorCity \\held 0");
  ASSERT_TRUE(child.hProcess);
  EXPECT_FALSE(WaitForDeviceFile(device_, "\\held", 300)) << "the child must not get it while we hold it";
  ReleaseMutex(m);
  EXPECT_TRUE(WaitForDeviceFile(device_, "\\held", 10000));
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 10000), WAIT_OBJECT_0);
  CloseProcessInformation(child);
  CloseHandle(m);
}

TEST_F(NamedMutexAcrossProcesses, ExcludesOtherProcessesUnderContention) {
  PROCESS_INFORMATION a = StartChild(u"count-under-mutex QorCity \\count.txt 300");
  PROCESS_INFORMATION b = StartChild(u"count-under-mutex QorCity \\count.txt 300");
  ASSERT_TRUE(a.hProcess && b.hProcess);
  for (HANDLE h : {a.hProcess, b.hProcess}) {
    ASSERT_EQ(WaitForSingleObject(h, 30000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(h, &code);
    EXPECT_EQ(code, 0u);
  }
  EXPECT_EQ(ReadDeviceFile(device_, "\\count.txt"), "600") << "an update was lost: the lock did not exclude";
  CloseProcessInformation(a);
  CloseProcessInformation(b);
}

TEST_F(NamedMutexAcrossProcesses, NameHeldOnlyByAKilledProcessStartsAfresh) {
  PROCESS_INFORMATION child = StartChild(u"hold-mutex QorCity \\held");
  ASSERT_TRUE(child.hProcess);
  ASSERT_TRUE(WaitForDeviceFile(device_, "\\held", 10000));
  ASSERT_TRUE(TerminateProcess(child.hProcess, 1));
  ASSERT_EQ(WaitForSingleObject(child.hProcess, 10000), WAIT_OBJECT_0);

  HANDLE m = CreateMutex(nullptr, FALSE, u"QorCity");
  ASSERT_TRUE(m);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "no live process has the name open";
  EXPECT_EQ(WaitForSingleObject(m, 1000), WAIT_OBJECT_0);
  ReleaseMutex(m);
  CloseHandle(m);
  CloseProcessInformation(child);
}

}  // namespace
