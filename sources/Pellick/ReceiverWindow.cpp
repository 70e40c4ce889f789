#include "ReceiverWindow.h"

#include "receiver/receiver_names.h"

#include <win/registry.h>
#include <win/text.h>
#include <win/window.h>

#include <algorithm>
#include <atomic>

namespace {

constexpr UINT_PTR kIdleTimer = 100;
// An answer is kept whole until it is handed over, so it has a limit: weather pages and images
// are a few hundred kilobytes, and an answer past this is refused rather than held.
constexpr DWORD kMaxAnswerBytes = 32u << 20;
// The buffer of an answer up to this size is kept for the next one, which is then written
// without growing it again.
constexpr DWORD kKeptAnswerBytes = 4u << 20;

// How long a reply waits for its requester to take it. The reply is queued to the requester as
// soon as it is written, so giving up on the answer loses nothing; it only keeps a requester
// that does not take its messages from holding the window thread or the next transfers.
constexpr UINT kReplyLimitMs = 2000;

// Messages and replies being handled right now, in any thread; the program is idle at 0.
std::atomic<int> g_busy{0};

class BusyScope {
 public:
  BusyScope() { ++g_busy; }
  ~BusyScope() { --g_busy; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

BOOL ReadInt(CStream* stream, DWORD* value) {
  BYTE bytes[4];
  if (!stream->Read(bytes, 4)) return FALSE;
  *value = static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 | static_cast<DWORD>(bytes[2]) << 16 |
           static_cast<DWORD>(bytes[3]) << 24;
  return TRUE;
}

BOOL ReadText(CStream* stream, CString* text) {
  DWORD count = 0;
  if (!ReadInt(stream, &count)) return FALSE;
  // A count beyond the bytes that are left is a damaged record, not a reason to allocate.
  DWORD left = stream->GetSize() - stream->GetPosition();
  if (count > left / 2) return FALSE;
  CString value;
  LPWSTR buffer = value.GetBuffer(static_cast<int>(count));
  for (DWORD i = 0; i < count; ++i) {
    BYTE unit[2];
    if (!stream->Read(unit, 2)) {
      value.ReleaseBuffer(0);
      return FALSE;
    }
    buffer[i] = static_cast<WCHAR>(unit[0] | unit[1] << 8);
  }
  value.ReleaseBuffer(static_cast<int>(count));
  *text = value;
  return TRUE;
}

}  // namespace

CReceiverWindow::CReceiverWindow() : m_requests(5) {
  InitializeCriticalSection(&m_mapLock);
  SetCopyDataCallback(&CReceiverWindow::CopyDataThunk, this);
  SetMessageCallback(&CReceiverWindow::MessageThunk, this);
}

CReceiverWindow::~CReceiverWindow() {
  Close();
  Stop();
  DeleteCriticalSection(&m_mapLock);
}

BOOL CReceiverWindow::Open() {
  if (!Create(RECEIVER_WINDOW_CLASS)) return FALSE;
  SetWindowTextW(GetWindowHandle(), RECEIVER_WINDOW_CLASS);
  return TRUE;
}

void CReceiverWindow::RunUntilClosed() {
  if (m_thread) WaitForSingleObject(m_thread, INFINITE);
}

DWORD CReceiverWindow::IdlePeriod() {
  HKEY key = nullptr;
  DWORD value = 0;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, RECEIVER_SETTINGS_KEY, 0, KEY_READ, &key) ==
      ERROR_SUCCESS) {
    DWORD type = 0, size = sizeof(value);
    if (RegQueryValueExW(key, RECEIVER_IDLE_VALUE, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
      value = 0;
    RegCloseKey(key);
  }
  return value ? value : RECEIVER_DEFAULT_IDLE_MS;
}

LRESULT CReceiverWindow::CopyDataThunk(HWND sender, const COPYDATASTRUCT* data, void* context) {
  return static_cast<CReceiverWindow*>(context)->OnCopyData(sender, data);
}

void CReceiverWindow::MessageThunk(HWND, UINT message, WPARAM wParam, LPARAM, void* context) {
  if (message == WM_TIMER) static_cast<CReceiverWindow*>(context)->OnTimer(wParam);
}

LRESULT CReceiverWindow::OnCopyData(HWND sender, const COPYDATASTRUCT* data) {
  if (!m_timerStarted) {
    SetTimer(GetWindowHandle(), kIdleTimer, IdlePeriod(), nullptr);
    m_timerStarted = true;
  }
  BusyScope busy;
  if (!data) return 0;
  if (data->dwData == RECEIVER_MSG_REQUEST) {
    if (!data->lpData || !data->cbData) return 0;
    CByteStorage stream;
    if (!stream.Write(data->lpData, data->cbData) || !stream.Seek(0)) return 0;
    RECEIVER_REQUEST request;
    if (!ReadRequest(&stream, &request)) return 0;
    EnterCriticalSection(&m_mapLock);
    m_adding = true;
    LeaveCriticalSection(&m_mapLock);
    // The pairs travel as the request's form fields: a page asked for with fields must get them.
    DWORD id = GetRequestsQueue()->AddRequest(request.url, nullptr, &m_pairs, request.method, nullptr, nullptr,
                                              request.flags, this);
    EnterCriticalSection(&m_mapLock);
    m_adding = false;
    std::vector<EarlyReply> early;
    early.swap(m_early);
    bool answered = false;
    HWND first = nullptr;
    for (const EarlyReply& reply : early) answered = answered || (id && reply.id == id);
    if (id && !answered) {
      if (m_requests.Lookup(id, first) && first != sender)
        m_sharers.emplace_back(id, sender);
      else
        m_requests.SetAt(id, sender);
    }
    LeaveCriticalSection(&m_mapLock);
    for (const EarlyReply& reply : early)
      if (id && reply.id == id)
        SendReply(sender, reply.status, reply.bytes.data(), static_cast<DWORD>(reply.bytes.size()));
    return id;
  }
  if (data->dwData == RECEIVER_MSG_CANCEL) {
    DWORD count = data->lpData ? data->cbData / 4 : 0;
    std::vector<DWORD> ids(count);
    const BYTE* bytes = static_cast<const BYTE*>(data->lpData);
    for (DWORD i = 0; i < count; ++i)
      ids[i] = static_cast<DWORD>(bytes[4 * i]) | static_cast<DWORD>(bytes[4 * i + 1]) << 8 |
               static_cast<DWORD>(bytes[4 * i + 2]) << 16 | static_cast<DWORD>(bytes[4 * i + 3]) << 24;
    if (count) GetRequestsQueue()->CancelRequests(ids.data(), count);
    // A cancelled request gets no reply, so its entry would keep the program alive.
    EnterCriticalSection(&m_mapLock);
    for (DWORD id : ids) {
      m_requests.RemoveKey(id);
      std::erase_if(m_sharers, [id](const auto& sharer) { return sharer.first == id; });
    }
    LeaveCriticalSection(&m_mapLock);
    return 1;
  }
  return 0;
}

BOOL CReceiverWindow::ReadRequest(CStream* stream, RECEIVER_REQUEST* request) {
  DWORD version = 0, count = 0;
  CString dropped;
  if (!stream || !request || !ReadInt(stream, &version) || version != RECEIVER_REQUEST_VERSION) return FALSE;
  if (!ReadInt(stream, &request->flags) || !ReadText(stream, &request->method) || !ReadText(stream, &request->url) ||
      !ReadText(stream, &dropped) || !ReadText(stream, &dropped) || !ReadInt(stream, &count))
    return FALSE;
  if (count > (stream->GetSize() - stream->GetPosition()) / 8) return FALSE;
  NAME_VALUE_LIST pairs;
  for (DWORD i = 0; i < count; ++i) {
    CString name, value;
    if (!ReadText(stream, &name) || !ReadText(stream, &value) || !AddNameValuePair(&pairs, name, value)) return FALSE;
  }
  m_pairs = std::move(pairs);
  return TRUE;
}

BOOL CReceiverWindow::OnHttpEvent(DWORD result, DWORD requestId, DWORD event, DWORD value1, DWORD, const void* data,
                                  DWORD size) {
  switch (event) {
    case HTTP_EVENT_START:
      return m_answer.Begin(requestId, kKeptAnswerBytes);
    case HTTP_EVENT_CONTENT_TYPE: {
      // With one requester and the answer's length known, the answer is written where its reply
      // will leave from (up to the size whose memory is kept anyway).
      HWND requester = nullptr;
      EnterCriticalSection(&m_mapLock);
      const bool alone = m_requests.Lookup(requestId, requester) &&
                         std::none_of(m_sharers.begin(), m_sharers.end(),
                                      [requestId](const auto& sharer) { return sharer.first == requestId; });
      LeaveCriticalSection(&m_mapLock);
      if (alone && value1 && value1 <= kKeptAnswerBytes - 4) m_answer.PlaceFor(requester, 4 + value1);
      return TRUE;
    }
    case HTTP_EVENT_CHUNK:
      if (size > kMaxAnswerBytes - std::min(m_answer.Size(), kMaxAnswerBytes)) return FALSE;
      return !size || m_answer.Append(data, size);
    case HTTP_EVENT_FINISHED:
      OnRequestDone(result, requestId);
      m_answer.End(kKeptAnswerBytes);
      return TRUE;
    default:
      return FALSE;
  }
}

void CReceiverWindow::OnRequestDone(DWORD status, DWORD id) {
  BusyScope busy;
  HWND requester = nullptr;
  std::vector<HWND> requesters;
  EnterCriticalSection(&m_mapLock);
  if (m_requests.Lookup(id, requester)) {
    m_requests.RemoveKey(id);
    requesters.push_back(requester);
  }
  for (const auto& sharer : m_sharers)
    if (sharer.first == id) requesters.push_back(sharer.second);
  std::erase_if(m_sharers, [id](const auto& sharer) { return sharer.first == id; });
  // A requester being added right now may have been given this id (a second request for the
  // same URL): it takes the reply from m_early.
  bool keep = m_adding;
  LeaveCriticalSection(&m_mapLock);
  if (requesters.empty() && !keep) return;
  // Every reply starts with its id, also when the request failed before its start.
  const BYTE* bytes = m_answer.Data();
  DWORD startId = m_answer.Size() >= 4 ? static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 |
                                             static_cast<DWORD>(bytes[2]) << 16 | static_cast<DWORD>(bytes[3]) << 24
                                       : 0;
  if (m_answer.Size() < 4 || startId != id) m_answer.Begin(id, kKeptAnswerBytes);
  if (keep) {
    EnterCriticalSection(&m_mapLock);
    if (m_adding) {
      m_early.push_back(EarlyReply{status, id, std::vector<BYTE>(m_answer.Data(), m_answer.Data() + m_answer.Size())});
    } else if (m_requests.Lookup(id, requester)) {
      // The request was added meanwhile: its entry is there now.
      m_requests.RemoveKey(id);
      requesters.push_back(requester);
    }
    LeaveCriticalSection(&m_mapLock);
  }
  for (HWND each : requesters) SendReply(each, status, m_answer.Data(), m_answer.Size());
}

void CReceiverWindow::SendReply(HWND requester, DWORD status, const void* bytes, DWORD size) {
  HWND self = GetWindowHandle();
  if (m_stopping || !requester || !self) return;
  COPYDATASTRUCT data{status, size, const_cast<void*>(bytes)};
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(requester, WM_COPYDATA, reinterpret_cast<WPARAM>(self), reinterpret_cast<LPARAM>(&data),
                      SMTO_ABORTIFHUNG, kReplyLimitMs, &ignored);
}

void CReceiverWindow::OnTimer(UINT_PTR id) {
  if (id != kIdleTimer || g_busy.load() != 0) return;
  EnterCriticalSection(&m_mapLock);
  bool empty = m_requests.GetCount() == 0;
  LeaveCriticalSection(&m_mapLock);
  if (empty) {
    KillTimer(GetWindowHandle(), kIdleTimer);
    PostMessageW(GetWindowHandle(), WM_CLOSE, 0, 0);
  }
}

void CReceiverWindow::Close() {
  GetRequestsQueue()->RemoveCallback(this);
  EnterCriticalSection(&m_mapLock);
  m_requests.RemoveAll();
  m_sharers.clear();
  m_early.clear();
  FreeNameValuePairs(&m_pairs);
  LeaveCriticalSection(&m_mapLock);
}
