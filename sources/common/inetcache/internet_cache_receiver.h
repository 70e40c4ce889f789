// What an internet cache tells its receivers, and what it keeps per download.
#pragma once

#include <win/cstring.h>
#include <win/types.h>

class IInternetCacheReceiveCallback {
 public:
  // A download has ended: result 0 when the file is stored under `number`, otherwise the
  // request's status (2 when the answer arrived but could not be stored). For a failed new
  // file the number is 0. `reserved` is always 0. Called on the request queue's worker thread.
  virtual void OnFileReceived(DWORD number, DWORD group, DWORD reserved, DWORD result) = 0;

 protected:
  ~IInternetCacheReceiveCallback() = default;
};

// A requested download: where its answer goes.
struct INT_FILE_INFO {
  DWORD number = 0;  // stored under this number; 0 = a new one
  DWORD group = 0;
  DWORD extra = 0;
  CString url;
};
