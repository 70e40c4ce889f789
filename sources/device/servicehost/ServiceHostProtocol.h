// How programs reach the running service host: WM_COPYDATA to its window, one request per
// dwData, the answer as the SendMessage result.
#pragma once

#include <win/types.h>

inline constexpr LPCWSTR kServiceHostClass = u"QorDeviceServiceHost";

enum : ULONG_PTR {
  SERVICE_HOST_ACTIVATE = 1,    // UTF-16 prefix -> handle of the running service, 0 when it can't run
  SERVICE_HOST_GET_HANDLE = 2,  // UTF-16 device name ("QSW0:") -> handle, 0 when not running
  SERVICE_HOST_DEREGISTER = 3,  // uint32 handle -> 1 when the service was stopped
};
