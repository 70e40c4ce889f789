// The objects behind HINTERNET handles: a session (InternetOpen), a connection to one server
// (InternetConnect) and a request (HttpOpenRequest). They live in the kernel's handle table, so
// their handles are unique 32-bit values and a closed handle never reaches a newer object.
#pragma once

#include "http_transfer.h"

#include <win/handle_table.h>
#include <win/types.h>

#include <memory>
#include <mutex>
#include <string>

namespace qor::net {

struct InternetObject : qor::kernel::KernelObject {
  std::shared_ptr<InternetObject> parent;
  DWORD receiveTimeoutMs = 0;  // 0: the parent's, or the process's
  DWORD securityFlags = 0;

  DWORD EffectiveReceiveTimeout() const;
};

struct SessionObject : InternetObject {
  std::string agent;
  DWORD accessType = 0;
  std::string proxy;
};

struct ConnectObject : InternetObject {
  std::string host;
  WORD port = 0;
  bool secure = false;
  const SessionObject& Session() const { return static_cast<const SessionObject&>(*parent); }
};

struct RequestObject : InternetObject {
  std::string method;
  std::string path;
  bool secure = false;
  const ConnectObject& Connection() const { return static_cast<const ConnectObject&>(*parent); }

  // Set by HttpSendRequest; the transfer outlives the handle while a read still uses it.
  std::mutex lock;
  std::shared_ptr<HttpTransfer> transfer;
  std::shared_ptr<HttpTransfer> Transfer() {
    std::lock_guard<std::mutex> guard(lock);
    return transfer;
  }
};

// The process's receive time-out (InternetSetOption on no handle); 0 when never set.
DWORD ProcessReceiveTimeout();
void SetProcessReceiveTimeout(DWORD ms);

}  // namespace qor::net
