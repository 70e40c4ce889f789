#include "waiter_list.h"

namespace qor::kernel {

void WaiterList::WakeAll() {
  // Woken under the list's lock: a sleeper leaves the list under it too, so the sleeper (whose
  // condition lives on its waiting thread's stack) exists while this loop can reach it.
  std::lock_guard<std::mutex> guard(lock_);
  for (WaitEntry* entry = first_; entry; entry = entry->next) {
    if (!entry->sleeper->woken.exchange(true)) entry->sleeper->wake.notify_one();
  }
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
