// The client-side proxy of the service: each IWeatherServer call is one WM_COPYDATA command to
// the service's command window, sent from a hidden window of the proxy's own (made on the first
// command). The service's data and notices come back to that window and reach the attached
// IWeatherClient on the window's thread.
#pragma once

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "interfaces/IWeatherClient.h"
#include "interfaces/IWeatherServer.h"
#include "window/hidden_window.h"

#include <memory>
#include <mutex>

class CByteStorage;

class CWeatherServer final : public CComRefCount<CComQueryInterface<IWeatherServer, IID_IWeatherServer>> {
 public:
  CWeatherServer() = default;
  ~CWeatherServer() override;

  HRESULT RegisterClient(LPCWSTR name, LPCWSTR group, INT32* clientId) override;
  HRESULT UnregisterClient(LPCWSTR name) override;
  HRESULT Attach(IWeatherClient* client, LPCWSTR name, INT32* clientId) override;
  HRESULT Detach() override;
  HRESULT RemoveAllRequests() override;
  HRESULT AddDefaultSourceRequest(UINT32 number, INT32* requestId) override;
  HRESULT AddRequest(INT32 sourceId, LPCWSTR cityCode, INT32* requestId) override;
  HRESULT RemoveRequest(INT32 requestId) override;
  HRESULT UpdateRequest(INT32 dueOnly, INT32 requestId) override;
  HRESULT UpdateAll(INT32 dueOnly) override;
  HRESULT ShowOptions(INT32 page) override;
  INT32 IsSourceInUse(INT32 sourceId) override;

  // The service's command window, found anew for every send; null when no service runs.
  static HWND FindServiceWindow();

 private:
  LRESULT SendCommand(ULONG_PTR command, const void* bytes, DWORD size);
  LRESULT SendCommand(ULONG_PTR command, const CByteStorage& payload);
  static LRESULT OnServiceData(HWND sender, const COPYDATASTRUCT* data, void* context);
  bool HasCallback();

  std::mutex m_callbackLock;
  IWeatherClient* m_callback = nullptr;
  std::mutex m_windowLock;
  std::unique_ptr<CHiddenWindow> m_window;
};
