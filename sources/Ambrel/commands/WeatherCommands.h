// The command window's decoder: one WM_COPYDATA from a client window in, one command executed
// against the store, the answer out as the SendMessage result. Commands run one at a time on
// the command window's thread; work for the other threads leaves as posted messages.
#pragma once

#include <win/types.h>
#include <win/window.h>

#include "commands/ClientWindows.h"
#include "store/WeatherStore.h"

#include <atomic>

class CWeatherCommands {
 public:
  CWeatherCommands(CWeatherStore& store, CClientWindows& clientWindows);
  CWeatherCommands(const CWeatherCommands&) = delete;
  CWeatherCommands& operator=(const CWeatherCommands&) = delete;

  // The windows that the update commands (worker) and the data sends (internal) are posted
  // to; null until they exist.
  void SetWorkerWindow(HWND worker) { m_worker = worker; }
  void SetInternalWindow(HWND internal) { m_internal = internal; }

  // Executes the command of `data` sent by `sender`; any malformed payload answers 0 and
  // changes nothing.
  LRESULT OnCommand(HWND sender, const COPYDATASTRUCT* data);

  // The copy-data callback of the command window; context is the CWeatherCommands.
  static LRESULT OnCopyData(HWND sender, const COPYDATASTRUCT* data, void* context);

 private:
  LRESULT PostUpdate(UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT ShowOptions(UINT32 page);

  CWeatherStore& m_store;
  CClientWindows& m_clientWindows;
  std::atomic<HWND> m_worker{nullptr};
  std::atomic<HWND> m_internal{nullptr};
};
