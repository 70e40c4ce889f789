// The queue's list of requests, adding and cancelling them, its threads' start and end, and the
// reader thread.
#include "http/requests_queue.h"

#include "http/request_encoding.h"
#include "http/wait_for_handle.h"

#include <deque>
#include <new>

// The reader reads one answer as a stream: once the worker starts it on a request handle it keeps
// up to kReadAhead chunks ready, so that the worker, which hands each chunk to the requester,
// rarely waits for a thread switch. Each chunk is still one read of at most 4096 bytes, and the
// worker still waits at most 15000 ms for each. The two wake each other in bulk: the reader is
// woken once half the chunks are taken, the worker only when it found none ready.
struct CHttpClient::CRequestsQueue::Reader {
  static constexpr size_t kReadAhead = 64;
  static constexpr size_t kRefillAt = kReadAhead / 2;
  struct Chunk {
    bool failed = false;
    DWORD size = 0;
    BYTE bytes[4096];
  };
  std::mutex lock;
  std::condition_variable changed;
  unsigned long long stream = 0;  // number of the stream being read; a new one drops the old
  HINTERNET handle = nullptr;
  bool active = false;
  bool ended = false;             // the stream's end or a failure has been read
  std::deque<std::unique_ptr<Chunk>> ready;
  bool stop = false;
};

CHttpClient::CRequestsQueue::CRequestsQueue()
    : m_promptText(u"No free connection available. Do you want to connect anyway?"),
      m_promptCaption(u"Connection Manager"),
      m_reader(std::make_unique<Reader>()) {
  InitializeCriticalSection(&m_queueLock);
  InitializeCriticalSection(&m_callbacksLock);
  m_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_wakeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_workEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_worker = CreateThread(nullptr, 0, WorkerProc, this, 0, nullptr);
  m_readerThread = CreateThread(nullptr, 0, ReaderProc, this, 0, nullptr);
}

CHttpClient::CRequestsQueue::~CRequestsQueue() {
  m_stop = true;
  {
    std::lock_guard<std::mutex> guard(m_reader->lock);
    m_reader->stop = true;
    m_reader->changed.notify_all();
  }
  SetEvent(m_stopEvent);
  {
    // A transfer waiting for its answer ends now instead of at its time-out.
    std::lock_guard<std::mutex> guard(m_activeLock);
    if (m_activeRequest) InternetCloseHandle(m_activeRequest);
    m_activeRequest = nullptr;
  }
  // The threads use this object until they end, so it must not go before them.
  if (!WaitForHandle(m_worker, 10000)) WaitForHandle(m_worker, INFINITE);
  if (!WaitForHandle(m_readerThread, 10000)) WaitForHandle(m_readerThread, INFINITE);
  DeleteCriticalSection(&m_queueLock);
  DeleteCriticalSection(&m_callbacksLock);
  for (HANDLE handle : {m_stopEvent, m_wakeEvent, m_workEvent, m_worker, m_readerThread})
    if (handle) CloseHandle(handle);
  ReleaseHeldConnection();
  // Deleted one by one: a long list must not recurse through its owners.
  while (m_head) m_head = std::move(m_head->next);
}

DWORD CHttpClient::CRequestsQueue::AddRequest(LPCWSTR url, const NAME_VALUE_LIST* headers,
                                              const NAME_VALUE_LIST* formFields, LPCWSTR method, LPCWSTR, LPCWSTR,
                                              DWORD flags, IHttpClientCallback* callback) {
  if (!url || !*url || !method || !*method || !callback) return 0;
  EnterCriticalSection(&m_callbacksLock);
  DWORD id = 0;
  try {
    EnterCriticalSection(&m_queueLock);
    for (HTTP_REQUEST* r = m_head.get(); r; r = r->next.get()) {
      if (r->state == HTTP_REQUEST_PENDING && r->callback == callback && wcscmp(r->url, url) == 0) {
        id = r->id;
        break;
      }
    }
    bool servingBackground = m_currentId != 0 && !m_currentInteractive;
    LeaveCriticalSection(&m_queueLock);
    if (id) {
      LeaveCriticalSection(&m_callbacksLock);
      return id;
    }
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
    id = request->id = ++m_lastId;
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
    LeaveCriticalSection(&m_queueLock);
  } catch (const std::bad_alloc&) {
    id = 0;
  } catch (const qor::text::StringException&) {
    id = 0;
  }
  LeaveCriticalSection(&m_callbacksLock);
  if (id) SetEvent(m_workEvent);
  return id;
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
    bool served = ids[i] == m_currentId;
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
      if (r->id == m_currentId) WakeConnectionWait();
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
  bool beingServed = id == m_currentId;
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

// ---- reader thread ------------------------------------------------------------------------------

DWORD WINAPI CHttpClient::CRequestsQueue::ReaderProc(LPVOID self) {
  static_cast<CRequestsQueue*>(self)->ReaderLoop();
  return 0;
}

void CHttpClient::CRequestsQueue::ReaderLoop() {
  Reader& reader = *m_reader;
  for (;;) {
    unsigned long long stream;
    HINTERNET handle;
    {
      std::unique_lock<std::mutex> guard(reader.lock);
      reader.changed.wait(guard, [&] {
        return reader.stop || (reader.active && !reader.ended && reader.ready.size() < Reader::kReadAhead);
      });
      if (reader.stop) return;
      stream = reader.stream;
      handle = reader.handle;
    }
    auto chunk = std::make_unique<Reader::Chunk>();
    BOOL ok = InternetReadFile(handle, chunk->bytes, sizeof(chunk->bytes), &chunk->size);
    chunk->failed = !ok;
    std::lock_guard<std::mutex> guard(reader.lock);
    // A read of a stream the worker has left belongs to no one: it is dropped, never handed to
    // a later request.
    if (stream != reader.stream || !reader.active) continue;
    if (!ok || chunk->size == 0) reader.ended = true;
    reader.ready.push_back(std::move(chunk));
    if (reader.ready.size() == 1 || reader.ended) reader.changed.notify_all();
  }
}

void CHttpClient::CRequestsQueue::StartReading(HINTERNET handle) {
  Reader& reader = *m_reader;
  std::lock_guard<std::mutex> guard(reader.lock);
  ++reader.stream;
  reader.handle = handle;
  reader.active = true;
  reader.ended = false;
  reader.ready.clear();
  reader.changed.notify_all();
}

void CHttpClient::CRequestsQueue::StopReading() {
  Reader& reader = *m_reader;
  std::lock_guard<std::mutex> guard(reader.lock);
  ++reader.stream;
  reader.active = false;
  reader.handle = nullptr;
  reader.ready.clear();
  reader.changed.notify_all();
}

bool CHttpClient::CRequestsQueue::ReadChunk(DWORD* bytesRead) {
  Reader& reader = *m_reader;
  std::unique_lock<std::mutex> guard(reader.lock);
  *bytesRead = 0;
  bool ready = reader.changed.wait_for(guard, std::chrono::milliseconds(15000),
                                       [&] { return !reader.ready.empty() || reader.stop; });
  if (!ready || reader.ready.empty()) return false;
  std::unique_ptr<Reader::Chunk> chunk = std::move(reader.ready.front());
  reader.ready.pop_front();
  if (reader.ready.size() == Reader::kRefillAt) reader.changed.notify_all();  // room to read ahead again
  if (chunk->failed) return false;
  std::copy(chunk->bytes, chunk->bytes + chunk->size, m_buffer);
  *bytesRead = chunk->size;
  return true;
}

CRequestsQueue* GetRequestsQueue() {
  static CRequestsQueue queue;
  return &queue;
}
