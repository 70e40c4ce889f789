/*
 * Tests mutexes. The MutexKinds cases run once for an unnamed and once for a named mutex, and the
 * NamedMutex cases cover named mutexes only, on a DeviceTest fixture whose device_ gives the root
 * holding the names' run/mutex folder. Ownership from a second thread is checked by running a
 * small thread body against the mutex and reading its exit code: TryWaitNow returns its
 * zero-timeout wait result and TryRelease returns the last error. The cases cover recursion
 * counts, initial ownership, handover to a waiter, abandonment when an owning thread ends, name
 * sharing and case, recreating the folder, and separation between devices.
 */
#include <win/kernel.h>

#include "temp_device.h"

#include <win/device.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace {

using qor::test::DeviceTest;

struct MutexKind {
  const char* label;
  // A null name makes an unnamed mutex; label names the test instance.
  const char16_t* name;  // null: unnamed
};

// Makes gtest print the label for a parameter instead of its raw bytes.
void PrintTo(const MutexKind& kind, std::ostream* out) { *out << kind.label; }

class MutexKinds : public DeviceTest, public ::testing::WithParamInterface<MutexKind> {};

DWORD WINAPI TryWaitNow(LPVOID p) { return WaitForSingleObject(static_cast<HANDLE>(p), 0); }

// Returns 0 when the release works, otherwise the thread's last error, e.g. ERROR_NOT_OWNER.
DWORD WINAPI TryRelease(LPVOID p) {
  if (ReleaseMutex(static_cast<HANDLE>(p))) return 0;
  return GetLastError();
}

// Waits up to 5 s for the thread to end, then returns its exit code and closes its handle.
DWORD RunOnOtherThread(LPTHREAD_START_ROUTINE body, HANDLE mutex) {
  HANDLE t = CreateThread(nullptr, 0, body, mutex, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  CloseHandle(t);
  return code;
}

TEST_P(MutexKinds, RecursiveForTheOwnerAndRefusedToOthers) {
  HANDLE m = CreateMutex(nullptr, FALSE, GetParam().name);
  ASSERT_TRUE(m);
  // Three takes by the owner (two zero-timeout waits and one INFINITE) set its count to 3.
  ASSERT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  ASSERT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << "the owner may take it again";
  ASSERT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);

  EXPECT_EQ(RunOnOtherThread(TryWaitNow, m), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(RunOnOtherThread(TryRelease, m), static_cast<DWORD>(ERROR_NOT_OWNER));

  // Three takes need three releases before another thread gets it.
  EXPECT_TRUE(ReleaseMutex(m));
  // After two of the three releases the count is 1, so the other thread is still refused.
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(RunOnOtherThread(TryWaitNow, m), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(ReleaseMutex(m));

  // Cleared so the error comes from this release.
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(m)) << "released once too often";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(m);
}

// bInitialOwner TRUE counts as one take, so one release works and a second fails.
TEST_P(MutexKinds, InitialOwnerOwnsIt) {
  HANDLE m = CreateMutex(nullptr, TRUE, GetParam().name);
  ASSERT_TRUE(m);
  EXPECT_EQ(RunOnOtherThread(TryWaitNow, m), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  CloseHandle(m);
}

TEST_P(MutexKinds, WaiterGetsItWhenReleased) {
  HANDLE m = CreateMutex(nullptr, TRUE, GetParam().name);
  ASSERT_TRUE(m);
  HANDLE waiter = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
        HANDLE mutex = static_cast<HANDLE>(p);
        DWORD r = WaitForSingleObject(mutex, 5000);
        if (r == WAIT_OBJECT_0) ReleaseMutex(mutex);
        return r;
      }, m, 0, nullptr);
  // The 50 ms wait on the thread checks that it is still blocked on the owned mutex.
  EXPECT_EQ(WaitForSingleObject(waiter, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  ReleaseMutex(m);
  ASSERT_EQ(WaitForSingleObject(waiter, 5000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeThread(waiter, &code);
  // The thread's exit code is its wait result, so WAIT_OBJECT_0 means it got the mutex after the
  // release.
  EXPECT_EQ(code, WAIT_OBJECT_0);
  CloseHandle(waiter);
  CloseHandle(m);
}

// Returns with the mutex still owned, unless the take failed.
DWORD WINAPI TakeAndEnd(LPVOID p) { return WaitForSingleObject(static_cast<HANDLE>(p), 0); }

// Takes the mutex twice, then leaves through ExitThread with the second take's result, so the exit
// code also tells whether it got the mutex.
DWORD WINAPI TakeTwiceAndExitThread(LPVOID p) {
  WaitForSingleObject(static_cast<HANDLE>(p), 0);
  ExitThread(WaitForSingleObject(static_cast<HANDLE>(p), 0));
}

// Asserts that the thread's take succeeded, so the next wait must see the mutex abandoned.
void EndOwningThread(HANDLE mutex, LPTHREAD_START_ROUTINE body = TakeAndEnd) {
  HANDLE owner = CreateThread(nullptr, 0, body, mutex, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(owner, 5000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeThread(owner, &code);
  ASSERT_EQ(code, WAIT_OBJECT_0) << "the thread ended while owning the mutex";
  CloseHandle(owner);
}

// Whether a thread returns from its body or leaves it through ExitThread, the mutex it still
// owns is handed to the next waiter, who is told.
TEST_P(MutexKinds, OwnerThreadEndingHandsItOverAbandoned) {
  HANDLE m = CreateMutex(nullptr, FALSE, GetParam().name);
  ASSERT_TRUE(m);
  EndOwningThread(m);
  // WAIT_ABANDONED still hands ownership to the caller.
  EXPECT_EQ(WaitForSingleObject(m, 2000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(m)) << "an abandoned mutex is owned by whoever got it";
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << "abandonment is reported once";
  ReleaseMutex(m);

  EndOwningThread(m, TakeTwiceAndExitThread);
  HANDLE quiet = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE both[] = {quiet, m};
  // WAIT_ABANDONED_0 + 1 points at m, index 1 of both, while quiet stays unset.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 2000), WAIT_ABANDONED_0 + 1);
  EXPECT_TRUE(ReleaseMutex(m)) << "recursion of the thread that ended is not inherited";
  EXPECT_EQ(RunOnOtherThread(TryWaitNow, m), WAIT_OBJECT_0) << "released by its one release";
  CloseHandle(quiet);
  CloseHandle(m);
}

// The named case uses a name that contains a space, a slash and a colon.
INSTANTIATE_TEST_SUITE_P(Kernel, MutexKinds,
                         ::testing::Values(MutexKind{"Unnamed", nullptr}, MutexKind{"Named", u"Qor Test/Mutex:1"}),
                         [](const auto& info) { return std::string(info.param.label); });

class NamedMutex : public DeviceTest {};

TEST_F(NamedMutex, SecondOpenOfANameSaysItExisted) {
  HANDLE a = CreateMutex(nullptr, FALSE, u"QorCity");
  ASSERT_TRUE(a);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // Opens the existing mutex, so bInitialOwner TRUE does not make this thread its owner.
  HANDLE b = CreateMutex(nullptr, TRUE, u"QorCity");
  ASSERT_TRUE(b);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(ReleaseMutex(b)) << "initial ownership is not given for an existing mutex";

  // A name differing only in case gives a new mutex.
  HANDLE other = CreateMutex(nullptr, FALSE, u"qorcity");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "names are case-sensitive";
  ASSERT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
  EXPECT_EQ(RunOnOtherThread(TryWaitNow, b), static_cast<DWORD>(WAIT_TIMEOUT)) << "both handles are one mutex";
  ReleaseMutex(a);
  CloseHandle(other);
  CloseHandle(a);
  CloseHandle(b);

  HANDLE again = CreateMutex(nullptr, FALSE, u"QorCity");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "the name is gone once every handle closed";
  CloseHandle(again);
}

// The names' folder taken away under a running program (a device's run folder emptied): the next
// open makes it again, the device user's alone, and the name works.
TEST_F(NamedMutex, ItsFolderTakenAwayIsMadeAgainByTheNextOpen) {
  HANDLE first = CreateMutex(nullptr, FALSE, u"BeforeTheFolderWent");
  ASSERT_TRUE(first);
  CloseHandle(first);
  // The folder under the device root where named mutexes are kept; it is removed once a named
  // mutex has already been made.
  const auto folder = device_.Root() / "run" / "mutex";
  std::filesystem::remove_all(folder);
  ASSERT_FALSE(std::filesystem::exists(folder));

  HANDLE m = CreateMutex(nullptr, TRUE, u"AfterTheFolderWent");
  ASSERT_TRUE(m) << GetLastError();
  struct stat st {};
  // lstat checks the path itself rather than a link target; it must be a directory with mode 0700.
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(RunOnOtherThread(TryWaitNow, m), static_cast<DWORD>(WAIT_TIMEOUT)) << "held by this thread";
  ReleaseMutex(m);
  EXPECT_EQ(RunOnOtherThread(TryWaitNow, m), WAIT_OBJECT_0);
  CloseHandle(m);
}

// The thread waits for e or m while this thread owns m, so the 50 ms wait on the thread times out.
// After the release the thread gets index 1 and releases m itself.
TEST_F(NamedMutex, WaitForMultipleTakesANamedMutex) {
  HANDLE m = CreateMutex(nullptr, TRUE, u"NimbraLock");
  HANDLE e = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE both[] = {e, m};
  // both lives on this stack and is passed to the thread, so the thread must be joined before the
  // test returns.
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
        auto* handles = static_cast<HANDLE*>(p);
        DWORD r = WaitForMultipleObjects(2, handles, FALSE, 5000);
        if (r == WAIT_OBJECT_0 + 1) ReleaseMutex(handles[1]);
        return r;
      }, both, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  ReleaseMutex(m);
  ASSERT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, WAIT_OBJECT_0 + 1);
  CloseHandle(t);
  CloseHandle(e);
  CloseHandle(m);
}

TEST_F(NamedMutex, LongNamesThatDifferOnlyAtTheEndAreDifferentMutexes) {
  // 300 'x' then a final digit: two 301-character names that differ only in their last character.
  std::u16string base(300, u'x');
  HANDLE a = CreateMutex(nullptr, TRUE, (base + u"1").c_str());
  ASSERT_TRUE(a);
  HANDLE b = CreateMutex(nullptr, FALSE, (base + u"2").c_str());
  ASSERT_TRUE(b);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // b is free although a is held, so the two long names opened different mutexes.
  EXPECT_EQ(RunOnOtherThread(TryWaitNow, b), WAIT_OBJECT_0);
  ReleaseMutex(a);
  CloseHandle(a);
  CloseHandle(b);
}

TEST_F(NamedMutex, SameNameOnAnotherDeviceIsAnotherMutex) {
  HANDLE a = CreateMutex(nullptr, TRUE, u"QorCity");
  ASSERT_TRUE(a);
  {
    // A second device exists only inside this block, and there the same name opens a mutex that is
    // not held.
    qor::test::TempDevice other;
    HANDLE b = CreateMutex(nullptr, FALSE, u"QorCity");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(RunOnOtherThread(TryWaitNow, b), WAIT_OBJECT_0);
    CloseHandle(b);
  }
  // Points the device root back at this fixture's device after the inner TempDevice, before a is
  // released and closed.
  qor::device::SetRoot(device_.Root());
  ReleaseMutex(a);
  CloseHandle(a);
}

}  // namespace
