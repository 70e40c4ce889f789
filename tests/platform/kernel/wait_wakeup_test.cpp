// Who a change of a waitable object wakes: the threads waiting on that object, and no one else.
// A thread asleep in a wait is watched from outside through /proc (its state and its count of
// voluntary context switches: each time it went to sleep again after being woken).
#include <win/handle_table.h>
#include <win/kernel.h>

#include "child_program.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qor::test;
using qor::kernel::InsertHandle;
using qor::kernel::TakeResult;
using qor::kernel::Waitable;
using qor::kernel::WaitLock;

std::string TaskFile(DWORD tid, const char* name) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// 'S' while the thread sleeps (in a wait, here), 'R' while it runs.
char ThreadState(DWORD tid) {
  std::string stat = TaskFile(tid, "stat");
  size_t end = stat.rfind(") ");  // the name in parentheses may hold anything
  return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
}

long VoluntarySwitches(DWORD tid) {
  std::string status = TaskFile(tid, "status");
  const std::string key = "voluntary_ctxt_switches:";
  size_t at = status.find("\n" + key);
  return at == std::string::npos ? -1 : std::stol(status.substr(at + 1 + key.size()));
}

// A thread that waits on some handles once; its exit code is what the wait returned.
class WaitingThread {
 public:
  WaitingThread(std::vector<HANDLE> handles, DWORD milliseconds) : handles_(std::move(handles)), ms_(milliseconds) {
    thread_ = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
          auto* self = static_cast<WaitingThread*>(p);
          self->tid_ = GetCurrentThreadId();
          return WaitForMultipleObjects(static_cast<DWORD>(self->handles_.size()), self->handles_.data(), FALSE, self->ms_);
        }, this, 0, nullptr);
  }
  ~WaitingThread() {
    WaitForSingleObject(thread_, 10000);
    CloseHandle(thread_);
  }
  WaitingThread(const WaitingThread&) = delete;
  WaitingThread& operator=(const WaitingThread&) = delete;

  // True once the thread is asleep in its wait.
  bool Asleep() {
    return WaitUntil([&] { return tid_ != 0 && ThreadState(tid_) == 'S'; });
  }
  // What the wait returned; WAIT_FAILED - 1 when it has not returned within 10 s.
  DWORD Result() {
    if (WaitForSingleObject(thread_, 10000) != WAIT_OBJECT_0) return WAIT_FAILED - 1;
    DWORD code = 0;
    GetExitCodeThread(thread_, &code);
    return code;
  }
  bool StillWaiting() { return WaitForSingleObject(thread_, 0) == WAIT_TIMEOUT; }
  DWORD tid() const { return tid_; }
  HANDLE handle() const { return thread_; }

 private:
  std::vector<HANDLE> handles_;
  DWORD ms_;
  std::atomic<DWORD> tid_{0};
  HANDLE thread_;
};

// --- A wait is woken only by its own objects -------------------------------------------------

constexpr int kHandOffs = 1000;

// Other threads' traffic on objects the watched thread does not wait on.
void AutoEventHandOffs() {
  HANDLE go = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  HANDLE done = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  HANDLE pair[] = {go, done};
  HANDLE partner = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
        auto* events = static_cast<HANDLE*>(p);
        for (int i = 0; i < kHandOffs; ++i) {
          WaitForSingleObject(events[0], INFINITE);
          SetEvent(events[1]);
        }
        return 0;
      }, pair, 0, nullptr);
  for (int i = 0; i < kHandOffs; ++i) {
    SetEvent(go);
    WaitForSingleObject(done, INFINITE);
  }
  WaitForSingleObject(partner, INFINITE);
  for (HANDLE h : {partner, go, done}) CloseHandle(h);
}

// A mutex passed back and forth, with the other thread waiting for it each time.
void MutexHandOffs() {
  struct Shared {
    HANDLE mutex = CreateMutex(nullptr, TRUE, nullptr);
    HANDLE taken = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE giveBack = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE next = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  } s;
  HANDLE partner = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
        auto* s = static_cast<Shared*>(p);
        for (int i = 0; i < kHandOffs / 2; ++i) {
          WaitForSingleObject(s->mutex, INFINITE);
          SetEvent(s->taken);
          WaitForSingleObject(s->giveBack, INFINITE);
          ReleaseMutex(s->mutex);
          WaitForSingleObject(s->next, INFINITE);
        }
        return 0;
      }, &s, 0, nullptr);
  for (int i = 0; i < kHandOffs / 2; ++i) {
    ReleaseMutex(s.mutex);
    WaitForSingleObject(s.taken, INFINITE);
    SetEvent(s.giveBack);
    WaitForSingleObject(s.mutex, INFINITE);
    SetEvent(s.next);
  }
  WaitForSingleObject(partner, INFINITE);
  for (HANDLE h : {partner, s.mutex, s.taken, s.giveBack, s.next}) CloseHandle(h);
}

void ThreadsStartAndEnd() {
  for (int i = 0; i < kHandOffs / 5; ++i) {
    HANDLE t = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, nullptr);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
  }
}

struct Traffic {
  const char* name;
  std::function<void()> run;
};

void PrintTo(const Traffic& traffic, std::ostream* out) { *out << traffic.name; }

class QuietWaiter : public testing::TestWithParam<Traffic> {};

TEST_P(QuietWaiter, SleepsThroughChangesOfObjectsItDoesNotWaitOn) {
  HANDLE own[] = {CreateEvent(nullptr, FALSE, FALSE, nullptr), CreateEvent(nullptr, TRUE, FALSE, nullptr)};
  WaitingThread quiet({own[0], own[1]}, INFINITE);
  ASSERT_TRUE(quiet.Asleep());
  long before = VoluntarySwitches(quiet.tid());
  ASSERT_GE(before, 0);

  GetParam().run();

  long woken = VoluntarySwitches(quiet.tid()) - before;
  // Each time it was woken it went back to sleep: one voluntary switch. A handful may come
  // from the machine; one per change of someone else's object is the fault.
  EXPECT_LE(woken, 10) << "the waiter was woken " << woken << " times by " << GetParam().name;
  EXPECT_TRUE(quiet.StillWaiting());

  SetEvent(own[1]);
  EXPECT_EQ(quiet.Result(), WAIT_OBJECT_0 + 1) << "its own object still wakes it";
  for (HANDLE h : own) CloseHandle(h);
}

INSTANTIATE_TEST_SUITE_P(Kernel, QuietWaiter,
                         testing::Values(Traffic{"auto event hand-offs", AutoEventHandOffs},
                                         Traffic{"mutex hand-offs", MutexHandOffs},
                                         Traffic{"threads that start and end", ThreadsStartAndEnd}),
                         [](const auto& info) {
                           std::string name;
                           for (char c : std::string(info.param.name))
                             if (c != ' ' && c != '-') name += c;
                           return name;
                         });

// --- What a change releases -------------------------------------------------------------------

struct ReleaseCase {
  const char* name;
  bool manualReset;
  int waiters;
  int sets;
  int released;  // waits that end with the event
};

// Each waiter waits on {event, stop}; after the sets, `stop` ends the waits still going. The
// event is checked first, so a signal left over wrongly would still be taken then and counted.
TEST(EventRelease, EachSetReleasesWhatTheKindOfEventSays) {
  const ReleaseCase cases[] = {
      {"automatic, two waiters, one set", false, 2, 1, 1},
      {"automatic, two waiters, two sets", false, 2, 2, 2},
      {"automatic, three waiters, two sets", false, 3, 2, 2},
      {"manual, three waiters, one set", true, 3, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE event = CreateEvent(nullptr, c.manualReset, FALSE, nullptr);
    HANDLE stop = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::vector<std::unique_ptr<WaitingThread>> waiters;
    for (int i = 0; i < c.waiters; ++i) waiters.push_back(std::make_unique<WaitingThread>(std::vector<HANDLE>{event, stop}, INFINITE));
    for (auto& w : waiters) ASSERT_TRUE(w->Asleep());
    auto releasedSoFar = [&] {
      int n = 0;
      for (auto& w : waiters) n += w->StillWaiting() ? 0 : 1;
      return n;
    };
    for (int set = 1; set <= c.sets; ++set) {
      SetEvent(event);
      ASSERT_TRUE(WaitUntil([&] { return releasedSoFar() >= std::min(set, c.released); }));
    }
    SetEvent(stop);
    int byEvent = 0, byStop = 0;
    for (auto& w : waiters) {
      DWORD r = w->Result();
      byEvent += r == WAIT_OBJECT_0;
      byStop += r == WAIT_OBJECT_0 + 1;
    }
    EXPECT_EQ(byEvent, c.released);
    EXPECT_EQ(byStop, c.waiters - c.released);
    EXPECT_EQ(WaitForSingleObject(event, 0), c.manualReset ? WAIT_OBJECT_0 : static_cast<DWORD>(WAIT_TIMEOUT))
        << "a manual event stays set; an automatic one was used up by its waiter";
    waiters.clear();
    CloseHandle(event);
    CloseHandle(stop);
  }
}

// An object of another area whose state several raises change under one hold of the wait lock.
class Flag : public Waitable {
 public:
  TakeResult TryTake(DWORD) override { return raised ? TakeResult::kTaken : TakeResult::kNotReady; }
  bool raised = false;  // under WaitLock
};

TEST(WaitForMultiple, ObjectsSignalledTogetherWakeTheWaiterWithTheLowestIndex) {
  std::shared_ptr<Flag> flags[3] = {std::make_shared<Flag>(), std::make_shared<Flag>(), std::make_shared<Flag>()};
  std::vector<HANDLE> handles;
  for (auto& f : flags) handles.push_back(InsertHandle(f));
  WaitingThread waiter(handles, INFINITE);
  ASSERT_TRUE(waiter.Asleep());
  {
    auto lock = WaitLock();
    flags[2]->raised = true;
    flags[1]->raised = true;
  }
  flags[2]->NotifyWaiters();  // the higher index tells first
  flags[1]->NotifyWaiters();
  EXPECT_EQ(waiter.Result(), WAIT_OBJECT_0 + 1);
  for (HANDLE h : handles) CloseHandle(h);
}

TEST(WaitForMultiple, WaitersOfOneObjectComingAndGoingLeaveTheOthersWaiting) {
  // Waits that end by time-out while others on the same objects go on and a setter works.
  HANDLE shared = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  HANDLE last = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  WaitingThread longWaiter({shared, last}, INFINITE);
  ASSERT_TRUE(longWaiter.Asleep());
  std::atomic<bool> done{false};
  std::vector<HANDLE> churners;
  struct Churn {
    HANDLE shared, last;
    std::atomic<bool>* done;
    std::atomic<int> taken{0};
  } churn{shared, last, &done};
  for (int i = 0; i < 4; ++i) {
    churners.push_back(CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
          auto* c = static_cast<Churn*>(p);
          HANDLE both[] = {c->shared, c->last};
          while (!*c->done)
            if (WaitForMultipleObjects(2, both, FALSE, 1) == WAIT_OBJECT_0) ++c->taken;
          return 0;
        }, &churn, 0, nullptr));
  }
  for (int i = 0; i < 300; ++i) {
    SetEvent(shared);
    if (i % 16 == 0) Sleep(1);
  }
  done = true;
  for (HANDLE t : churners) {
    EXPECT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
    CloseHandle(t);
  }
  EXPECT_GT(churn.taken.load(), 0);
  SetEvent(last);
  DWORD r = longWaiter.Result();
  EXPECT_TRUE(r == WAIT_OBJECT_0 || r == WAIT_OBJECT_0 + 1) << r;
  CloseHandle(shared);
  CloseHandle(last);
}

// --- Handles closed during a wait ------------------------------------------------------------

// A wait holds the object, not the handle: closing the handle it was given changes nothing for
// it, and the object's own change (through another handle, or its end) still ends the wait.
TEST(ClosedHandle, AWaitGoesOnOnTheObject) {
  {
    SCOPED_TRACE("event set through another handle of the same name");
    HANDLE first = CreateEvent(nullptr, FALSE, FALSE, u"wakeup-test-closed-event");
    HANDLE second = CreateEvent(nullptr, FALSE, FALSE, u"wakeup-test-closed-event");
    WaitingThread waiter({first}, INFINITE);
    ASSERT_TRUE(waiter.Asleep());
    CloseHandle(first);
    EXPECT_TRUE(waiter.StillWaiting());
    SetEvent(second);
    EXPECT_EQ(waiter.Result(), WAIT_OBJECT_0);
    CloseHandle(second);
  }
  {
    SCOPED_TRACE("thread whose handle is closed, then ends");
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE worker = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD { return WaitForSingleObject(p, INFINITE); }, go, 0, nullptr);
    WaitingThread waiter({worker}, INFINITE);
    ASSERT_TRUE(waiter.Asleep());
    CloseHandle(worker);
    SetEvent(go);
    EXPECT_EQ(waiter.Result(), WAIT_OBJECT_0);
    CloseHandle(go);
  }
  {
    SCOPED_TRACE("the only handle closed: the wait runs out its time");
    HANDLE only = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    WaitingThread waiter({only}, 150);
    ASSERT_TRUE(waiter.Asleep());
    CloseHandle(only);
    EXPECT_EQ(waiter.Result(), static_cast<DWORD>(WAIT_TIMEOUT));
  }
}

// --- Ends of threads and processes ------------------------------------------------------------

TEST(ThreadEnd, WakesEveryThreadWaitingOnIt) {
  for (bool terminate : {false, true}) {
    SCOPED_TRACE(terminate ? "terminated" : "returned");
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE worker = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD { return WaitForSingleObject(p, INFINITE); }, go, 0, nullptr);
    HANDLE unrelated = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    WaitingThread single({worker}, INFINITE);
    WaitingThread multiple({unrelated, worker}, INFINITE);
    ASSERT_TRUE(single.Asleep());
    ASSERT_TRUE(multiple.Asleep());
    if (terminate)
      TerminateThread(worker, 5);
    else
      SetEvent(go);
    EXPECT_EQ(single.Result(), WAIT_OBJECT_0);
    EXPECT_EQ(multiple.Result(), WAIT_OBJECT_0 + 1);
    SetEvent(go);
    WaitForSingleObject(worker, INFINITE);
    for (HANDLE h : {worker, go, unrelated}) CloseHandle(h);
  }
}

// Objects of a thread's own (thread_local) are destroyed at its end, after its body; one of them
// may still wait, and be woken, then.
struct WaitsWhenDestroyed {
  HANDLE event = nullptr;
  std::atomic<DWORD>* tid = nullptr;
  std::atomic<DWORD>* result = nullptr;
  ~WaitsWhenDestroyed() {
    if (!event) return;
    *tid = GetCurrentThreadId();
    *result = WaitForSingleObject(event, 20000);
  }
};

TEST(ThreadEnd, AWaitInTheDestructorOfAThreadLocalObjectIsWoken) {
  struct Shared {
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE early = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    std::atomic<DWORD> tid{0};
    std::atomic<DWORD> result{WAIT_FAILED};
  } shared;
  HANDLE thread = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
        auto* s = static_cast<Shared*>(p);
        thread_local WaitsWhenDestroyed waits;  // made before the thread's first wait
        waits.tid = &s->tid;
        waits.result = &s->result;
        waits.event = s->event;
        WaitForSingleObject(s->early, INFINITE);
        HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        WaitForSingleObject(never, 1);  // a wait that sleeps
        CloseHandle(never);
        return 0;
      }, &shared, 0, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return shared.tid != 0 && ThreadState(shared.tid) == 'S'; }));
  SetEvent(shared.event);
  ASSERT_TRUE(WaitUntil([&] { return shared.result != WAIT_FAILED; }));
  EXPECT_EQ(shared.result.load(), WAIT_OBJECT_0);
  WaitForSingleObject(thread, INFINITE);
  for (HANDLE h : {thread, shared.event, shared.early}) CloseHandle(h);
}

class ProcessEnd : public DeviceTest {
 protected:
  void SetUp() override { InstallKernelChild(device_); }
};

// The process handle, another handle opened on the same child and its main thread's handle are
// three objects over one end.
TEST_F(ProcessEnd, WakesWaitersOfEveryHandleOnTheChild) {
  for (bool terminate : {false, true}) {
    SCOPED_TRACE(terminate ? "terminated" : "exited");
    PROCESS_INFORMATION pi = StartChild(terminate ? u"sleep 60000" : u"sleep 400");
    ASSERT_TRUE(pi.hProcess);
    HANDLE opened = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pi.dwProcessId);
    ASSERT_TRUE(opened);
    WaitingThread onProcess({pi.hProcess}, 20000);
    WaitingThread onOpened({opened}, 20000);
    WaitingThread onThread({pi.hThread}, 20000);
    ASSERT_TRUE(onProcess.Asleep());
    ASSERT_TRUE(onOpened.Asleep());
    ASSERT_TRUE(onThread.Asleep());
    if (terminate) {
      ASSERT_TRUE(TerminateProcess(pi.hProcess, 3));
    }
    EXPECT_EQ(onProcess.Result(), WAIT_OBJECT_0);
    EXPECT_EQ(onOpened.Result(), WAIT_OBJECT_0);
    EXPECT_EQ(onThread.Result(), WAIT_OBJECT_0);
    CloseHandle(opened);
    CloseProcessInformation(pi);
  }
}

}  // namespace
