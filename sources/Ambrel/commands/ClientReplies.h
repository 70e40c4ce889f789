// What the service sends to client windows, from its command window: a request's stored
// forecast (dwData 0, the saved WeatherData) and notices of update runs (dwData 1, an int32).
// Every send is made under the device-wide send mutex, so a client never receives two of them
// at once, and a window that is gone is skipped.
#pragma once

#include <win/types.h>

#include "commands/ClientWindows.h"
#include "store/WeatherStore.h"
#include "window/hidden_window.h"

#include <atomic>

class CClientReplies {
 public:
  CClientReplies(CWeatherStore& store, CClientWindows& clientWindows);
  CClientReplies(const CClientReplies&) = delete;
  CClientReplies& operator=(const CClientReplies&) = delete;

  // The window the sends come from; nothing is sent while it is not set.
  void SetCommandWindow(CHiddenWindow* window) { m_commandWindow = window; }

  // The stored forecast of the request to the client window. False when nothing was sent (no
  // command window, the window gone, no stored forecast).
  bool SendForecast(HWND client, UINT32 requestId);
  // The stored forecast of every request the client holds.
  void SendClientForecasts(HWND client, UINT32 clientId);
  // The notice to one window, and to every attached client's window.
  bool SendNotice(HWND client, INT32 notice);
  void BroadcastNotice(INT32 notice);

 private:
  bool Send(HWND client, ULONG_PTR kind, const void* bytes, DWORD size);
  // Send to a window already known to be there.
  bool SendToWindow(HWND client, ULONG_PTR kind, const void* bytes, DWORD size);

  CWeatherStore& m_store;
  CClientWindows& m_clientWindows;
  std::atomic<CHiddenWindow*> m_commandWindow{nullptr};
};
