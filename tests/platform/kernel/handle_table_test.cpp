/*
 * Tests the handle table: InsertHandle turns a shared KernelObject into a HANDLE, LookupHandle and
 * LookupHandleAs give the object back (the latter only for the right type), and CloseHandle drops
 * the table's reference. Apple reports its destruction through a flag, to show that the object
 * lives as long as any shared reference to it. Also covers waitables that signal through WaitLock
 * and NotifyWaiters, last error per thread, and OutputDebugString writing to stderr.
 */
#include <win/handle_table.h>
#include <win/kernel.h>

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace qor::kernel;

// Sets *destroyed when freed, so the bool it points to must outlive it.
struct Apple : KernelObject {
  explicit Apple(bool* destroyed) : destroyed(destroyed) {}
  ~Apple() override { *destroyed = true; }
  bool* destroyed;
};
struct Pear : KernelObject {};

// Each handle is closed before the next insert, so a freed value handed out again would show up as
// a duplicate in seen.
TEST(HandleTable, HandlesAreMultiplesOfFourAndNeverReused) {
  bool destroyed = false;
  std::set<DWORD> seen;
  for (int i = 0; i < 50; ++i) {
    HANDLE h = InsertHandle(std::make_shared<Apple>(&destroyed));
    DWORD value = HandleToULong(h);
    EXPECT_EQ(value % 4, 0u);
    EXPECT_NE(value, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h), value) << "handle must fit in 32 bits";
    EXPECT_TRUE(seen.insert(value).second) << "handle value reused";
    ASSERT_TRUE(CloseHandle(h));
  }
}

TEST(HandleTable, LookupIsTypedAndClosedHandlesAreGone) {
  bool destroyed = false;
  HANDLE h = InsertHandle(std::make_shared<Apple>(&destroyed));
  EXPECT_TRUE(LookupHandleAs<Apple>(h));
  EXPECT_FALSE(LookupHandleAs<Pear>(h)) << "a handle of another type must not be accepted";

  // keep is a second shared reference; CloseHandle drops only the table's.
  auto keep = LookupHandleAs<Apple>(h);
  ASSERT_TRUE(CloseHandle(h));
  EXPECT_FALSE(destroyed) << "a user still holding the object keeps it alive";
  keep.reset();
  EXPECT_TRUE(destroyed);

  EXPECT_FALSE(LookupHandle(h));
  // Cleared first, so the error checked comes from this CloseHandle.
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(HandleTable, BogusValuesAreRejected) {
  // Zero, and values that are not multiples of four, such as 3 and 0x1002.
  for (uintptr_t bogus : {uintptr_t{0}, uintptr_t{3}, uintptr_t{0x1002}, ~uintptr_t{0} - 8}) {
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(bogus))) << bogus;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
  EXPECT_TRUE(CloseHandle(GetCurrentProcess())) << "pseudo handles may be closed harmlessly";
  EXPECT_TRUE(CloseHandle(GetCurrentThread()));
}

// Another area's waitable object (say, a connection that becomes ready) signals through the
// shared wait lock and its NotifyWaiters, which it may call still holding the lock; waits in
// progress must see it.
class Flag : public Waitable {
 public:
  // raised_ is never cleared, so once raised every later wait takes it; the argument is ignored.
  TakeResult TryTake(DWORD) override { return raised_ ? TakeResult::kTaken : TakeResult::kNotReady; }
  void Raise(bool notifyHoldingTheLock) {
    auto lock = WaitLock();
    raised_ = true;
    // Unlocking first or notifying while still locked are both checked, one per pass of the test's
    // loop.
    if (!notifyHoldingTheLock) lock.unlock();
    NotifyWaiters();
  }

 private:
  bool raised_ = false;
};

TEST(HandleTable, WaitablesOfOtherAreasWakeWaiters) {
  for (bool holdingTheLock : {false, true}) {
    SCOPED_TRACE(holdingTheLock ? "notified under the wait lock" : "notified after it");
    struct Raiser {
      std::shared_ptr<Flag> flag = std::make_shared<Flag>();
      bool holdingTheLock;
    } raiser{.holdingTheLock = holdingTheLock};
    HANDLE h = InsertHandle(raiser.flag);
    // Nothing has been raised yet, so the 10 ms wait times out.
    EXPECT_EQ(WaitForSingleObject(h, 10), static_cast<DWORD>(WAIT_TIMEOUT));
    HANDLE thread = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
          Sleep(30);
          auto* r = static_cast<Raiser*>(p);
          r->flag->Raise(r->holdingTheLock);
          return 0;
        }, &raiser, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(h);
  }
}

TEST(LastError, IsPerThread) {
  SetLastError(1234);
  DWORD seenByOther = 99;
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
        *static_cast<DWORD*>(p) = GetLastError();
        SetLastError(5);
        return 0;
      }, &seenByOther, 0, nullptr);
  ASSERT_TRUE(t);
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  // The new thread starts with last error 0, not 1234, and its SetLastError(5) leaves this
  // thread's value unchanged.
  EXPECT_EQ(seenByOther, 0u);
  EXPECT_EQ(GetLastError(), 1234u);
}

TEST(OutputDebugString, WritesUtf8ToStandardError) {
  testing::internal::CaptureStderr();
  OutputDebugString(u"~~~ 12 (+3) : caf\u00e9\n");
  OutputDebugString(nullptr);
  // The é arrives as two UTF-8 bytes, and the null call adds nothing to the output.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "~~~ 12 (+3) : caf\xc3\xa9\n");
}

}  // namespace
