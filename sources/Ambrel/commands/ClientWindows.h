// Which client window speaks for which client: filled by Attach, emptied by Detach. The
// command thread changes it while the worker and internal threads look windows up, so every
// operation takes the lock.
#pragma once

#include <win/types.h>

#include "maps/scalar_map.h"

#include <mutex>
#include <vector>

class CClientWindows {
 public:
  CClientWindows();
  CClientWindows(const CClientWindows&) = delete;
  CClientWindows& operator=(const CClientWindows&) = delete;

  // The client the window attached as; 0 when it is not attached.
  UINT32 ClientOf(HWND window);
  // The window the client attached last; null when none.
  HWND WindowOf(UINT32 clientId);
  void Attach(UINT32 clientId, HWND window);
  // Forgets the window and its client; true when the window was attached.
  bool Detach(HWND window);
  // Every attached client's window.
  std::vector<HWND> AllWindows();
  void Clear();

 private:
  std::mutex m_lock;
  CScalarMap<UINT32, HWND> m_clientWindows;
  CScalarMap<HWND, UINT32> m_windowClients;
};
