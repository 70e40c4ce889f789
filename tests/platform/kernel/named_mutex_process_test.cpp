// A named mutex between two processes of one device.
#include <win/kernel.h>

#include "child_program.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <win/device.h>
#include <win/device_paths.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using namespace qor::test;

// Before each test, SetUp installs the kernel child program into device_. Every test here then
// starts that program by command line.
class NamedMutexAcrossProcesses : public DeviceTest {
 protected:
  void SetUp() override { InstallKernelChild(device_); }
};

TEST_F(NamedMutexAcrossProcesses, HolderBlocksOthersAndReleaseHandsItOver) {
  PROCESS_INFORMATION child = StartChild(u"hold-mutex-for QorCity \\held 300");
  ASSERT_TRUE(child.hProcess);
  // The child creates "\held" once it has taken the mutex. Waiting for the file makes the probes
  // below see a held lock instead of racing the child's start.
  ASSERT_TRUE(WaitForDeviceFile(device_, "\\held", 10000));

  // With bInitialOwner FALSE this only opens the existing mutex. CreateMutex still succeeds, and
  // ERROR_ALREADY_EXISTS is how it reports that the name was already there.
  HANDLE m = CreateMutex(nullptr, FALSE, u"QorCity");
  ASSERT_TRUE(m);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "the child has the name open";
  // A zero timeout probes without blocking. WAIT_TIMEOUT shows that the child owns the mutex.
  EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  auto start = std::chrono::steady_clock::now();
  // The child lets go on its own, so this wait must end in WAIT_OBJECT_0, not WAIT_ABANDONED. The
  // 5 s bound, well inside the 10 s timeout, checks that the hand-over is prompt.
  EXPECT_EQ(WaitForSingleObject(m, 10000), WAIT_OBJECT_0) << "a release is not an abandonment";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(ReleaseMutex(m));

  EXPECT_EQ(WaitForSingleObject(child.hProcess, 10000), WAIT_OBJECT_0);
  // The value starts non-zero, so only a 0 written for the child's exit can pass the check.
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseProcessInformation(child);
  CloseHandle(m);
}

// The child takes NimbraLock and never releases it. SIGKILL gives it no chance to let go, so
// ownership must reach the next waiter as abandoned.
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
        // Both WAIT_OBJECT_0 and WAIT_ABANDONED give this thread ownership, so either one is
        // released. The wait result becomes the thread's exit code, which the test reads back.
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) ReleaseMutex(mutex);
        return r;
      }, m, 0, nullptr);
  // The pause lets the waiter block inside its wait before the holder dies, so the test covers a
  // waiter that was already queued.
  Sleep(50);
  // dwProcessId is used directly as a POSIX pid. kill ends the child without going through
  // TerminateProcess.
  ASSERT_EQ(kill(static_cast<pid_t>(child.dwProcessId), SIGKILL), 0);

  ASSERT_EQ(WaitForSingleObject(waiter, 10000), WAIT_OBJECT_0);
  DWORD result = 0;
  GetExitCodeThread(waiter, &result);
  EXPECT_EQ(result, WAIT_ABANDONED);
  // The waiter released the mutex, so abandonment is reported only once. The next acquisition
  // returns plain WAIT_OBJECT_0.
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << "after the hand-over it works as usual";
  ReleaseMutex(m);

  // The child was killed, so only its end is checked, not its exit code.
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 10000), WAIT_OBJECT_0);
  CloseHandle(waiter);
  CloseProcessInformation(child);
  CloseHandle(m);
}

TEST_F(NamedMutexAcrossProcesses, ChildWaitsWhileWeHoldIt) {
  // bInitialOwner TRUE makes this thread the owner before the child exists, so the child's first
  // wait must block.
  HANDLE m = CreateMutex(nullptr, TRUE, u"QorCity");
  ASSERT_TRUE(m);
  PROCESS_INFORMATION child = StartChild(u"hold-mutex-for QorCity \\held 0");
  ASSERT_TRUE(child.hProcess);
  // Absence of "\held" for 300 ms is the evidence that the child is blocked on the mutex.
  EXPECT_FALSE(WaitForDeviceFile(device_, "\\held", 300)) << "the child must not get it while we hold it";
  // The release hands the mutex to the blocked child, and "\held" must then appear.
  ReleaseMutex(m);
  EXPECT_TRUE(WaitForDeviceFile(device_, "\\held", 10000));
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 10000), WAIT_OBJECT_0);
  CloseProcessInformation(child);
  CloseHandle(m);
}

// Both children update "\count.txt" under the same name at the same time. The expected "600" is
// twice the 300 each one is given, so two children inside the lock together would lose updates and
// leave less.
TEST_F(NamedMutexAcrossProcesses, ExcludesOtherProcessesUnderContention) {
  PROCESS_INFORMATION a = StartChild(u"count-under-mutex QorCity \\count.txt 300");
  PROCESS_INFORMATION b = StartChild(u"count-under-mutex QorCity \\count.txt 300");
  ASSERT_TRUE(a.hProcess && b.hProcess);
  // Both children must have exited with 0 before the file is read, so the count is final.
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

// The holder is terminated and its end awaited, so no live process has QorCity open.
TEST_F(NamedMutexAcrossProcesses, NameHeldOnlyByAKilledProcessStartsAfresh) {
  PROCESS_INFORMATION child = StartChild(u"hold-mutex QorCity \\held");
  ASSERT_TRUE(child.hProcess);
  ASSERT_TRUE(WaitForDeviceFile(device_, "\\held", 10000));
  ASSERT_TRUE(TerminateProcess(child.hProcess, 1));
  ASSERT_EQ(WaitForSingleObject(child.hProcess, 10000), WAIT_OBJECT_0);

  HANDLE m = CreateMutex(nullptr, FALSE, u"QorCity");
  ASSERT_TRUE(m);
  // ERROR_SUCCESS rather than ERROR_ALREADY_EXISTS shows the name was created anew, not carried
  // over from the dead holder.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "no live process has the name open";
  // The fresh mutex has no owner, so the wait takes it with WAIT_OBJECT_0 rather than
  // WAIT_ABANDONED.
  EXPECT_EQ(WaitForSingleObject(m, 1000), WAIT_OBJECT_0);
  ReleaseMutex(m);
  CloseHandle(m);
  CloseProcessInformation(child);
}

// "run/mutex/<name>.mtx" names the lock's shared block: u32 "QMX1", i32 segment, u64 tag.
std::filesystem::path LockFile(const char* name) { return qor::device::RunFolder() / "mutex" / (std::string(name) + ".mtx"); }

// Another process of the device cuts the lock file short or scribbles over it while the lock is
// held: nobody is killed, and nobody is let in beside the holder.
TEST_F(NamedMutexAcrossProcesses, CutShortOrScribbledOverWhileHeldItKillsNobodyAndLetsNobodyIn) {
  PROCESS_INFORMATION child = StartChild(u"hold-mutex Cut \\held");
  ASSERT_TRUE(child.hProcess);
  ASSERT_TRUE(WaitForDeviceFile(device_, "\\held", 10000));
  // This handle is opened before the file is damaged, so it shows what an existing opener sees
  // afterwards.
  HANDLE mine = CreateMutex(nullptr, FALSE, u"Cut");  // opened before the damage
  ASSERT_TRUE(mine);
  {
    // The test checks that the file starts with the lock's magic before damaging it. The scope
    // closes the stream before resize_file runs.
    std::ifstream in(LockFile("Cut"), std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), "QMX1");
  }
  // Cutting the file to 0 bytes removes even the header that names the lock.
  std::filesystem::resize_file(LockFile("Cut"), 0);
  // A newcomer (0: refused with ERROR_INVALID_DATA, 10: waits for the holder, 11: let in).
  auto tryIt = [] { return RunChild(u"try-mutex Cut"); };
  // The probe runs through RunForked and returns 0 only if the earlier handle still times out,
  // meaning the holder still owns the mutex.
  EXPECT_EQ(RunForked([&] { return WaitForSingleObject(mine, 0) == WAIT_TIMEOUT ? 0 : 1; }), 0)
      << "a process that had it open still waits for the holder";
  // A 0 from try-mutex means the newcomer was refused, as the lambda's comment lists.
  EXPECT_EQ(tryIt(), 0u) << "a newcomer is refused: the file no longer names the lock the holder has";
  // The file is then rewritten as 4096 bytes of 0xA5, which is wrong content rather than a short
  // file, and both probes are repeated.
  std::ofstream(LockFile("Cut"), std::ios::binary | std::ios::trunc) << std::string(4096, '\xA5');
  EXPECT_EQ(RunForked([&] { return WaitForSingleObject(mine, 0) == WAIT_TIMEOUT ? 0 : 1; }), 0);
  EXPECT_EQ(tryIt(), 0u) << "scribbled over";

  // Once the holder is gone and nobody else has the name open, it starts afresh.
  ASSERT_TRUE(TerminateProcess(child.hProcess, 1));
  ASSERT_EQ(WaitForSingleObject(child.hProcess, 10000), WAIT_OBJECT_0);
  CloseProcessInformation(child);
  // The holder was killed while owning the mutex, so the old handle gets WAIT_ABANDONED. Releasing
  // and closing that handle leaves no opener of the name.
  EXPECT_EQ(WaitForSingleObject(mine, 10000), WAIT_ABANDONED) << "the holder died holding it";
  ReleaseMutex(mine);
  CloseHandle(mine);
  // With no opener left, the damaged file no longer blocks. The name starts afresh, and the first
  // wait takes the mutex at once.
  HANDLE fresh = CreateMutex(nullptr, FALSE, u"Cut");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_OBJECT_0);
  ReleaseMutex(fresh);
  CloseHandle(fresh);
}

// Files put where a lock's files belong before anyone opens it: a link, a FIFO or another
// user's file is refused at once (nothing written through a link), a damaged file of the
// user's own is replaced by a fresh lock.
TEST_F(NamedMutexAcrossProcesses, HostileLockFilesAreRefusedAtOnce) {
  // Each file is planted before any CreateMutex of its name, so every case tests the very first
  // opener.
  const auto folder = qor::device::RunFolder() / "mutex";
  std::filesystem::create_directories(folder);
  // "outside" is the target of the links. It is rewritten before each case and reread after, so
  // any write through a link shows up.
  const auto outside = device_.Root() / "outside";
  struct Case {
    const char* file;
    std::function<void(const std::filesystem::path&)> plant;
    DWORD error;  // 0: opens as a fresh lock
    const char* what;
  };
  const Case cases[] = {
      {".mtx", [&](const auto& p) { std::filesystem::create_symlink(outside, p); }, ERROR_PATH_NOT_FOUND, "a link"},
      {".refs", [&](const auto& p) { std::filesystem::create_symlink(outside, p); }, ERROR_PATH_NOT_FOUND, "a link"},
      {".mtx", [](const auto& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, ERROR_PATH_NOT_FOUND, "a FIFO"},
      {".refs", [](const auto& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, ERROR_PATH_NOT_FOUND, "a FIFO"},
      {".mtx",
       [](const auto& p) {
         std::ofstream(p) << "x";
         // Changing owner and group makes this another user's file. chown needs privilege to do
         // that, and the assertion fails the case without it.
         ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
       },
       ERROR_PATH_NOT_FOUND, "another user's file"},
      {".mtx", [](const auto& p) { std::ofstream(p, std::ios::binary) << std::string(4096, '\xA5'); }, 0, "garbage"},
      {".mtx", [](const auto& p) { std::ofstream(p, std::ios::binary) << "QMX1\x01\x00\x00\x00"; }, 0, "a name cut short"},
  };
  // n gives each case its own name (Hostile0, Hostile1, …), so no case meets a lock made or
  // planted by another case.
  int n = 0;
  for (const Case& c : cases) {
    // Several rows share the same `what`, so the trace adds the suffix to tell failures apart.
    SCOPED_TRACE(std::string(c.what) + " as " + c.file);
    std::ofstream(outside, std::ios::trunc) << "outside";
    const std::string name = "Hostile" + std::to_string(n++);
    c.plant(folder / (name + c.file));
    HANDLE m = CreateMutex(nullptr, FALSE, qor::device::FromUtf8(name).c_str());
    // The error is read straight after CreateMutex, before any other call can overwrite it.
    const DWORD error = GetLastError();
    // A non-zero expected error means the open must fail and return no handle. Zero means the
    // damaged file of the user's own was replaced, and the fresh lock must be taken at once.
    if (c.error) {
      EXPECT_EQ(m, nullptr);
      EXPECT_EQ(error, c.error);
    } else {
      ASSERT_TRUE(m);
      EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
      ReleaseMutex(m);
      CloseHandle(m);
    }
    std::ifstream in(outside);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "outside") << "nothing written through a link";
  }
}

// A process that took the opening lock of a name and stopped costs an opener a moment, not its
// thread: the opener waits two seconds for it (an opener busy for a moment is waited for) and
// then gives up with ERROR_TIMEOUT.
TEST_F(NamedMutexAcrossProcesses, AStalledOpenerDoesNotWedgeTheNextOne) {
  const auto folder = qor::device::RunFolder() / "mutex";
  std::filesystem::create_directories(folder);
  // The test holds an exclusive flock on the name's lock file and never lets go. This is the state
  // a stalled opener leaves behind.
  const int held = open((folder / "Stalled.mtx").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // The forked probe's return codes are kGaveUp = 0 for success and 1 to 3 for the failures
  // spelled out in the message below.
  enum { kGaveUp, kOtherError, kTooSoon, kTooLate };
  // The probe times CreateMutex. It must fail with ERROR_TIMEOUT after at least 1.9 s and at most
  // 3.5 s, a margin around the two-second wait.
  EXPECT_EQ(RunForked([] {
              const auto start = std::chrono::steady_clock::now();
              HANDLE m = CreateMutex(nullptr, FALSE, u"Stalled");
              const auto took = std::chrono::steady_clock::now() - start;
              if (m || GetLastError() != ERROR_TIMEOUT) return int{kOtherError};
              if (took < std::chrono::milliseconds(1900)) return int{kTooSoon};
              return took > std::chrono::milliseconds(3500) ? int{kTooLate} : int{kGaveUp};
            }),
            kGaveUp)
      << "1: not refused with ERROR_TIMEOUT; 2: gave up before 1.9 s; 3: after 3.5 s";
  // Closing the descriptor drops the flock, so the next opener can take the opening lock.
  close(held);
  HANDLE m = CreateMutex(nullptr, FALSE, u"Stalled");
  EXPECT_TRUE(m) << "once let go of, the name opens";
  CloseHandle(m);
}

}  // namespace
