/*
 * Critical sections are recursive pthread mutexes: the holding thread may enter again, each Enter
 * needs its own Leave, and Delete must follow the last Leave.
 */
#include <win/kernel.h>

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&lpCriticalSection->lock, &attr);
  pthread_mutexattr_destroy(&attr);
}

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) { pthread_mutex_destroy(&lpCriticalSection->lock); }

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) { pthread_mutex_lock(&lpCriticalSection->lock); }

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) { pthread_mutex_unlock(&lpCriticalSection->lock); }

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  // Any nonzero result, such as another thread holding it, gives FALSE; the holder itself succeeds
  // and adds an entry.
  return pthread_mutex_trylock(&lpCriticalSection->lock) == 0 ? TRUE : FALSE;
}
