// The queue's list of requests, adding and cancelling them, its threads' start and end.
#include "http/requests_queue.h"

#include "http/queue_reader.h"
#include "http/request_encoding.h"

#include <new>

CHttpClient::CRequestsQueue::CRequestsQueue(const HTTP_QUEUE_LIMITS& limits)
    : m_limits(limits),
      m_promptText(u"No free connection available. Do you want to connect anyway?"),
      m_promptCaption(u"Connection Manager") {
  InitializeCriticalSection(&m_queueLock);
  InitializeCriticalSection(&m_callbacksLock);
  m_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_wakeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (int i = 0; i < kWorkers; ++i) m_lanes.push_back(std::make_unique<Lane>());
  for (auto& lane : m_lanes) {
    Lane* l = lane.get();
    l->worker = std::thread([this, l] { WorkerLoop(*l); });
    l->watchdogThread = std::thread([this, l] { WatchLoop(*l); });
  }
}

CHttpClient::CRequestsQueue::~CRequestsQueue() {
  m_stop = true;
  for (auto& lane : m_lanes) {
    {
      std::lock_guard<std::mutex> guard(lane->watch.lock);
      lane->watch.stop = true;
    }
    lane->watch.changed.notify_all();
  }
  SetEvent(m_stopEvent);
  {
    std::lock_guard<std::mutex> guard(m_workLock);  // a worker between its look and its sleep sees m_stop
  }
  m_workChanged.notify_all();
  // Transfers waiting for their answers end now instead of at their time limits.
  for (auto& lane : m_lanes) CloseActiveRequest(*lane, nullptr);
  // The threads use this object until they end, so it must not go before them.
  for (auto& lane : m_lanes) {
    lane->worker.join();
    lane->watchdogThread.join();
    // Handles a worker finished with after its watchdog had stopped.
    for (HINTERNET handle : lane->watch.toClose) InternetCloseHandle(handle);
    for (HINTERNET handle : lane->finishedHandles) InternetCloseHandle(handle);
  }
  DeleteCriticalSection(&m_queueLock);
  DeleteCriticalSection(&m_callbacksLock);
  for (HANDLE handle : {m_stopEvent, m_wakeEvent})
    if (handle) CloseHandle(handle);
  ReleaseHeldConnection();
  // Deleted one by one: a long list must not recurse through its owners.
  while (m_head) m_head = std::move(m_head->next);
}

bool CHttpClient::CRequestsQueue::ServedLocked(DWORD id) const {
  for (const auto& lane : m_lanes)
    if (lane->request && lane->request->id == id) return true;
  return false;
}

bool CHttpClient::CRequestsQueue::ServingBackgroundLocked() const {
  for (const auto& lane : m_lanes)
    if (lane->request && !(lane->request->flags & HTTP_REQUEST_INTERACTIVE)) return true;
  return false;
}

std::u16string HttpRequestHost(LPCWSTR url) {
  std::u16string host;
  if (!url) return host;
  const char16_t* at = url;
  // Up to the end of the authority: "scheme://name:port" of any case; user information is part
  // of it as written.
  const char16_t* scheme = wcsstr(url, u"://");
  if (scheme) at = scheme + 3;
  const char16_t* end = at;
  while (*end && *end != u'/' && *end != u'?' && *end != u'#') ++end;
  for (const char16_t* c = url; c < end; ++c) host += (*c >= u'A' && *c <= u'Z') ? static_cast<char16_t>(*c + 32) : *c;
  return host;
}

DWORD CHttpClient::CRequestsQueue::AddRequest(LPCWSTR url, const NAME_VALUE_LIST* headers,
                                              const NAME_VALUE_LIST* formFields, LPCWSTR method, LPCWSTR, LPCWSTR,
                                              DWORD flags, IHttpClientCallback* callback) {
  if (!url || !*url || !method || !*method || !callback) return 0;
  // Only the queue lock, never the callbacks lock: a request is added without waiting for a
  // callback under way, which may take long (the receiver program hands a whole answer to a
  // program that may be slow to take it) and must not hold up the thread adding the next request.
  // Merging needs no more: a request leaves the pending state under the queue lock too.
  DWORD id = 0;
  bool added = false;
  try {
    EnterCriticalSection(&m_queueLock);
    id = PendingIdLocked(url, callback);
    bool servingBackground = ServingBackgroundLocked();
    LeaveCriticalSection(&m_queueLock);
    if (id) return id;
    // An interactive request must not wait behind a background request's connection wait. A
    // background request waits its turn: ending the wait for it would fail the request being
    // served with "no connection" although nothing is wrong with the network.
    if (servingBackground && (flags & HTTP_REQUEST_INTERACTIVE)) WakeConnectionWait();

    auto request = std::make_unique<HTTP_REQUEST>();
    request->url = url;
    request->headers = BuildHeaderBlock(headers);
    request->body = EncodeFormFields(formFields);
    request->method = method;
    request->flags = flags;
    request->callback = callback;

    EnterCriticalSection(&m_queueLock);
    // Another thread may have added the same request while this one was built.
    id = PendingIdLocked(url, callback);
    if (!id) {
      id = request->id = ++m_lastId;
      added = true;
      if (!m_head) {
        m_tail = request.get();
        m_head = std::move(request);
      } else if (flags & HTTP_REQUEST_INTERACTIVE) {
        request->next = std::move(m_head);
        m_head = std::move(request);
      } else {
        m_tail->next = std::move(request);
        m_tail = m_tail->next.get();
      }
    }
    LeaveCriticalSection(&m_queueLock);
  } catch (const std::bad_alloc&) {
    id = 0;
  } catch (const qor::text::StringException&) {
    id = 0;
  }
  if (added) SignalWork();
  return id;
}

DWORD CHttpClient::CRequestsQueue::PendingIdLocked(LPCWSTR url, IHttpClientCallback* callback) const {
  for (const HTTP_REQUEST* r = m_head.get(); r; r = r->next.get())
    if (r->state == HTTP_REQUEST_PENDING && r->callback == callback && wcscmp(r->url, url) == 0) return r->id;
  return 0;
}

void CHttpClient::CRequestsQueue::SignalWork() {
  {
    std::lock_guard<std::mutex> guard(m_workLock);
    m_workSignalled = true;
  }
  m_workChanged.notify_one();
}

void CHttpClient::CRequestsQueue::WaitForWork() {
  std::unique_lock<std::mutex> guard(m_workLock);
  m_workChanged.wait(guard, [this] { return m_workSignalled || m_stop; });
  m_workSignalled = false;
}

void CHttpClient::CRequestsQueue::WakeConnectionWait() {
  // Connect clears the event when it starts waiting, so a wake given while no wait is in
  // progress does not end a later one.
  SetEvent(m_wakeEvent);
}

void CHttpClient::CRequestsQueue::CancelRequests(const DWORD* ids, DWORD count) {
  if (!ids) return;
  EnterCriticalSection(&m_callbacksLock);
  for (DWORD i = 0; i < count; ++i) {
    if (ids[i] == 0) continue;
    EnterCriticalSection(&m_queueLock);
    bool served = ServedLocked(ids[i]);
    LeaveCriticalSection(&m_queueLock);
    if (served) WakeConnectionWait();
    RemoveRequest(ids[i], FALSE);
  }
  LeaveCriticalSection(&m_callbacksLock);
}

void CHttpClient::CRequestsQueue::RemoveCallback(IHttpClientCallback* callback) {
  if (!callback) return;
  EnterCriticalSection(&m_callbacksLock);
  EnterCriticalSection(&m_queueLock);
  for (HTTP_REQUEST* r = m_head.get(); r; r = r->next.get()) {
    if (r->state == HTTP_REQUEST_PENDING && r->callback == callback) {
      if (ServedLocked(r->id)) WakeConnectionWait();
      r->state = HTTP_REQUEST_CANCELLED;
      r->callback = nullptr;
    }
  }
  LeaveCriticalSection(&m_queueLock);
  LeaveCriticalSection(&m_callbacksLock);
}

void CHttpClient::CRequestsQueue::RemoveRequest(DWORD id, BOOL unlink) {
  EnterCriticalSection(&m_callbacksLock);
  EnterCriticalSection(&m_queueLock);
  bool beingServed = ServedLocked(id);
  LeaveCriticalSection(&m_queueLock);
  if (unlink && !beingServed) {
    Unlink(id);
  } else {
    EnterCriticalSection(&m_queueLock);
    for (HTTP_REQUEST* r = m_head.get(); r; r = r->next.get()) {
      if (r->id == id) {
        r->state = HTTP_REQUEST_CANCELLED;
        r->callback = nullptr;
      }
    }
    LeaveCriticalSection(&m_queueLock);
  }
  LeaveCriticalSection(&m_callbacksLock);
}

void CHttpClient::CRequestsQueue::Unlink(DWORD id) {
  std::unique_ptr<HTTP_REQUEST> removed;
  EnterCriticalSection(&m_queueLock);
  HTTP_REQUEST* previous = nullptr;
  std::unique_ptr<HTTP_REQUEST>* link = &m_head;
  while (*link && (*link)->id != id) {
    previous = link->get();
    link = &(*link)->next;
  }
  if (*link) {
    removed = std::move(*link);
    *link = std::move(removed->next);
    if (m_tail == removed.get()) m_tail = previous;
  }
  LeaveCriticalSection(&m_queueLock);
}

CRequestsQueue* GetRequestsQueue() {
  static CRequestsQueue queue;
  return &queue;
}
