#include "waiter_list.h"

#include <array>
#include <vector>

namespace qor::kernel {

std::shared_ptr<Sleeper> Sleeper::ForThisThread() {
  // Kept for the thread's later waits. A wait in the destructor of a thread-local object that
  // is destroyed after this one, at the thread's end, gets a sleeper of its own.
  thread_local bool keptIsGone = false;  // trivially destroyed: readable to the thread's very end
  struct Kept {
    std::shared_ptr<Sleeper> sleeper = std::make_shared<Sleeper>();
    ~Kept() { keptIsGone = true; }
  };
  if (keptIsGone) return std::make_shared<Sleeper>();
  thread_local Kept kept;
  return kept.sleeper;
}

namespace {

// The sleepers one change wakes: most objects have a waiter or two.
class SleepersToWake {
 public:
  void Add(std::shared_ptr<Sleeper> sleeper) {
    if (count_ < few_.size())
      few_[count_++] = std::move(sleeper);
    else
      more_.push_back(std::move(sleeper));
  }
  void WakeThem() {
    for (size_t i = 0; i < count_; ++i) few_[i]->wake.notify_one();
    for (auto& sleeper : more_) sleeper->wake.notify_one();
  }

 private:
  std::array<std::shared_ptr<Sleeper>, 4> few_;
  size_t count_ = 0;
  std::vector<std::shared_ptr<Sleeper>> more_;
};

}  // namespace

void WaiterList::WakeAll() {
  SleepersToWake sleepers;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (WaitEntry* entry = first_; entry; entry = entry->next) {
      if (!entry->sleeper->woken.exchange(true)) sleepers.Add(entry->sleeper->shared_from_this());
    }
  }
  sleepers.WakeThem();
}

void WaitEntry::Join(WaiterList& joined, Sleeper& waiting) {
  list = &joined;
  sleeper = &waiting;
  std::lock_guard<std::mutex> guard(joined.lock_);
  previous = nullptr;
  next = joined.first_;
  if (next) next->previous = this;
  joined.first_ = this;
}

void WaitEntry::Leave() {
  if (!list) return;
  std::lock_guard<std::mutex> guard(list->lock_);
  if (previous)
    previous->next = next;
  else
    list->first_ = next;
  if (next) next->previous = previous;
  list = nullptr;
}

}  // namespace qor::kernel
