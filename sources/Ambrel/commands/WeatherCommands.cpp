/*
 * Decodes each client command from a WM_COPYDATA payload, runs it against CWeatherStore and
 * CClientWindows, and returns the answer as the message result. The sender's client id is looked
 * up once per command. Removing and adding requests and the whole-client updates refuse a sender
 * that is not attached. Update work is posted to the worker window and fresh data sends go to the
 * internal window, so the command thread itself neither fetches nor sends data.
 */
#include "commands/WeatherCommands.h"

#include "commands/CommandIds.h"
#include "commands/CommandPayload.h"
#include "data/StreamFields.h"

#include <win/kernel.h>
#include <win/text.h>

using qor::ambrel::ReadInt32;

CWeatherCommands::CWeatherCommands(CWeatherStore& store, CClientWindows& clientWindows)
    : m_store(store), m_clientWindows(clientWindows) {}

LRESULT CWeatherCommands::OnCopyData(HWND sender, const COPYDATASTRUCT* data, void* context) {
  // Static trampoline for the window callback; a null context answers 0.
  return context != nullptr ? static_cast<CWeatherCommands*>(context)->OnCommand(sender, data) : 0;
}

LRESULT CWeatherCommands::PostUpdate(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND worker = m_worker.load();
  if (worker == nullptr) return 0;
  // Answers PostMessageW's result, which is nonzero when posted, and 0 while no worker window is
  // set.
  return PostMessageW(worker, message, wParam, lParam);
}

LRESULT CWeatherCommands::ShowOptions(UINT32 page) {
  WCHAR commandLine[16];
  // The ten digits of a UINT32 plus the terminator fit in 16 characters.
  swprintf(commandLine, 16, u"%u", page);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(kServiceOptionsProgram, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                      &process))
    return 0;
  // The handles are closed at once: the program is started, not waited for.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 1;
}

LRESULT CWeatherCommands::OnCommand(HWND sender, const COPYDATASTRUCT* data) {
  if (data == nullptr) return 0;
  CReadOnlyMemoryStream payload(data->lpData, data->cbData);
  // Looked up before the switch. It is 0 when the sender is not attached, and the client-bound
  // commands reject that.
  const UINT32 clientId = m_clientWindows.ClientOf(sender);
  INT32 number = 0;
  CString name;

  switch (data->dwData) {
    case WEATHER_CMD_REGISTER_CLIENT: {
      CString group;
      if (!ReadWideString(&payload, name) || !ReadWideString(&payload, group)) return 0;
      return m_store.RegisterClient(name, group);
    }
    case WEATHER_CMD_UNREGISTER_CLIENT:
      if (!ReadWideString(&payload, name)) return 0;
      m_store.UnregisterClient(name);
      return 1;
    case WEATHER_CMD_ATTACH: {
      if (!ReadWideString(&payload, name)) return 0;
      const UINT32 id = m_store.FindClient(name);
      if (id == 0) return 0;
      m_clientWindows.Attach(id, sender);
      const HWND internal = m_internal.load();
      // The internal thread then sends the client its stored forecasts, so a fresh attach receives
      // data without asking for it.
      if (sender != nullptr && internal != nullptr)
        PostMessageW(internal, WM_WEATHER_SEND_CLIENT, id, reinterpret_cast<LPARAM>(sender));
      return id;
    }
    case WEATHER_CMD_DETACH:
      return m_clientWindows.Detach(sender) ? 1 : 0;
    case WEATHER_CMD_REMOVE_ALL_REQUESTS:
      if (clientId == 0) return 0;
      m_store.RemoveAllRequests(clientId);
      return 1;
    case WEATHER_CMD_ADD_REQUEST: {
      if (clientId == 0) return 0;
      REQUEST_REC request;
      if (!ReadInt32(&payload, &number) || !ReadWideString(&payload, request.cityCode)) return 0;
      request.sourceId = static_cast<UINT32>(number);
      const UINT32 requestId = m_store.AddRequest(clientId, request);
      const HWND internal = m_internal.load();
      // A new request's stored forecast goes to the sender the same way. A request id of 0 from
      // the store is returned as is, and nothing is posted.
      if (requestId != 0 && sender != nullptr && internal != nullptr)
        PostMessageW(internal, WM_WEATHER_SEND_REQUEST, requestId, reinterpret_cast<LPARAM>(sender));
      return requestId;
    }
    case WEATHER_CMD_REMOVE_REQUEST:
      if (clientId == 0 || !ReadInt32(&payload, &number)) return 0;
      m_store.RemoveRequest(clientId, static_cast<UINT32>(number));
      return 1;
    case WEATHER_CMD_UPDATE_REQUEST_DUE:
    case WEATHER_CMD_UPDATE_REQUEST:
      if (!ReadInt32(&payload, &number) || number == 0) return 0;
      // Single-request updates carry only the request id, in lParam with wParam 0, and need no
      // attached sender; -1 arrives as 0xFFFFFFFF.
      return PostUpdate(data->dwData == WEATHER_CMD_UPDATE_REQUEST_DUE ? WM_WEATHER_UPDATE_DUE : WM_WEATHER_UPDATE_ALL,
                        0, static_cast<LPARAM>(static_cast<UINT32>(number)));
    case WEATHER_CMD_UPDATE_ALL_DUE:
    case WEATHER_CMD_UPDATE_ALL:
      if (clientId == 0) return 0;
      // Whole-client updates carry the client id in wParam and 0 in lParam.
      return PostUpdate(data->dwData == WEATHER_CMD_UPDATE_ALL_DUE ? WM_WEATHER_UPDATE_DUE : WM_WEATHER_UPDATE_ALL,
                        clientId, 0);
    case WEATHER_CMD_SHOW_OPTIONS:
      // A missing page counts as page 0; the program is started all the same.
      if (!ReadInt32(&payload, &number)) number = 0;
      return ShowOptions(static_cast<UINT32>(number));
    case WEATHER_CMD_IS_SOURCE_IN_USE:
      if (!ReadInt32(&payload, &number)) return 0;
      return m_store.IsSourceInUse(static_cast<UINT32>(number)) ? 1 : 0;
    default:
      return 0;
  }
}
