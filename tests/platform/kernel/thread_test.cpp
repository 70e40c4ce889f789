/*
 * Exercises the kernel layer's threads: ids, exit codes from a return, ExitThread and
 * TerminateThread, the termination hook, closing a handle while the thread runs, and priorities.
 * Most tests share Gate and WaitThenReturn. The thread records its id, blocks on the manual-reset
 * event go until the test sets it, and returns 42, so the test decides when the thread ends. The
 * TerminateThread tests also let the terminated thread keep running and check that its own end
 * does not replace the given code.
 */
#include <win/kernel.h>

#include "wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

namespace {

// go is manual-reset and starts unsignalled, so one SetEvent releases every thread blocked on it
// and stays set. The destructor closes go, so a Gate must outlive the waits on it.
struct Gate {
  HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::atomic<DWORD> seenId{0};
  std::atomic<bool> destructorRan{false};
  ~Gate() { CloseHandle(go); }
};

// The id is stored before blocking, so it is set by the time the thread can end.
DWORD WINAPI WaitThenReturn(LPVOID p) {
  auto* gate = static_cast<Gate*>(p);
  gate->seenId = GetCurrentThreadId();
  WaitForSingleObject(gate->go, INFINITE);
  return 42;
}

TEST(Threads, ExitCodeIsStillActiveUntilTheThreadReturns) {
  Gate gate;
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, 0, WaitThenReturn, &gate, 0, &id);
  ASSERT_TRUE(t);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());

  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // The thread is blocked on go, so a 30 ms wait must time out.
  EXPECT_EQ(WaitForSingleObject(t, 30), static_cast<DWORD>(WAIT_TIMEOUT));

  SetEvent(gate.go);
  EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
  // The thread stores seenId before it waits, so after the thread has ended the value is settled.
  EXPECT_EQ(gate.seenId.load(), id) << "the id given to the creator is the thread's own";
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0) << "an ended thread stays signalled";
  CloseHandle(t);
}

TEST(Threads, ExitThreadEndsWithItsCodeAndUnwinds) {
  Gate gate;
  // Flag's destructor sets destructorRan. It runs only if ExitThread unwinds the thread's stack
  // rather than stopping the thread in place.
  struct Flag {
    std::atomic<bool>* ran;
    ~Flag() { *ran = true; }
  };
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
        auto* g = static_cast<Gate*>(p);
        Flag flag{&g->destructorRan};
        ExitThread(7);
      }, &gate, 0, nullptr);
  ASSERT_TRUE(t);
  ASSERT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(gate.destructorRan.load());
  CloseHandle(t);
}

TEST(Threads, TerminateThreadSignalsAtOnceAndKeepsTheGivenCode) {
  auto gate = std::make_shared<Gate>();
  HANDLE t = CreateThread(nullptr, 0, WaitThenReturn, gate.get(), 0, nullptr);
  ASSERT_TRUE(t);
  ASSERT_TRUE(TerminateThread(t, 99));
  // A zero timeout shows that the handle is signalled as soon as TerminateThread returns.
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 99u);

  // The thread itself still runs; when it returns later its own code must not replace 99.
  HANDLE probe = CreateThread(nullptr, 0, WaitThenReturn, gate.get(), 0, nullptr);
  // Setting go lets both the terminated thread and probe return 42. Waiting for probe and then 20
  // ms gives the terminated thread time to return as well, before its code is read again.
  SetEvent(gate->go);
  WaitForSingleObject(probe, 5000);
  Sleep(20);
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 99u);
  CloseHandle(probe);
  CloseHandle(t);
}

TEST(Threads, TerminatedThreadIsToldAndCanLeaveItsLoop) {
  // What a message-loop owner does with the hook: wake the terminated thread so it sees it.
  static std::atomic<DWORD> hookSawId{0};
  // The lambdas below capture nothing, so they reach this shared state through static storage.
  // wake is auto-reset, so each SetEvent wakes the loop once.
  static HANDLE wake = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  static std::atomic<bool> leftLoop{false};
  // The hook gets the terminated thread's id. Setting wake makes the loop recheck
  // IsCurrentThreadTerminated.
  qor::kernel::OnThreadTerminated([](DWORD id) {
    hookSawId = id;
    SetEvent(wake);
  });
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
        while (!qor::kernel::IsCurrentThreadTerminated()) WaitForSingleObject(wake, INFINITE);
        leftLoop = true;
        return 5;
      }, nullptr, 0, &id);
  ASSERT_TRUE(t);
  // The test's own thread was never terminated, so the query must return false here.
  EXPECT_FALSE(qor::kernel::IsCurrentThreadTerminated());
  Sleep(20);
  ASSERT_TRUE(TerminateThread(t, 1));
  // The id is checked without waiting, so the hook must already have run when TerminateThread
  // returns.
  EXPECT_EQ(hookSawId.load(), id);
  // The thread leaves its loop on its own; its code stays the one TerminateThread gave.
  EXPECT_TRUE(qor::test::WaitUntil([&] { return leftLoop.load(); }));
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 1u);
  CloseHandle(t);
}

TEST(Threads, HandleMayBeClosedWhileTheThreadRuns) {
  static Gate gate;  // outlives the thread, which we can no longer wait for
  HANDLE t = CreateThread(nullptr, 0, WaitThenReturn, &gate, 0, nullptr);
  ASSERT_TRUE(t);
  EXPECT_TRUE(CloseHandle(t));
  SetEvent(gate.go);
  // Nothing to wait on any more; the thread must still end on its own without touching freed state.
  EXPECT_TRUE(qor::test::WaitUntil([] { return gate.seenId != 0u; }));
  Sleep(20);  // what the thread does after noting its id, under the sanitizers' eyes
}

TEST(Threads, PriorityIsRecorded) {
  Gate gate;
  HANDLE t = CreateThread(nullptr, 0, WaitThenReturn, &gate, 0, nullptr);
  ASSERT_TRUE(t);
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_NORMAL);
  EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_HIGHEST));
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_HIGHEST);
  // 42 is not one of the accepted priority values, so the call must fail.
  EXPECT_FALSE(SetThreadPriority(t, 42));
  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST));
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_LOWEST);
  // This restores the test thread to normal priority for later tests.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
  SetEvent(gate.go);
  WaitForSingleObject(t, 5000);
  CloseHandle(t);
}

TEST(Threads, IdsOfThisProcess) {
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());
  DWORD code = 0;
  // GetCurrentThread refers to the running thread, so its exit code reads STILL_ACTIVE.
  EXPECT_TRUE(GetExitCodeThread(GetCurrentThread(), &code));
  EXPECT_EQ(code, STILL_ACTIVE);
}

}  // namespace
