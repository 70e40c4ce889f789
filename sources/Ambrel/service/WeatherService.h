// The running service: its command window (clients' commands, and the window every reply is
// sent from), its worker window (timers and update runs) and its internal window (stored data
// for clients that just attached or added a request), each with a thread of its own. Work
// passes between them only by posted messages.
#pragma once

#include <win/types.h>

#include "commands/ClientWindows.h"
#include "commands/WeatherCommands.h"
#include "window/hidden_window.h"

#include <atomic>

// Timers of the worker window.
enum : UINT_PTR { WEATHER_TIMER_SCHEDULE = 1002, WEATHER_TIMER_NETWORK = 1003 };
inline constexpr UINT kScheduleTimerMs = 600000;
inline constexpr UINT kNetworkTimerMs = 1000;

class CWeatherService {
 public:
  CWeatherService();
  virtual ~CWeatherService();
  CWeatherService(const CWeatherService&) = delete;
  CWeatherService& operator=(const CWeatherService&) = delete;

  HWND GetCommandWindow() const { return m_commandWindow.GetWindowHandle(); }
  HWND GetWorkerWindow() const { return m_workerWindow.GetWindowHandle(); }
  HWND GetInternalWindow() const { return m_internalWindow.GetWindowHandle(); }

  // The network watch with the state just found: a change from a known state to a connected
  // one starts a run as the Schedule word says. Runs on the worker thread.
  void CheckNetwork(int newState);
  int GetNetworkStateSeen() const { return m_networkState.load(); }

 private:
  static void OnWorkerMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, void* context);
  static void OnInternalMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, void* context);
  void OnScheduleTimer();
  void OnUpdateMessage(UINT message, WPARAM clientId, LPARAM requestId);
  void OnReload();
  void SendClientData(HWND client, UINT32 clientId);

  CHiddenWindow m_commandWindow;
  CHiddenWindow m_workerWindow;
  CHiddenWindow m_internalWindow;
  CClientWindows m_clientWindows;
  CWeatherCommands m_commands;
  std::atomic<int> m_networkState;
};
