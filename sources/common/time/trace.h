// Start-up timing trace and the optional external profiler's hooks.
#pragma once

#include <windows.h>

// Ticks the main program records at start-up; TraceTick measures from them.
extern DWORD g_programStartTick;
extern DWORD g_previousTraceTick;

// Writes "~~~\n~~~ <since start> (+<since previous>) : <text>\n~~~\n" to the debug output while
// the start-up trace is on: the environment variable QOR_STARTUP_TRACE set to 1 or more (unset
// or 0, the default, writes nothing).
void TraceTick(LPCWSTR text);
bool StartupTraceOn();

typedef void (*PROFILER_SCOPE_FN)(const char* scope);
typedef void (*PROFILER_FLUSH_FN)();

struct PROFILER_API {
  HMODULE library = nullptr;
  PROFILER_SCOPE_FN BeginDuration = nullptr;
  PROFILER_SCOPE_FN EndDuration = nullptr;
  PROFILER_FLUSH_FN Flush = nullptr;
};

// Loads "qorprofiler.dll" and its entries; missing ones stay null.
void LoadProfiler(PROFILER_API* api);
// The process's profiler hooks, loaded once.
PROFILER_API* GetProfiler();

class CProfilerScope {
 public:
  explicit CProfilerScope(const char* scope);
  ~CProfilerScope();
  CProfilerScope(const CProfilerScope&) = delete;
  CProfilerScope& operator=(const CProfilerScope&) = delete;

 private:
  const char* m_scope;
};
