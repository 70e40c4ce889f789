// A critical section held for a scope, and a list of subscribers that is changed on one thread
// and read on another: the caller gets a copy to call outside the lock, so a subscriber may
// subscribe or unsubscribe from within its call.
#pragma once

#include <win/kernel.h>

#include <algorithm>
#include <vector>

class CSectionLock {
 public:
  explicit CSectionLock(CRITICAL_SECTION& lock) : m_lock(lock) { EnterCriticalSection(&m_lock); }
  ~CSectionLock() { LeaveCriticalSection(&m_lock); }
  CSectionLock(const CSectionLock&) = delete;
  CSectionLock& operator=(const CSectionLock&) = delete;

 private:
  CRITICAL_SECTION& m_lock;
};

template <class T>
class CSubscribers {
 public:
  CSubscribers() { InitializeCriticalSection(&m_lock); }
  ~CSubscribers() { DeleteCriticalSection(&m_lock); }
  CSubscribers(const CSubscribers&) = delete;
  CSubscribers& operator=(const CSubscribers&) = delete;

  // Null is ignored; with `once`, a subscriber already there is not added again.
  void Add(T* subscriber, bool once = true) {
    if (!subscriber) return;
    CSectionLock lock(m_lock);
    if (!once || std::find(m_list.begin(), m_list.end(), subscriber) == m_list.end()) m_list.push_back(subscriber);
  }
  // Removes every occurrence.
  void Remove(T* subscriber) {
    CSectionLock lock(m_lock);
    m_list.erase(std::remove(m_list.begin(), m_list.end(), subscriber), m_list.end());
  }
  std::vector<T*> Snapshot() const {
    CSectionLock lock(m_lock);
    return m_list;
  }

 private:
  mutable CRITICAL_SECTION m_lock;
  std::vector<T*> m_list;
};
