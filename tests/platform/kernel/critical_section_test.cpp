/*
 * Checks critical sections and interlocked calls. The owning thread may enter again and must leave
 * once per entry, while another thread's TryEnter fails until the last leave. Four threads add to
 * one counter under the section, and the values returned by the interlocked calls are checked
 * against the values they change.
 */
#include <win/kernel.h>

#include <gtest/gtest.h>

namespace {

TEST(CriticalSection, RecursiveForTheOwnerAndExcludesOthers) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);
  // The owner's TryEnter succeeds and adds a third hold.
  EXPECT_TRUE(TryEnterCriticalSection(&cs));

  // The lambda captures nothing, so it converts to the plain thread function CreateThread takes.
  auto otherTry = [](LPVOID p) -> DWORD {
    auto* section = static_cast<CRITICAL_SECTION*>(p);
    if (!TryEnterCriticalSection(section)) return 0;
    LeaveCriticalSection(section);
    return 1;
  };
  auto runOther = [&] {
    HANDLE t = CreateThread(nullptr, 0, otherTry, &cs, 0, nullptr);
    WaitForSingleObject(t, 5000);
    // 2 stays only if the exit code can't be read, which is neither entered nor refused.
    DWORD entered = 2;
    GetExitCodeThread(t, &entered);
    CloseHandle(t);
    return entered;
  };
  // The section is held three times here, so the other thread is kept out.
  EXPECT_EQ(runOther(), 0u);
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  EXPECT_EQ(runOther(), 0u) << "still held once";
  LeaveCriticalSection(&cs);
  EXPECT_EQ(runOther(), 1u);
  DeleteCriticalSection(&cs);
}

TEST(CriticalSection, GuardsACounterUnderContention) {
  struct Shared {
    CRITICAL_SECTION cs;
    long counter = 0;
    LONG interlocked = 0;
  } shared;
  InitializeCriticalSection(&shared.cs);
  HANDLE threads[4];
  for (auto& t : threads) {
    // 4 threads x 20000 increments = 80000; any lost update would show as a smaller counter.
    t = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
          auto* s = static_cast<Shared*>(p);
          for (int i = 0; i < 20000; ++i) {
            EnterCriticalSection(&s->cs);
            ++s->counter;
            LeaveCriticalSection(&s->cs);
            InterlockedIncrement(&s->interlocked);
          }
          return 0;
        }, &shared, 0, nullptr);
  }
  for (auto t : threads) {
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
  }
  EXPECT_EQ(shared.counter, 80000);
  EXPECT_EQ(shared.interlocked, 80000);
  DeleteCriticalSection(&shared.cs);
}

TEST(Interlocked, ReturnValuesFollowTheDevice) {
  LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9) << "returns the value before the addition";
  EXPECT_EQ(v, 12);
  // The argument order is (target, exchange, comparand): 1 is stored only when v equals 7, and the
  // old value 12 is returned either way.
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12) << "no match: unchanged";
  EXPECT_EQ(v, 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
  EXPECT_EQ(v, 1);
}

}  // namespace
