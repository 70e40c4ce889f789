// Nimbra.exe: the weather program. One instance runs; a later start hands its command line to
// the running one and ends with 2. "Configure" runs the installer's set-up task and ends.
#include "program/launch_command.h"
#include "program/nimbra_module.h"

#include "config/app_path.h"
#include "handset/screen_helpers.h"
#include "config/program_folder.h"
#include "time/trace.h"

#include <win/end_signals.h>
#include <win/kernel.h>

namespace {

int NimbraMain(LPCWSTR commandLine) {
  g_programStartTick = g_previousTraceTick = GetTickCount();
  InitScreenDpi();
  TraceTick(u"WinMain 1");
  // An installation that recorded no program folder runs from the executable's own folder.
  if (GetAppPath().IsEmpty()) GetAppPath(GetProgramFolder());

  LAUNCH_REQUEST request = ParseLaunchCommandLine(commandLine);
  const HANDLE lock = CreateMutexW(nullptr, FALSE, NIMBRA_LOCK_NAME);
  if (!lock) {
    // Without the lock this start cannot tell whether the program runs already: it never runs
    // beside another. The platform said why the lock could not be opened.
    OutputDebugStringW(u"Nimbra: the single-instance lock NimbraLock cannot be opened; not starting\n");
    return 1;
  }
  if (WaitForSingleObject(lock, 0) == WAIT_TIMEOUT) {
    ForwardToRunningInstance(commandLine);
    CloseHandle(lock);
    return 2;
  }
  TraceTick(u"WinMain 2");
  if (request.mode == LAUNCH_CONFIGURE) {
    RunConfigureTask();
    CloseHandle(lock);
    return 0;
  }
  TraceTick(u"WinMain 3");
  HRESULT hr = S_OK;
  {
    CQorMenuModule module(request);
    hr = module.Initialize();
    if (hr == S_OK) module.Run();
    if (hr >= 0) hr = module.Terminate();
  }
  ReleaseMutex(lock);
  if (PROFILER_API* profiler = GetProfiler(); profiler && profiler->Flush) profiler->Flush();
  CloseHandle(lock);
  return hr != S_OK ? 1 : 0;
}

}  // namespace

int main() {
  qor::window::CloseOnEndSignals();
  return NimbraMain(GetCommandLineW());
}
