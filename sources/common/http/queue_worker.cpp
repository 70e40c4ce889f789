// A worker: takes the first request whose host and requester no other worker serves, gets a
// connection for it (reusing a recent one, or asking the Connection Manager, or the user when
// only a costly connection is there), sends it and reports its start and end to the requester.
#include "http/queue_reader.h"

#include "http/connection_answer.h"
#include "http/phone_status.h"

#include <win/connmgr.h>
#include <win/message_box.h>

namespace {

constexpr DWORD kReuseMs = 20000;
constexpr DWORD kConnectLimitMs = 45000;
constexpr DWORD kConnectSliceMs = 5000;

bool IsConnectionFailure(DWORD status) {
  switch (status) {
    case CONNMGR_STATUS_UNKNOWN:
    case CONNMGR_STATUS_CONNECTIONFAILED:
    case CONNMGR_STATUS_CONNECTIONCANCELED:
    case CONNMGR_STATUS_CONNECTIONDISABLED:
    case CONNMGR_STATUS_PHONEOFF:
    case CONNMGR_STATUS_NORESOURCES:
    case CONNMGR_STATUS_CONNECTIONLINKFAILED:
    case CONNMGR_STATUS_AUTHENTICATIONFAILED:
      return true;
    default:
      return false;
  }
}

}  // namespace

HTTP_REQUEST* CHttpClient::CRequestsQueue::TakeNext(Lane& lane) {
  std::vector<DWORD> dropped;
  HTTP_REQUEST* taken = nullptr;
  bool more = false;
  EnterCriticalSection(&m_callbacksLock);
  EnterCriticalSection(&m_queueLock);
  for (HTTP_REQUEST* r = m_head.get(); r; r = r->next.get()) {
    if (ServedLocked(r->id)) continue;
    if (r->state == HTTP_REQUEST_CANCELLED) {
      dropped.push_back(r->id);
      continue;
    }
    if (r->state != HTTP_REQUEST_PENDING) continue;
    // A requester keeps one answer under way (its start, chunks and end are not told apart by
    // more than the id), so its requests go one at a time as well.
    const std::u16string host = HttpRequestHost(r->url);
    bool busy = false;
    for (const auto& other : m_lanes)
      if (other->request && (other->host == host || other->request->callback == r->callback)) busy = true;
    if (busy) continue;
    if (taken) {
      more = true;  // another worker may serve this one beside
      break;
    }
    taken = r;
    lane.request = r;
    lane.host = host;
  }
  LeaveCriticalSection(&m_queueLock);
  for (DWORD id : dropped) Unlink(id);
  LeaveCriticalSection(&m_callbacksLock);
  // One signal wakes one idle worker: pass it on while work is left for others.
  if (more) SignalWork();
  return taken;
}

void CHttpClient::CRequestsQueue::WorkerLoop(Lane& lane) {
  while (!m_stop) {
    HTTP_REQUEST* request = TakeNext(lane);
    if (!request) {
      // Asleep until a request comes, a worker finishes or the queue ends: a request added or
      // freed after the look above has signalled work, which stays signalled until a wait takes it.
      WaitForWork();
      continue;
    }
    DWORD id = request->id;
    Serve(lane, request);
    CloseFinishedHandles(lane);
    // Cleared before the request goes, under the callbacks lock that every take holds: no other
    // worker looks at a served request that is gone. Requests that waited for this host are
    // taken by this worker's next look, which wakes another worker if there is more.
    EnterCriticalSection(&m_callbacksLock);
    EnterCriticalSection(&m_queueLock);
    lane.request = nullptr;
    lane.host.clear();
    LeaveCriticalSection(&m_queueLock);
    Unlink(id);
    LeaveCriticalSection(&m_callbacksLock);
  }
}

bool CHttpClient::CRequestsQueue::ObtainConnection(DWORD flags, DWORD phone, bool interactive, bool anyCost,
                                                   ACCESS* access) {
  BOOL connected = HoldReusableConnection(anyCost);
  if (!connected) {
    ReleaseHeldConnection();
    connected = Connect(flags | ((phone & PHONE_STATUS_ROAMING) ? HTTP_REQUEST_FREE_CONNECTION : 0));
  }
  if (m_stop) return false;
  if (!connected && !anyCost && interactive && AskToConnectAnyway())
    connected = Connect(flags & ~HTTP_REQUEST_FREE_CONNECTION);
  access->type = m_accessType;
  access->proxy = m_proxyServer;
  return connected != FALSE;
}

DWORD CHttpClient::CRequestsQueue::Serve(Lane& lane, HTTP_REQUEST* request) {
  const DWORD flags = request->flags;
  const bool interactive = (flags & HTTP_REQUEST_INTERACTIVE) != 0;

  ACCESS access;
  bool connected = false;
  {
    // One worker at a time obtains the shared connection; the others wait for it and reuse it.
    // The phone's state is read once, when this worker's turn has come.
    std::lock_guard<std::mutex> guard(m_connectionLock);
    const DWORD phone = qor::http::ReadPhoneStatus();
    const bool anyCost = !(phone & PHONE_STATUS_ROAMING) && !(flags & HTTP_REQUEST_FREE_CONNECTION);
    connected = ObtainConnection(flags, phone, interactive, anyCost, &access);
  }
  if (m_stop) return HTTP_STATUS_CANCELLED;

  DWORD status = connected ? HTTP_STATUS_DONE : (IsCancelled(request) ? HTTP_STATUS_CANCELLED : HTTP_STATUS_NO_CONNECTION);
  EnterCriticalSection(&m_callbacksLock);
  if (!Notify(request, status, HTTP_EVENT_START, 0, 0, nullptr, 0) && status == HTTP_STATUS_DONE)
    status = HTTP_STATUS_REFUSED;
  LeaveCriticalSection(&m_callbacksLock);
  if (m_stop) return status;

  if (status == HTTP_STATUS_DONE && connected) status = SendRequest(lane, request, access);
  if (m_stop) return status;
  if (status == HTTP_STATUS_DONE && IsCancelled(request)) status = HTTP_STATUS_CANCELLED;

  EnterCriticalSection(&m_callbacksLock);
  // No longer pending: a requester that asks for the same URL again once it has its answer
  // (even from this very callback) must get a new request, not the id of this finished one.
  EnterCriticalSection(&m_queueLock);
  if (request->state == HTTP_REQUEST_PENDING) request->state = HTTP_REQUEST_FINISHED;
  LeaveCriticalSection(&m_queueLock);
  Notify(request, status, HTTP_EVENT_FINISHED, 0, 0, nullptr, 0);
  LeaveCriticalSection(&m_callbacksLock);
  return status;
}

BOOL CHttpClient::CRequestsQueue::Notify(HTTP_REQUEST* request, DWORD result, DWORD event, DWORD value1,
                                         DWORD value2, const void* data, DWORD size) {
  // The caller holds the callbacks lock, under which cancelling drops the callback.
  if (!request->callback) return TRUE;
  return request->callback->OnHttpEvent(result, request->id, event, value1, value2, data, size);
}

bool CHttpClient::CRequestsQueue::IsCancelled(HTTP_REQUEST* request) {
  EnterCriticalSection(&m_callbacksLock);
  bool cancelled = request->state == HTTP_REQUEST_CANCELLED;
  LeaveCriticalSection(&m_callbacksLock);
  return cancelled;
}

BOOL CHttpClient::CRequestsQueue::HoldReusableConnection(bool anyCost) {
  if (!m_connection || !m_lastUse) return FALSE;
  if (GetTickCount() - m_lastUse > kReuseMs) return FALSE;
  if (m_connectionKind != 1 && !anyCost) return FALSE;
  DWORD status = 0;
  return SUCCEEDED(ConnMgrConnectionStatus(m_connection, &status)) && status == CONNMGR_STATUS_CONNECTED;
}

void CHttpClient::CRequestsQueue::ReleaseHeldConnection() {
  if (m_connection) ConnMgrReleaseConnection(m_connection, 1);
  m_connection = nullptr;
  m_lastUse = 0;
}

bool CHttpClient::CRequestsQueue::AskToConnectAnyway() {
  DWORD answer = 0;
  if (GetRememberedConnectionAnswer(&answer)) return answer == 1;
  if (m_promptText.IsEmpty() || m_promptCaption.IsEmpty()) return false;
  // No window of this process is in front (the queue runs in windowless programs), so the box
  // has no owner.
  int choice = MessageBoxW(nullptr, m_promptText, m_promptCaption, MB_YESNO | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
  RememberConnectionAnswer(choice == IDYES ? 1 : 0);
  return choice == IDYES;
}

BOOL CHttpClient::CRequestsQueue::Connect(DWORD flags) {
  m_accessType = INTERNET_OPEN_TYPE_PRECONFIG;
  m_proxyServer.Empty();
  // Only a wake given while this wait runs may end it.
  ResetEvent(m_wakeEvent);
  const bool interactive = (flags & HTTP_REQUEST_INTERACTIVE) != 0;

  CONNMGR_CONNECTIONINFO info{};
  info.cbSize = sizeof(info);
  info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
  if (flags & HTTP_REQUEST_FREE_CONNECTION) {
    info.dwParams |= CONNMGR_PARAM_MAXCOST;
    info.ulMaxCost = 0;
  }
  info.dwFlags = CONNMGR_FLAG_PROXY_HTTP;
  info.dwPriority = interactive ? CONNMGR_PRIORITY_USERINTERACTIVE : CONNMGR_PRIORITY_LOWBKGND;
  info.guidDestNet = IID_DestNetInternet;
  HANDLE connection = nullptr;
  if (FAILED(ConnMgrEstablishConnection(&info, &connection)) || !connection) return FALSE;

  const DWORD start = GetTickCount();
  bool connected = false;
  for (;;) {
    DWORD elapsed = GetTickCount() - start;
    DWORD slice = elapsed >= kConnectLimitMs ? 0 : std::min(kConnectSliceMs, kConnectLimitMs - elapsed);
    HANDLE waits[3] = {m_stopEvent, m_wakeEvent, connection};
    DWORD waited = WaitForMultipleObjects(3, waits, FALSE, slice);
    if (waited == WAIT_OBJECT_0) break;
    if (waited == WAIT_OBJECT_0 + 1) {
      ResetEvent(m_wakeEvent);
      break;
    }
    if (waited != WAIT_OBJECT_0 + 2 && waited != WAIT_TIMEOUT) break;
    if (GetTickCount() - start >= kConnectLimitMs) break;
    DWORD status = 0;
    if (FAILED(ConnMgrConnectionStatus(connection, &status))) break;
    if (status == CONNMGR_STATUS_CONNECTED) {
      // A connection that drops right after coming up is not taken.
      Sleep(25);
      if (FAILED(ConnMgrConnectionStatus(connection, &status))) break;
      if (status == CONNMGR_STATUS_CONNECTED) {
        connected = true;
        break;
      }
      continue;
    }
    if (IsConnectionFailure(status)) break;
    if (status == CONNMGR_STATUS_NOPATHTODESTINATION) {
      if (interactive) break;
      Sleep(25);
    }
  }
  if (!connected) {
    ConnMgrReleaseConnection(connection, 0);
    return FALSE;
  }

  PROXY_CONFIG proxy{};
  HRESULT hr = ConnMgrProviderMessage(connection, &IID_ConnPrv_IProxyExtension, nullptr, 0, 0,
                                      reinterpret_cast<PBYTE>(&proxy), sizeof(proxy));
  if (hr == S_OK) {
    proxy.szProxyServer[MAX_PATH - 1] = 0;
    m_accessType = INTERNET_OPEN_TYPE_PROXY;
    m_proxyServer = proxy.szProxyServer;
  } else if (hr == E_NOINTERFACE) {
    m_accessType = INTERNET_OPEN_TYPE_DIRECT;
  }
  if (m_connection && m_connection != connection) ConnMgrReleaseConnection(m_connection, 1);
  m_connection = connection;
  m_connectionKind = (flags & HTTP_REQUEST_FREE_CONNECTION) ? 1 : 0;
  return TRUE;
}
