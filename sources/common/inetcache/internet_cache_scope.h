// Holds a critical section for a scope.
#pragma once

#include "inetcache/internet_cache.h"

class CInternetCache::CScope {
 public:
  explicit CScope(CRITICAL_SECTION& lock) : m_lock(lock) { EnterCriticalSection(&m_lock); }
  ~CScope() { LeaveCriticalSection(&m_lock); }
  CScope(const CScope&) = delete;
  CScope& operator=(const CScope&) = delete;

 private:
  CRITICAL_SECTION& m_lock;
};
