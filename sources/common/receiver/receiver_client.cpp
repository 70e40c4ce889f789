#include "receiver/receiver_client.h"

#include "receiver/receiver_names.h"
#include "streams/byte_storage.h"

#include <win/device.h>
#include <win/text.h>
#include <win/window.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

constexpr DWORD kWindowWaitMs = 15000;

BOOL WriteInt(CByteStorage& out, DWORD value) {
  BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                   static_cast<BYTE>(value >> 24)};
  return out.Write(bytes, 4);
}

BOOL WriteText(CByteStorage& out, LPCWSTR text) {
  DWORD length = text ? static_cast<DWORD>(wcslen(text)) : 0;
  if (!WriteInt(out, length)) return FALSE;
  for (DWORD i = 0; i < length; ++i) {
    BYTE unit[2] = {static_cast<BYTE>(text[i]), static_cast<BYTE>(text[i] >> 8)};
    if (!out.Write(unit, 2)) return FALSE;
  }
  return TRUE;
}

BOOL WriteRequest(CByteStorage& out, LPCWSTR url, const NAME_VALUE_LIST* pairs, LPCWSTR method, LPCWSTR text1,
                  LPCWSTR text2, DWORD flags) {
  if (!WriteInt(out, RECEIVER_REQUEST_VERSION) || !WriteInt(out, flags) || !WriteText(out, method) ||
      !WriteText(out, url) || !WriteText(out, text1) || !WriteText(out, text2))
    return FALSE;
  DWORD count = pairs ? static_cast<DWORD>(pairs->size()) : 0;
  if (!WriteInt(out, count)) return FALSE;
  for (DWORD i = 0; i < count; ++i)
    if (!WriteText(out, (*pairs)[i].name) || !WriteText(out, (*pairs)[i].value)) return FALSE;
  return TRUE;
}

DWORD ReadId(const BYTE* data) {
  return static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 | static_cast<DWORD>(data[2]) << 16 |
         static_cast<DWORD>(data[3]) << 24;
}

// The callback of one blocking call: keeps the status and writes a good answer to the stream.
class Waiter : public IReceiverReplyCallback {
 public:
  explicit Waiter(CStream* answer) : m_answer(answer) {}
  void OnReceiverReply(DWORD status, DWORD, const void* data, DWORD size) override {
    if (status == 0 && data && size && !m_answer->Write(data, size)) status = 2;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_status = status;
      m_done = true;
    }
    // Told after the lock is let go, so the waiting thread does not wake only to wait for it.
    // The waiter outlives this call: a reply is delivered under the map lock, which its caller
    // takes to forget it before it ends (a failed send tells it on the caller's own thread).
    m_changed.notify_all();
  }
  // The status, or false when none came within `ms`.
  bool Wait(DWORD ms, DWORD* status) {
    std::unique_lock<std::mutex> guard(m_lock);
    if (!m_changed.wait_for(guard, std::chrono::milliseconds(ms), [this] { return m_done; })) return false;
    *status = m_status;
    return true;
  }

 private:
  CStream* m_answer;
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_done = false;
  DWORD m_status = 0;
};

}  // namespace

CReceiverClient::CReceiverClient() {
  InitializeCriticalSection(&m_waitLock);
  InitializeCriticalSection(&m_sendLock);
  InitializeCriticalSection(&m_mapLock);
  SetCopyDataCallback(&CReceiverClient::OnCopyData, this);
}

CReceiverClient::~CReceiverClient() {
  // The window's thread reaches this object; it ends before the locks go.
  Stop();
  DeleteCriticalSection(&m_waitLock);
  DeleteCriticalSection(&m_sendLock);
  DeleteCriticalSection(&m_mapLock);
}

HWND CReceiverClient::StartReceiver() {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, RECEIVER_MUTEX_NAME);
  if (mutex) WaitForSingleObject(mutex, INFINITE);
  HWND window = FindWindowW(RECEIVER_WINDOW_CLASS, nullptr);
  if (!window) {
    PROCESS_INFORMATION process{};
    if (CreateProcessW(RECEIVER_PROGRAM, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &process)) {
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
      const DWORD start = GetTickCount();
      while (!(window = FindWindowW(RECEIVER_WINDOW_CLASS, nullptr)) && GetTickCount() - start < kWindowWaitMs)
        Sleep(50);
    }
  }
  if (mutex) {
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
  return window;
}

BOOL CReceiverClient::EnsureWindow() {
  // Windows belong to a device: after the process moves to another device root, the reply
  // window and the receiver found on the old one are unknown there, and replies sent to the
  // old window would never arrive.
  const unsigned generation = qor::device::RootGeneration();
  if (generation != m_generation) {
    m_generation = generation;
    m_receiver = nullptr;
    return Create(nullptr);
  }
  HWND own = GetWindowHandle();
  if (own && IsWindow(own)) return TRUE;
  return Create(nullptr);
}

DWORD CReceiverClient::SendRequest(LPCWSTR url, const NAME_VALUE_LIST* pairs, LPCWSTR method, LPCWSTR text1,
                                   LPCWSTR text2, DWORD flags, IReceiverReplyCallback* callback) {
  if (!callback) return 0;
  EnterCriticalSection(&m_sendLock);
  DWORD id = 0;
  if (EnsureWindow()) {
    CByteStorage request;
    if (WriteRequest(request, url, pairs, method, text1, text2, flags)) {
      // Looking the receiver up takes the device-wide mutex and reads every window's record, so
      // the window found last is sent to first; only when that send finds it gone is the
      // receiver looked up (and started) again.
      HWND receiver = m_receiver ? m_receiver : StartReceiver();
      if (receiver) {
        EnterCriticalSection(&m_mapLock);
        m_sending = true;
        LeaveCriticalSection(&m_mapLock);
        id = static_cast<DWORD>(SendCopyData(receiver, RECEIVER_MSG_REQUEST, request.GetBuffer(), request.GetSize()));
        if (!id && receiver == m_receiver && !IsWindow(receiver)) {
          receiver = StartReceiver();
          if (receiver)
            id = static_cast<DWORD>(SendCopyData(receiver, RECEIVER_MSG_REQUEST, request.GetBuffer(), request.GetSize()));
        }
        m_receiver = receiver;
        EnterCriticalSection(&m_mapLock);
        m_sending = false;
        bool answered = false;
        for (const EarlyReply& early : m_early) {
          if (id && early.id == id && !answered) {
            callback->OnReceiverReply(static_cast<DWORD>(early.status), id,
                                      early.data.empty() ? nullptr : early.data.data(),
                                      static_cast<DWORD>(early.data.size()));
            answered = true;
          }
        }
        m_early.clear();
        IReceiverReplyCallback* first = nullptr;
        if (id && !answered) {
          if (m_pending.Lookup(id, first) && first != callback)
            m_sharers.emplace_back(id, callback);
          else
            m_pending.SetAt(id, callback);
        }
        LeaveCriticalSection(&m_mapLock);
      }
    }
  }
  LeaveCriticalSection(&m_sendLock);
  if (!id) callback->OnReceiverReply(2, 0, nullptr, 0);
  return id;
}

LRESULT CReceiverClient::OnCopyData(HWND, const COPYDATASTRUCT* data, void* context) {
  if (data) static_cast<CReceiverClient*>(context)->OnReply(data->dwData, static_cast<const BYTE*>(data->lpData),
                                                            data->cbData);
  return 0;
}

void CReceiverClient::OnReply(ULONG_PTR status, const BYTE* data, DWORD size) {
  if (!data || size < 4) return;
  DWORD id = ReadId(data);
  EnterCriticalSection(&m_mapLock);
  IReceiverReplyCallback* callback = nullptr;
  if (m_pending.Lookup(id, callback)) {
    m_pending.RemoveKey(id);
    std::vector<IReceiverReplyCallback*> callbacks{callback};
    for (const auto& sharer : m_sharers)
      if (sharer.first == id) callbacks.push_back(sharer.second);
    std::erase_if(m_sharers, [id](const auto& sharer) { return sharer.first == id; });
    for (IReceiverReplyCallback* each : callbacks)
      each->OnReceiverReply(static_cast<DWORD>(status), id, size > 4 ? data + 4 : nullptr, size - 4);
  } else if (m_sending) {
    m_early.push_back(EarlyReply{status, id, std::vector<BYTE>(data + 4, data + size)});
  }
  LeaveCriticalSection(&m_mapLock);
}

DWORD CReceiverClient::SendRequestAndWait(LPCWSTR url, const NAME_VALUE_LIST* pairs, LPCWSTR method, LPCWSTR text1,
                                          LPCWSTR text2, DWORD flags, CStream* answer, DWORD timeoutMs) {
  if (!answer) return 2;
  EnterCriticalSection(&m_waitLock);
  Waiter waiter(answer);
  DWORD status = 2;
  DWORD id = SendRequest(url, pairs, method, text1, text2, flags, &waiter);
  if (id && !waiter.Wait(timeoutMs, &status)) status = 5;
  // A reply still to come finds no entry and is dropped.
  CancelRequests(&waiter);
  LeaveCriticalSection(&m_waitLock);
  return status;
}

void CReceiverClient::CancelRequests(IReceiverReplyCallback* callback) {
  EnterCriticalSection(&m_mapLock);
  std::vector<DWORD> ids;
  // Collected first: the map must not change under its own enumeration.
  DWORD cursor = m_pending.GetStartPosition();
  DWORD id = 0;
  IReceiverReplyCallback* owner = nullptr;
  while (cursor && m_pending.GetNext(cursor, id, owner))
    if (owner == callback) ids.push_back(id);
  for (DWORD each : ids) {
    m_pending.RemoveKey(each);
    // A sharer of a forgotten entry takes its place.
    for (auto sharer = m_sharers.begin(); sharer != m_sharers.end(); ++sharer) {
      if (sharer->first == each && sharer->second != callback) {
        m_pending.SetAt(each, sharer->second);
        m_sharers.erase(sharer);
        break;
      }
    }
  }
  std::erase_if(m_sharers, [callback](const auto& sharer) { return sharer.second == callback; });
  LeaveCriticalSection(&m_mapLock);
}

CReceiverClient* GetReceiverClient() {
  static CReceiverClient client;
  return &client;
}
