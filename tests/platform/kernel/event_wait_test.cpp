/*
 * Tests manual- and auto-reset events, named events, and WaitForMultipleObjects used as a wait for
 * any one of several objects. Waiters starts threads that each block once on an event and count
 * their successful wakes in an atomic, so a test can compare how many threads one SetEvent
 * released. Short sleeps give threads time to reach their wait before the event is set, and
 * WaitUntil polls for a count instead of relying on a fixed sleep.
 */
#include <win/kernel.h>

#include "wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace {

// Each thread gets this as its argument, so the object must outlive its threads; the destructor
// waits for each thread before closing it. A thread's exit code is its wait result.
struct Waiters {
  HANDLE event;
  std::atomic<int> woken{0};
  std::vector<HANDLE> threads;

  Waiters(HANDLE e, int count) : event(e) {
    for (int i = 0; i < count; ++i) {
      threads.push_back(CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
            auto* self = static_cast<Waiters*>(p);
            // The 3 s timeout lets an unreleased thread end with WAIT_TIMEOUT, so the destructor's
            // 5 s join still finishes.
            DWORD r = WaitForSingleObject(self->event, 3000);
            if (r == WAIT_OBJECT_0) ++self->woken;
            return r;
          }, this, 0, nullptr));
    }
  }
  ~Waiters() {
    for (HANDLE t : threads) {
      WaitForSingleObject(t, 5000);
      CloseHandle(t);
    }
  }
};

TEST(Events, ManualResetReleasesEveryWaiterAndStaysSet) {
  HANDLE e = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(e);
  {
    Waiters w(e, 4);
    // Gives the four threads time to enter their wait, so that none can have woken before the set.
    Sleep(30);
    EXPECT_EQ(w.woken.load(), 0);
    SetEvent(e);
    // One SetEvent on a manual event must release all four threads, so each one ends with
    // WAIT_OBJECT_0.
    for (HANDLE t : w.threads) EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(w.woken.load(), 4);
  }
  // The event is still signalled after every waiter went through, and a zero-timeout wait does not
  // consume it.
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0) << "a manual event stays signalled";
  ResetEvent(e);
  EXPECT_EQ(WaitForSingleObject(e, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(e);
}

TEST(Events, AutoResetReleasesExactlyOneWaiterPerSet) {
  HANDLE e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  ASSERT_TRUE(e);
  Waiters w(e, 3);
  Sleep(30);
  SetEvent(e);
  // Leaves the released thread time to count itself; of three waiters exactly one may have woken.
  Sleep(100);
  EXPECT_EQ(w.woken.load(), 1);
  EXPECT_EQ(WaitForSingleObject(e, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the release consumed the signal";
  // Setting a set event changes nothing: one more waiter per set, once the last one took it.
  for (int expected = 2; expected <= 3; ++expected) {
    SetEvent(e);
    // Polls until the count reaches expected, so the second pass waits for 2 and the third for 3.
    qor::test::WaitUntil([&] { return w.woken.load() >= expected; });
    EXPECT_EQ(w.woken.load(), expected);
  }
  CloseHandle(e);
}

TEST(Events, InitialStateAndNamedEventsOfOneProcessAreShared) {
  HANDLE a = CreateEvent(nullptr, TRUE, TRUE, u"kernel-test-shared-event");
  ASSERT_TRUE(a);
  // ERROR_SUCCESS after a successful create means the name was new.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // The existing event is returned, so this call's initial state of FALSE is ignored.
  HANDLE b = CreateEvent(nullptr, TRUE, FALSE, u"kernel-test-shared-event");
  ASSERT_TRUE(b);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0) << "the existing event keeps its state";
  // Resetting through a is seen through b, because both handles name one event.
  ResetEvent(a);
  EXPECT_EQ(WaitForSingleObject(b, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(a);
  CloseHandle(b);
}

// With bWaitAll FALSE the result is WAIT_OBJECT_0 plus the lowest signalled index: with e[1] and
// e[2] set, the call returns WAIT_OBJECT_0 + 1. Manual events stay set between calls.
TEST(WaitForMultiple, LowestSignalledIndexWins) {
  HANDLE e[3];
  for (auto& h : e) h = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  SetEvent(e[2]);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 2);
  SetEvent(e[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 1);
  SetEvent(e[0]);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, INFINITE), WAIT_OBJECT_0);
  for (auto h : e) CloseHandle(h);
}

TEST(WaitForMultiple, AutoEventsAreConsumedOnlyWhenTheyWin) {
  HANDLE e[2];
  for (auto& h : e) h = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  SetEvent(e[0]);
  SetEvent(e[1]);
  // Both events are set; e[0] wins and is reset, while e[1] must be left alone.
  EXPECT_EQ(WaitForMultipleObjects(2, e, FALSE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e[1], 0), WAIT_OBJECT_0) << "the losing event must keep its signal";
  for (auto h : e) CloseHandle(h);
}

TEST(WaitForMultiple, TimesOutAndWakesForALaterSignal) {
  HANDLE e[2];
  for (auto& h : e) h = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForMultipleObjects(2, e, FALSE, 80), static_cast<DWORD>(WAIT_TIMEOUT));
  auto waited = std::chrono::steady_clock::now() - start;
  // The lower bound of 75 ms leaves room for clock granularity against the 80 ms timeout.
  EXPECT_GE(waited, std::chrono::milliseconds(75));
  EXPECT_LT(waited, std::chrono::seconds(2));
  EXPECT_EQ(WaitForMultipleObjects(2, e, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  // The setter gets the array e itself and sets e[1] after 50 ms, so e must stay valid until the
  // setter is joined.
  HANDLE setter = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
        Sleep(50);
        SetEvent(static_cast<HANDLE*>(p)[1]);
        return 0;
      }, e, 0, nullptr);
  EXPECT_EQ(WaitForMultipleObjects(2, e, FALSE, 5000), WAIT_OBJECT_0 + 1);
  WaitForSingleObject(setter, INFINITE);
  CloseHandle(setter);
  for (auto h : e) CloseHandle(h);
}

// A thread handle becomes signalled when its thread ends. stop is never set, so the result is
// index 1.
TEST(WaitForMultiple, MixesThreadsAndEvents) {
  HANDLE stop = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE worker = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
        Sleep(30);
        return 3;
      }, nullptr, 0, nullptr);
  HANDLE both[] = {stop, worker};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 5000), WAIT_OBJECT_0 + 1);
  CloseHandle(worker);
  CloseHandle(stop);
}

TEST(WaitForMultiple, RejectsBadArguments) {
  HANDLE e = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  HANDLE closed = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  CloseHandle(closed);
  HANDLE withClosed[] = {e, closed};
  // One closed handle fails the whole call, even though e at index 0 is signalled.
  EXPECT_EQ(WaitForMultipleObjects(2, withClosed, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForSingleObject(closed, 0), WAIT_FAILED);
  // A count of zero fails, as does bWaitAll TRUE.
  EXPECT_EQ(WaitForMultipleObjects(0, withClosed, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForMultipleObjects(1, &e, TRUE, 0), WAIT_FAILED) << "waiting for all is not offered";
  CloseHandle(e);
}

}  // namespace
