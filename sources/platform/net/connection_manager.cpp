// The simulated Connection Manager. Each connection is an event handle of the kernel (so callers
// wait on it like on the device's) plus its requested cost limit; its status follows the script.
#include <win/connmgr.h>
#include <win/device.h>
#include <win/kernel.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

// Holds what each handle asked for: whether CONNMGR_PARAM_MAXCOST was set, and the cost limit
// given. The limit counts only when that flag is set.
struct Connection {
  bool askedMaxCost = false;
  ULONG maxCost = 0;
};

// Shared by every call under one lock: the scripted behaviour, the open connections keyed by their
// event handles, and the counters that GetConnectionCounts returns.
struct State {
  std::mutex lock;
  qor::net::ConnectionScript script;
  std::u16string proxy;  // the script's proxy text, owned here
  std::map<HANDLE, Connection> connections;
  qor::net::ConnectionCounts counts;
};

State& GetState() {
  static State* state = [] {
    auto* s = new State();  // lives to process exit: connections may be released from exit handlers
    // Each change of the device root puts the script back to its default.
    qor::device::OnRootChanged([] { qor::net::ResetConnectionScript(); });
    return s;
  }();
  return *state;
}

// Reports the scripted status, except that a connection whose cost limit is below the script's
// cost reports no path. With script cost 5, limit 3 gives CONNMGR_STATUS_NOPATHTODESTINATION,
// while limit 5 gives the scripted status.
DWORD StatusOf(const State& state, const Connection& connection) {
  if (connection.askedMaxCost && state.script.cost > connection.maxCost) return CONNMGR_STATUS_NOPATHTODESTINATION;
  return state.script.status;
}

}  // namespace

HRESULT ConnMgrEstablishConnection(CONNMGR_CONNECTIONINFO* pConnInfo, HANDLE* phConnection) {
  if (!pConnInfo || !phConnection || pConnInfo->cbSize < sizeof(CONNMGR_CONNECTIONINFO)) return E_INVALIDARG;
  *phConnection = nullptr;
  State& state = GetState();
  std::lock_guard<std::mutex> guard(state.lock);
  // A scripted failure returns before any handle is made or counted.
  if (state.script.establishFails) return E_FAIL;
  HANDLE handle = CreateEventW(nullptr, TRUE, TRUE, nullptr);  // a status is there at once
  if (!handle) return E_OUTOFMEMORY;
  Connection connection;
  connection.askedMaxCost = (pConnInfo->dwParams & CONNMGR_PARAM_MAXCOST) != 0;
  connection.maxCost = pConnInfo->ulMaxCost;
  state.connections[handle] = connection;
  state.counts.established++;
  state.counts.open++;
  // Only the last request's priority and cost flag are kept.
  state.counts.lastPriority = pConnInfo->dwPriority;
  state.counts.lastAskedMaxCost = connection.askedMaxCost;
  *phConnection = handle;
  return S_OK;
}

// Never waits: the status is read once straight away, and the timeout argument is unused. When the
// result is E_FAIL because the status is not connected, the connection stays open in *phConnection
// and still has to be released.
HRESULT ConnMgrEstablishConnectionSync(CONNMGR_CONNECTIONINFO* pConnInfo, HANDLE* phConnection, DWORD,
                                       DWORD* pdwStatus) {
  HRESULT hr = ConnMgrEstablishConnection(pConnInfo, phConnection);
  if (FAILED(hr)) return hr;
  DWORD status = CONNMGR_STATUS_UNKNOWN;
  ConnMgrConnectionStatus(*phConnection, &status);
  if (pdwStatus) *pdwStatus = status;
  return status == CONNMGR_STATUS_CONNECTED ? S_OK : E_FAIL;
}

HRESULT ConnMgrConnectionStatus(HANDLE hConnection, DWORD* pdwStatus) {
  if (!pdwStatus) return E_INVALIDARG;
  State& state = GetState();
  std::lock_guard<std::mutex> guard(state.lock);
  auto found = state.connections.find(hConnection);
  // Handles that ConnMgrEstablishConnection did not make, or that were already released, are
  // rejected.
  if (found == state.connections.end()) return E_INVALIDARG;
  *pdwStatus = StatusOf(state, found->second);
  // Reported: the handle is signalled again when the status changes.
  ResetEvent(hConnection);
  return S_OK;
}

HRESULT ConnMgrReleaseConnection(HANDLE hConnection, LONG) {
  State& state = GetState();
  std::lock_guard<std::mutex> guard(state.lock);
  auto found = state.connections.find(hConnection);
  if (found == state.connections.end()) return E_INVALIDARG;
  // The handle leaves the map before it is closed, under the lock, so no status call can find a
  // closed handle.
  state.connections.erase(found);
  CloseHandle(hConnection);
  state.counts.released++;
  state.counts.open--;
  return S_OK;
}

HRESULT ConnMgrProviderMessage(HANDLE hConnection, const GUID* pguidProvider, DWORD*, DWORD, DWORD, PBYTE pParams,
                               ULONG cbParamSize) {
  if (!pguidProvider) return E_INVALIDARG;
  // Only the proxy extension is answered. Other providers get E_NOTIMPL before the handle is even
  // looked at.
  if (std::memcmp(pguidProvider, &IID_ConnPrv_IProxyExtension, sizeof(GUID)) != 0) return E_NOTIMPL;
  State& state = GetState();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.connections.find(hConnection) == state.connections.end()) return E_INVALIDARG;
  if (state.proxy.empty()) return E_NOINTERFACE;
  if (!pParams || cbParamSize < sizeof(PROXY_CONFIG)) return E_INVALIDARG;
  PROXY_CONFIG config{};
  config.dwType = CONNMGR_PROXY_TYPE_HTTP;
  config.dwEnable = TRUE;
  // At most MAX_PATH - 1 characters are copied into the zero-filled config, so a 300-character
  // proxy gives its first 259.
  size_t length = std::min<size_t>(state.proxy.size(), MAX_PATH - 1);
  std::memcpy(config.szProxyServer, state.proxy.data(), length * sizeof(WCHAR));
  std::memcpy(pParams, &config, sizeof(config));
  return S_OK;
}

namespace qor::net {

void ScriptConnections(const ConnectionScript& script) {
  State& state = GetState();
  std::lock_guard<std::mutex> guard(state.lock);
  state.script = script;
  // The proxy text is copied into state.proxy and the stored script's pointer is cleared, so
  // nothing keeps pointing at the caller's string.
  state.proxy = script.proxyServer ? std::u16string(script.proxyServer) : std::u16string();
  state.script.proxyServer = nullptr;
  // Open connections report their new status: their handles stay signalled.
  for (auto& entry : state.connections) SetEvent(entry.first);
}

// Goes back to a default-constructed script, which has no proxy.
void ResetConnectionScript() { ScriptConnections(ConnectionScript{}); }

ConnectionCounts GetConnectionCounts() {
  State& state = GetState();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.counts;
}

}  // namespace qor::net
