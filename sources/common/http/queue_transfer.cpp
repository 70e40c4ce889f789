// Sending one request through WinInet and streaming its answer to the requester.
#include "http/queue_reader.h"

#include <algorithm>

namespace {

constexpr DWORD kReceiveTimeoutMs = 45000;

// A header's text, or empty; the buffer is 512 bytes as the answer's headers are short.
CString QueryHeader(HINTERNET request, DWORD level) {
  WCHAR text[256] = {};
  DWORD size = sizeof(text) - sizeof(WCHAR);
  if (!HttpQueryInfoW(request, level, text, &size, nullptr)) return CString();
  return CString(text);
}

class InternetHandles {
 public:
  HINTERNET open = nullptr, connect = nullptr, request = nullptr;
  ~InternetHandles() {
    for (HINTERNET handle : {request, connect, open})
      if (handle) InternetCloseHandle(handle);
  }
  // The handles are someone else's to close from now on (the request's first).
  void HandTo(std::vector<HINTERNET>& owner) {
    for (HINTERNET* handle : {&request, &connect, &open}) {
      if (*handle) owner.push_back(*handle);
      *handle = nullptr;
    }
  }
};

}  // namespace

DWORD CHttpClient::CRequestsQueue::SendRequest(Lane& lane, HTTP_REQUEST* request, const ACCESS& access) {
  if (request->url.IsEmpty() || request->method.IsEmpty()) return HTTP_STATUS_BAD_URL;
  WCHAR host[128] = {};
  WCHAR path[512] = {};
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof(parts);
  parts.lpszHostName = host;
  parts.dwHostNameLength = _countof(host);
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = _countof(path);
  if (!InternetCrackUrlW(request->url, 0, 0, &parts)) return HTTP_STATUS_BAD_URL;

  DWORD status = HTTP_STATUS_DONE;
  {
    InternetHandles handles;
    handles.open = InternetOpenW(u"Pellick", access.type,
                                 access.type == INTERNET_OPEN_TYPE_PROXY ? static_cast<LPCWSTR>(access.proxy) : nullptr,
                                 nullptr, 0);
    DWORD timeout = kReceiveTimeoutMs;
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS || parts.nPort == INTERNET_DEFAULT_HTTPS_PORT;
    if (!handles.open || !InternetSetOptionW(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout))) {
      status = HTTP_STATUS_NO_CONNECTION;
    } else {
      handles.connect = InternetConnectW(handles.open, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP,
                                         secure ? INTERNET_FLAG_SECURE : 0, 1);
    }
    if (status == HTTP_STATUS_DONE && !handles.connect) status = HTTP_STATUS_NO_CONNECTION;
    if (status == HTTP_STATUS_DONE) {
      // Certificates are checked: a server that cannot prove who it is gets no request.
      DWORD flags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION | (secure ? INTERNET_FLAG_SECURE : 0);
      handles.request = HttpOpenRequestW(handles.connect, request->method, path, u"HTTP/1.0", nullptr, nullptr, flags, 1);
      if (!handles.request) status = HTTP_STATUS_NO_CONNECTION;
    }
    if (status == HTTP_STATUS_DONE) {
      {
        std::lock_guard<std::mutex> guard(lane.activeLock);
        lane.activeRequest = m_stop ? nullptr : handles.request;
      }
      if (m_stop) status = HTTP_STATUS_CANCELLED;
    }
    if (status == HTTP_STATUS_DONE) {
      // From the send on, the watchdog bounds the transfer: the wait for the answer's head is a
      // read, and the whole answer has its own limit.
      BeginWatch(lane, handles.request);
      const bool sent = HttpSendRequestW(handles.request, request->headers,
                                         static_cast<DWORD>(request->headers.GetLength()),
                                         request->body.empty() ? nullptr : request->body.data(),
                                         static_cast<DWORD>(request->body.size())) != FALSE;
      if (!EndRead(lane) || !sent) status = HTTP_STATUS_SEND_FAILED;
    }
    if (status == HTTP_STATUS_DONE) {
      DWORD contentLength = 0;
      CString lengthText = QueryHeader(handles.request, HTTP_QUERY_CONTENT_LENGTH);
      if (swscanf(lengthText, u"%u", &contentLength) != 1) contentLength = 0;
      CString type = QueryHeader(handles.request, HTTP_QUERY_CONTENT_TYPE);
      EnterCriticalSection(&m_callbacksLock);
      BOOL goOn = Notify(request, 0, HTTP_EVENT_CONTENT_TYPE, contentLength, 0, static_cast<LPCWSTR>(type),
                         static_cast<DWORD>((type.GetLength() + 1) * sizeof(WCHAR)));
      LeaveCriticalSection(&m_callbacksLock);
      if (goOn) {
        status = ReadAnswer(lane, handles.request, request, contentLength);
      } else {
        status = HTTP_STATUS_REFUSED;
      }
    }
    EndWatch(lane);
    {
      // Closed already when the watchdog or the queue's end cut the transfer short: closed once only.
      std::lock_guard<std::mutex> guard(lane.activeLock);
      if (lane.activeClosed) handles.request = nullptr;
      lane.activeRequest = nullptr;
      lane.activeClosed = false;
    }
    handles.HandTo(lane.finishedHandles);
  }
  DWORD now = GetTickCount();
  std::lock_guard<std::mutex> guard(m_connectionLock);
  m_lastUse = now ? now : 1;
  return status;
}

void CHttpClient::CRequestsQueue::CloseFinishedHandles(Lane& lane) {
  if (lane.finishedHandles.empty()) return;
  {
    std::lock_guard<std::mutex> guard(lane.watch.lock);
    lane.watch.toClose.insert(lane.watch.toClose.end(), lane.finishedHandles.begin(), lane.finishedHandles.end());
  }
  lane.finishedHandles.clear();
  // Woken whatever it waits for: a watchdog waiting for the last transfer's limit would
  // otherwise close them only then.
  lane.watch.changed.notify_one();
}
