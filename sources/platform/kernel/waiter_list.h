// A thread asleep in a wait, and its place in the waiter lists of the objects it waits on.
//
// Each wait sleeps on a condition of its own (with WaitLock), and an object's change wakes only
// the waits in that object's list. No wake-up is lost: a wait checks its objects and joins their
// lists under WaitLock and sleeps by releasing it, and a change is made under WaitLock before
// its waiters are woken, so a change either comes before the check or finds the wait listed.
#pragma once

#include <win/handle_table.h>

#include <atomic>
#include <condition_variable>
#include <memory>

namespace qor::kernel {

// A thread's means to sleep in its waits (one per thread: a wait never waits inside another).
// Notifiers wake it after they have let go of the list's lock, so that the woken thread does not
// find that lock still held on its way out; they keep it alive until then with a reference.
struct Sleeper : std::enable_shared_from_this<Sleeper> {
  // The calling thread's sleeper; the wait holds it while it lasts.
  static std::shared_ptr<Sleeper> ForThisThread();

  std::condition_variable wake;  // waited on with WaitLock
  // Set by a notifier (under a list's lock) and cleared by the sleeper under WaitLock before it
  // re-checks its objects; while it is set, a wake-up is on its way and another is not needed.
  // A wake-up that arrives late, in a later wait of the thread, finds it clear and is ignored.
  std::atomic<bool> woken{false};
};

struct WaitEntry {
  // Joins `list` for `sleeper`; with WaitLock held (see above).
  void Join(WaiterList& list, Sleeper& sleeper);
  // Leaves the list joined, if any. Once it returns no notifier reaches the sleeper.
  void Leave();

  WaiterList* list = nullptr;
  Sleeper* sleeper = nullptr;
  WaitEntry* previous = nullptr;
  WaitEntry* next = nullptr;
};

}  // namespace qor::kernel
