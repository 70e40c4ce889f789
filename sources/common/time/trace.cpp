/*
 * Prints start-up timing lines to the debugger output and forwards scope begins and ends to an
 * optional profiler library; the switch and the library are each looked up once per process.
 */
#include "time/trace.h"

#include <cstdlib>

DWORD g_programStartTick = 0;
DWORD g_previousTraceTick = 0;

bool StartupTraceOn() {
  // The environment is read once, so later changes to the variable have no effect.
  static const bool on = [] {
    const char* level = std::getenv("QOR_STARTUP_TRACE");
    return level && std::atoi(level) >= 1;
  }();
  return on;
}

void TraceTick(LPCWSTR text) {
  if (!StartupTraceOn()) return;
  DWORD now = GetTickCount();
  WCHAR line[1024];
  // The unsigned subtractions stay correct across a wrap of the tick count.
  swprintf(line, 1024, u"~~~\n~~~ %d (+%d) : %s\n~~~\n", static_cast<int>(now - g_programStartTick),
           static_cast<int>(now - g_previousTraceTick), text ? text : u"");
  OutputDebugStringW(line);
  g_previousTraceTick = now;
}

void LoadProfiler(PROFILER_API* api) {
  if (!api) return;
  *api = PROFILER_API{};
  api->library = LoadLibraryW(u"qorprofiler.dll");
  if (!api->library) return;
  api->BeginDuration = reinterpret_cast<PROFILER_SCOPE_FN>(GetProcAddress(api->library, "BeginDuration"));
  api->EndDuration = reinterpret_cast<PROFILER_SCOPE_FN>(GetProcAddress(api->library, "EndDuration"));
  api->Flush = reinterpret_cast<PROFILER_FLUSH_FN>(GetProcAddress(api->library, "Flush"));
}

PROFILER_API* GetProfiler() {
  // A function-local static is initialised once even with concurrent first callers, so the library
  // is loaded at most once.
  static PROFILER_API api = [] {
    PROFILER_API loaded;
    LoadProfiler(&loaded);
    return loaded;
  }();
  return &api;
}

CProfilerScope::CProfilerScope(const char* scope) : m_scope(scope) {
  // Each hook is checked on its own, so a library lacking one still gets the other; the scope text
  // is kept by pointer and must outlive this object.
  if (PROFILER_API* p = GetProfiler(); p->BeginDuration) p->BeginDuration(m_scope);
}

CProfilerScope::~CProfilerScope() {
  if (PROFILER_API* p = GetProfiler(); p->EndDuration) p->EndDuration(m_scope);
}
