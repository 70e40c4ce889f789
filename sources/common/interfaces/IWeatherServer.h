// The client-side proxy of the background weather service: every call is one command to the
// service's command window.
#pragma once

#include <windows.h>

#include "interfaces/IWeatherClient.h"

// {D641E362-2D51-4764-B894-F173908ABE92}
inline constexpr IID IID_IWeatherServer = {
    0xD641E362, 0x2D51, 0x4764, {0xB8, 0x94, 0xF1, 0x73, 0x90, 0x8A, 0xBE, 0x92}};

struct IWeatherServer : public IUnknown {
  virtual HRESULT RegisterClient(LPCWSTR name, LPCWSTR group, INT32* clientId) = 0;        // 3
  virtual HRESULT UnregisterClient(LPCWSTR name) = 0;                                      // 4
  // The client passed here receives OnWeatherData and OnNotice calls on the proxy's window thread.
  virtual HRESULT Attach(IWeatherClient* client, LPCWSTR name, INT32* clientId) = 0;       // 5
  virtual HRESULT Detach() = 0;                                                            // 6
  virtual HRESULT RemoveAllRequests() = 0;                                                 // 7
  virtual HRESULT AddDefaultSourceRequest(UINT32 number, INT32* requestId) = 0;            // 8
  virtual HRESULT AddRequest(INT32 sourceId, LPCWSTR cityCode, INT32* requestId) = 0;      // 9
  virtual HRESULT RemoveRequest(INT32 requestId) = 0;                                      // 10
  virtual HRESULT UpdateRequest(INT32 dueOnly, INT32 requestId) = 0;                       // 11
  virtual HRESULT UpdateAll(INT32 dueOnly) = 0;                                            // 12
  // This and every slot above it return an HRESULT; only IsSourceInUse, below, returns a plain
  // flag.
  virtual HRESULT ShowOptions(INT32 page) = 0;                                             // 13
  // 1 when a stored request uses the source, else 0 (not an HRESULT).
  virtual INT32 IsSourceInUse(INT32 sourceId) = 0;                                         // 14
 protected:
  // The destructor is protected, so code holding the interface cannot delete through it. Callers
  // release the proxy instead, and the destructor keeps slot 15.
  virtual ~IWeatherServer() = default;                                                     // 15
};
