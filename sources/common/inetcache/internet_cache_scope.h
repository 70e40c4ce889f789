// Holds a critical section for a scope. It can be let go and taken again inside the scope, so a
// condition variable can wait on it.
#pragma once

#include "inetcache/internet_cache.h"

class CInternetCache::CScope {
 public:
  explicit CScope(CRITICAL_SECTION& lock) : m_lock(lock) { EnterCriticalSection(&m_lock); }
  ~CScope() { LeaveCriticalSection(&m_lock); }
  CScope(const CScope&) = delete;
  CScope& operator=(const CScope&) = delete;

  void lock() { EnterCriticalSection(&m_lock); }
  void unlock() { LeaveCriticalSection(&m_lock); }

 private:
  CRITICAL_SECTION& m_lock;
};
