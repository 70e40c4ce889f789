// Runs the device services: loads each service library, calls its "<Prefix>_Init" with the
// registered context and, when the service stops, its "<Prefix>_Deinit" with what Init gave.
// Its window lets other programs start a registered service and stop a running one.
#pragma once

#include <win/modules.h>
#include <win/types.h>

#include "window/hidden_window.h"

#include <mutex>
#include <string>
#include <vector>

class CServiceHost {
 public:
  CServiceHost() = default;
  ~CServiceHost();
  CServiceHost(const CServiceHost&) = delete;
  CServiceHost& operator=(const CServiceHost&) = delete;

  // The host's window; false when another host already runs on the device or the window can't
  // be made.
  bool Open();
  // Every registered service, in order.
  void StartRegistered();
  // The handle of the running service with that prefix, started first when it is registered
  // and not running; 0 when it can't run.
  DWORD Activate(const std::u16string& prefix);
  // The handle of the running service named like "QSW0:"; 0 when none runs.
  DWORD HandleOf(const std::u16string& deviceName);
  // Stops that service and unloads its library.
  bool Deregister(DWORD handle);
  // Stops every service, the last started first.
  void StopAll();

  std::vector<std::u16string> RunningPrefixes();

  // The window's WM_COPYDATA requests from other programs (context: the host); any bytes from
  // any process get an answer, 0 when they ask for nothing the host can do.
  static LRESULT OnCopyData(HWND sender, const COPYDATASTRUCT* data, void* context);

 private:
  typedef DWORD_PTR (*InitFn)(DWORD_PTR context);
  typedef BOOL (*DeinitFn)(DWORD_PTR deviceContext);

  struct RUNNING_SERVICE {
    DWORD handle;
    std::u16string prefix;
    HMODULE module;
    DeinitFn deinit;
    DWORD_PTR deviceContext;
  };

  DWORD StartLocked(const std::u16string& prefix, const std::u16string& dll, DWORD context);
  static void Stop(const RUNNING_SERVICE& service);

  std::mutex m_lock;
  std::vector<RUNNING_SERVICE> m_running;
  DWORD m_nextHandle = 1;
  CHiddenWindow m_window;
};
