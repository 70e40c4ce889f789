// Kernel services of the device platform: last error, handles, threads, events, mutexes,
// critical sections, interlocked operations, waiting, time and processes.
//
// Behaviour on Linux, where it differs from what a caller might assume:
// - Thread and process ids are the Linux tid and pid, so they mean the same in every process.
// - TerminateThread cannot stop a thread safely here. It marks the thread terminated, makes its
//   handle signalled with the given exit code (waiters and GetExitCodeThread see it at once) and
//   leaves the thread to run on, detached, until it returns by itself; the code it returns then
//   is ignored. The thread keeps its own reference to everything the platform gave it, so
//   nothing it still touches through the platform is freed under it. The thread can see that it
//   was terminated (qor::kernel::IsCurrentThreadTerminated), and areas that keep a thread in a
//   blocking loop register qor::kernel::OnThreadTerminated to end that loop (for example by
//   posting WM_QUIT to the thread), so the thread leaves soon instead of running on.
// - Named mutexes are shared by every process of one device (same QOR_DEVICE_ROOT). Each name
//   is a robust process-shared mutex in a small file under <root>/run/mutex/, so when a holder
//   dies (process killed, or owning thread ended) the next waiter gets it with WAIT_ABANDONED.
//   Names are case-sensitive. Unnamed mutexes and all events live in this process only; an
//   unnamed mutex whose owning thread ends stays owned (nothing in the suite relies on more).
// - WaitForMultipleObjects supports bWaitAll = FALSE only (lowest signalled index wins).
// - Time is one device clock: GetTickCount is CLOCK_MONOTONIC in milliseconds plus an offset
//   kept in <root>/run/clock, so every process of the device sees the same tick count. The
//   same file holds the device's system-time setting (real time, real time shifted by
//   SetSystemTime, or a frozen time set by a test) and its time zone (default UTC, changed by
//   SetTimeZoneInformation). See the test hooks at the end.
// - CreateProcess maps the program's device path with qor::device::HostPath (a bare file name
//   is looked for in \Windows, then in the root) and runs it with argv = { host path } or
//   { host path, command line } when the command line is not empty; GetCommandLine in the
//   child joins argv[1..] with spaces, which gives back exactly the command line passed. The
//   child inherits QOR_DEVICE_ROOT. Exit codes of normal exits are 0..255 (the Linux limit);
//   a child ended by TerminateProcess reports the code given to TerminateProcess, one killed
//   otherwise by a signal 128 + the signal number. An ended child stays a zombie while a
//   handle to it is open (its id is not given to another process meanwhile, and OpenProcess of
//   it still gives its end and exit code), and is reaped when the last one is closed.
//   A process opened with OpenProcess that is not our child reports the code given to our
//   TerminateProcess, else 0 (Linux tells its exit status only to its parent).
// - Thread priorities are the device's numbers: 0 (time critical) to 7 (idle), 3 normal.
#pragma once

#include <win/types.h>

#include <functional>
#include <pthread.h>

// ---- last error and handles ------------------------------------------------------------------
DWORD GetLastError();
void SetLastError(DWORD error);
BOOL CloseHandle(HANDLE handle);

// ---- threads ---------------------------------------------------------------------------------
typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID parameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

#define THREAD_PRIORITY_TIME_CRITICAL 0
#define THREAD_PRIORITY_HIGHEST 1
#define THREAD_PRIORITY_ABOVE_NORMAL 2
#define THREAD_PRIORITY_NORMAL 3
#define THREAD_PRIORITY_BELOW_NORMAL 4
#define THREAD_PRIORITY_LOWEST 5
#define THREAD_PRIORITY_ABOVE_IDLE 6
#define THREAD_PRIORITY_IDLE 7
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

// Starts a thread running start(parameter). dwCreationFlags must be 0. The thread id is stored
// when lpThreadId is given. Returns null and sets the last error on failure.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId);
// STILL_ACTIVE while the thread runs, then its exit code.
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
// Ends the calling thread (its destructors run as the stack unwinds).
[[noreturn]] void ExitThread(DWORD dwExitCode);
// See the note at the top: marks the thread ended with dwExitCode; it is not stopped.
BOOL TerminateThread(HANDLE hThread, DWORD dwExitCode);
// Accepted and recorded; Linux scheduling of the thread is not changed.
BOOL SetThreadPriority(HANDLE hThread, int nPriority);
int GetThreadPriority(HANDLE hThread);

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
// Pseudo handles, valid only in the calling thread/process; closing them does nothing.
HANDLE GetCurrentThread();
HANDLE GetCurrentProcess();

void Sleep(DWORD dwMilliseconds);

// ---- events and mutexes ----------------------------------------------------------------------
// A named event is shared by the threads of this process that open the same name
// (ERROR_ALREADY_EXISTS when it existed).
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                    LPCWSTR lpName);
#define CreateEvent CreateEventW
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);

// A named mutex is shared by every process of the device; the last error is
// ERROR_ALREADY_EXISTS when the name was already open in some process of the device (then
// bInitialOwner is ignored, as for an existing object). Mutexes are recursive for the owner.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
#define CreateMutex CreateMutexW
// Fails with ERROR_NOT_OWNER when the calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE hMutex);

// ---- waiting ---------------------------------------------------------------------------------
// Threads, processes, events and mutexes. WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT, or
// WAIT_FAILED with the last error set.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// bWaitAll must be FALSE. WAIT_OBJECT_0 + i / WAIT_ABANDONED_0 + i for the lowest signalled i.
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);

// ---- critical sections -----------------------------------------------------------------------
// Recursive for the owning thread.
struct CRITICAL_SECTION {
  pthread_mutex_t lock;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
typedef CRITICAL_SECTION* PCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// ---- interlocked operations (sequentially consistent) ----------------------------------------
inline LONG InterlockedIncrement(LONG volatile* addend) { return __atomic_add_fetch(addend, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* addend) { return __atomic_sub_fetch(addend, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
// Returns the value before the addition.
inline LONG InterlockedExchangeAdd(LONG volatile* addend, LONG value) {
  return __atomic_fetch_add(addend, value, __ATOMIC_SEQ_CST);
}
// Stores exchange when *destination == comparand; returns the value *destination had.
inline LONG InterlockedCompareExchange(LONG volatile* destination, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

// ---- time ------------------------------------------------------------------------------------
// Milliseconds of the device clock; wraps after 49.7 days like the device's.
DWORD GetTickCount();

void GetSystemTime(LPSYSTEMTIME lpSystemTime);   // UTC
void GetLocalTime(LPSYSTEMTIME lpSystemTime);    // device time zone, daylight time applied
void GetSystemTimeAsFileTime(LPFILETIME lpFileTime);
// Moves the device clock so that it reads this UTC time now and runs on from there; every
// process of the device sees the change. Fails with ERROR_INVALID_PARAMETER for an impossible date.
BOOL SetSystemTime(const SYSTEMTIME* lpSystemTime);

// Fail (FALSE, ERROR_INVALID_PARAMETER) for impossible dates: month 1..12, day within the month,
// hour < 24, minute and second < 60, milliseconds < 1000, year 1601..30827. wDayOfWeek is
// ignored on input and filled on output.
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
// Convert with the bias in force now (standard or daylight), as the device does.
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
// -1, 0 or 1.
LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);

// TIME_ZONE_ID_UNKNOWN when the zone has no daylight rule, else TIME_ZONE_ID_STANDARD or
// TIME_ZONE_ID_DAYLIGHT for the rule in force now.
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation);
BOOL SetTimeZoneInformation(const TIME_ZONE_INFORMATION* lpTimeZoneInformation);

// ---- processes -------------------------------------------------------------------------------
struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
typedef STARTUPINFOW STARTUPINFO;
typedef STARTUPINFOW* LPSTARTUPINFOW;
typedef LPSTARTUPINFOW LPSTARTUPINFO;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;
typedef PROCESS_INFORMATION* PPROCESS_INFORMATION;

#define SYNCHRONIZE 0x00100000u
#define PROCESS_TERMINATE 0x0001u
#define PROCESS_QUERY_INFORMATION 0x0400u
#define PROCESS_ALL_ACCESS 0x001F0FFFu

// See the note at the top. The process handle is waitable and gives the exit code; the thread
// handle stands for the child's main thread and is signalled when the child ends.
// lpProcessInformation may be null (the handles are then closed at once).
BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                    LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation);
#define CreateProcess CreateProcessW
// A handle to a running process by id (any process of the machine that this user may signal).
HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
[[noreturn]] void ExitProcess(UINT uExitCode);

// The command line this process was started with (no program name; see the note at the top).
LPWSTR GetCommandLineW();
#define GetCommandLine GetCommandLineW

// ---- diagnostics -----------------------------------------------------------------------------
// Writes the text (UTF-8) to standard error.
void OutputDebugStringW(LPCWSTR lpOutputString);
#define OutputDebugString OutputDebugStringW

// ---- thread termination ------------------------------------------------------------------------
namespace qor::kernel {

// True on a thread that TerminateThread has marked ended.
bool IsCurrentThreadTerminated();

// Called after TerminateThread has marked a thread ended, on the calling thread, with the id of
// the terminated thread; hooks run in registration order and are never removed.
void OnThreadTerminated(std::function<void(DWORD threadId)> hook);

}  // namespace qor::kernel

// ---- test hooks: the device clock ------------------------------------------------------------
// All of these act on the device (the file <root>/run/clock), so every process of the device
// agrees at once.
namespace qor::kernel {

// Moves GetTickCount by `deltaMs` (positive or negative) from now on.
void AdvanceTickCount(LONGLONG deltaMs);

// Freezes the device's UTC time at `utc` (it does not move until changed again). Returns false
// for an impossible date.
bool FreezeSystemTime(const SYSTEMTIME& utc);

// Back to the host's real time, no shift.
void UseRealSystemTime();

}  // namespace qor::kernel
