/*
 * Implements the client-side proxy of the service. Each IWeatherServer call becomes one
 * WM_COPYDATA command to the window FindWindowW finds by kWeatherServiceClass, with its arguments
 * packed into a CByteStorage as little-endian 32-bit integers and length-prefixed UTF-16 text. The
 * hidden window that sends commands is made on the first one, under m_windowLock, and registers
 * OnServiceData to pass weather data and notices on to the client stored by Attach. That client is
 * held under m_callbackLock with one reference, swapped by Attach, Detach and the destructor. A
 * nonzero answer from the service means S_OK, and ids are the answer itself.
 */
#include "proxy/WeatherServer.h"

#include <win/text.h>

#include "commands/CommandIds.h"
#include "commands/CommandPayload.h"
#include "objects/Exports.h"
#include "objects/ObjectFactories.h"
#include "streams/byte_storage.h"

#include <new>

namespace {

bool IsEmptyText(LPCWSTR text) { return text == nullptr || text[0] == u'\0'; }

// Writes the value low byte first whatever the host's byte order, so 0x01020304 goes out as 04 03
// 02 01.
bool WriteInt(CByteStorage& out, INT32 value) {
  const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                         static_cast<BYTE>(value >> 24)};
  return out.Write(bytes, sizeof bytes) != FALSE;
}

// Writes a four-byte character count, then each UTF-16 unit low byte first: u"hi" becomes 02 00 00
// 00 68 00 69 00. Null text is written as count 0 with no characters. The cap keeps the byte
// count, twice the length, within an INT32.
bool WriteText(CByteStorage& out, LPCWSTR text) {
  const size_t length = text ? wcslen(text) : 0;
  if (length > 0x7FFFFFFF / sizeof(WCHAR)) return false;
  if (!WriteInt(out, static_cast<INT32>(length))) return false;
  if (length == 0) return true;
  // Little-endian UTF-16, as the device writes it.
  for (size_t i = 0; i < length; ++i) {
    const BYTE unit[2] = {static_cast<BYTE>(text[i]), static_cast<BYTE>(text[i] >> 8)};
    if (!out.Write(unit, 2)) return false;
  }
  return true;
}

// SendCommand also gives 0 when the window can't be made or no service window exists, so those
// cases fail just like a refusal.
HRESULT Answered(LRESULT answer) { return answer != 0 ? S_OK : E_FAIL; }

}  // namespace

// The window is taken out under m_windowLock but stopped outside it. It is stopped before the
// client is released, so no OnServiceData call can come in after the client is gone.
CWeatherServer::~CWeatherServer() {
  std::unique_ptr<CHiddenWindow> window;
  {
    std::lock_guard<std::mutex> lock(m_windowLock);
    window = std::move(m_window);
  }
  if (window) window->Stop();
  window.reset();
  std::lock_guard<std::mutex> lock(m_callbackLock);
  if (m_callback != nullptr) m_callback->Release();
  m_callback = nullptr;
}

HWND CWeatherServer::FindServiceWindow() { return FindWindowW(kWeatherServiceClass, nullptr); }

// The window is made once per proxy under the lock, so two first commands on different threads
// still make one window. A failed allocation gives 0. The raw pointer is used after the lock is
// released; only the destructor takes m_window away.
LRESULT CWeatherServer::SendCommand(ULONG_PTR command, const void* bytes, DWORD size) {
  CHiddenWindow* window = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_windowLock);
    if (!m_window) {
      auto made = std::unique_ptr<CHiddenWindow>(new (std::nothrow) CHiddenWindow());
      if (!made) return 0;
      made->SetCopyDataCallback(&CWeatherServer::OnServiceData, this);
      made->Create();
      m_window = std::move(made);
    }
    window = m_window.get();
  }
  // The service window is looked up on every send, and no service means 0 with nothing sent, even
  // though the proxy's own window now exists.
  const HWND service = FindServiceWindow();
  if (service == nullptr) return 0;
  return window->SendCopyData(service, command, bytes, size);
}

LRESULT CWeatherServer::SendCommand(ULONG_PTR command, const CByteStorage& payload) {
  return SendCommand(command, payload.GetBuffer(), payload.GetSize());
}

bool CWeatherServer::HasCallback() {
  std::lock_guard<std::mutex> lock(m_callbackLock);
  return m_callback != nullptr;
}

// The name is required and a null group is sent as empty text. The answer is written to clientId
// even when it is 0.
HRESULT CWeatherServer::RegisterClient(LPCWSTR name, LPCWSTR group, INT32* clientId) {
  if (IsEmptyText(name)) return E_FAIL;
  CByteStorage payload;
  if (!WriteText(payload, name) || !WriteText(payload, group ? group : u"")) return E_FAIL;
  const LRESULT answer = SendCommand(WEATHER_CMD_REGISTER_CLIENT, payload);
  if (clientId) *clientId = static_cast<INT32>(answer);
  return Answered(answer);
}

HRESULT CWeatherServer::UnregisterClient(LPCWSTR name) {
  if (IsEmptyText(name)) return E_FAIL;
  // Any attached client is detached first, sending its own command, and that result is ignored.
  Detach();
  CByteStorage payload;
  if (!WriteText(payload, name)) return E_FAIL;
  return Answered(SendCommand(WEATHER_CMD_UNREGISTER_CLIENT, payload));
}

// An earlier client is detached first with its own command. The new client is stored before the
// name is checked, so an empty name still replaces the callback but returns E_FAIL without telling
// the service. A null client just clears it.
HRESULT CWeatherServer::Attach(IWeatherClient* client, LPCWSTR name, INT32* clientId) {
  if (HasCallback()) Detach();
  {
    std::lock_guard<std::mutex> lock(m_callbackLock);
    if (client != nullptr) client->AddRef();
    if (m_callback != nullptr) m_callback->Release();
    m_callback = client;
  }
  if (client == nullptr || IsEmptyText(name)) return E_FAIL;
  CByteStorage payload;
  if (!WriteText(payload, name)) return E_FAIL;
  const LRESULT answer = SendCommand(WEATHER_CMD_ATTACH, payload);
  if (clientId) *clientId = static_cast<INT32>(answer);
  return Answered(answer);
}

// With no client attached this returns E_FAIL and sends nothing. The reference is released outside
// the lock, before the command goes out.
HRESULT CWeatherServer::Detach() {
  IWeatherClient* old = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_callbackLock);
    old = m_callback;
    m_callback = nullptr;
  }
  if (old == nullptr) return E_FAIL;
  old->Release();
  return Answered(SendCommand(WEATHER_CMD_DETACH, nullptr, 0));
}

// Sent only while a client is attached; otherwise this returns E_FAIL.
HRESULT CWeatherServer::RemoveAllRequests() {
  if (!HasCallback()) return E_FAIL;
  return Answered(SendCommand(WEATHER_CMD_REMOVE_ALL_REQUESTS, nullptr, 0));
}

// The number goes out as decimal text on the default source, so 1234 becomes u"1234". A number of
// 0, a missing manager or a default id of 0 fails.
HRESULT CWeatherServer::AddDefaultSourceRequest(UINT32 number, INT32* requestId) {
  if (number == 0) return E_FAIL;
  IWeatherSourceManager* sources = CreateWeatherSourceManager();
  const INT32 sourceId = sources ? sources->GetDefaultSourceId() : 0;
  if (sourceId == 0) return E_FAIL;
  WCHAR code[16];
  swprintf(code, 16, u"%u", number);
  return AddRequest(sourceId, code, requestId);
}

// Only a null city code is refused; an empty one is sent as count 0.
HRESULT CWeatherServer::AddRequest(INT32 sourceId, LPCWSTR cityCode, INT32* requestId) {
  if (sourceId == 0 || cityCode == nullptr) return E_FAIL;
  CByteStorage payload;
  if (!WriteInt(payload, sourceId) || !WriteText(payload, cityCode)) return E_FAIL;
  const LRESULT answer = SendCommand(WEATHER_CMD_ADD_REQUEST, payload);
  if (requestId) *requestId = static_cast<INT32>(answer);
  return Answered(answer);
}

HRESULT CWeatherServer::RemoveRequest(INT32 requestId) {
  CByteStorage payload;
  if (!WriteInt(payload, requestId)) return E_FAIL;
  return Answered(SendCommand(WEATHER_CMD_REMOVE_REQUEST, payload));
}

HRESULT CWeatherServer::UpdateRequest(INT32 dueOnly, INT32 requestId) {
  CByteStorage payload;
  if (!WriteInt(payload, requestId)) return E_FAIL;
  return Answered(SendCommand(dueOnly ? WEATHER_CMD_UPDATE_REQUEST_DUE : WEATHER_CMD_UPDATE_REQUEST, payload));
}

HRESULT CWeatherServer::UpdateAll(INT32 dueOnly) {
  return Answered(SendCommand(dueOnly ? WEATHER_CMD_UPDATE_ALL_DUE : WEATHER_CMD_UPDATE_ALL, nullptr, 0));
}

HRESULT CWeatherServer::ShowOptions(INT32 page) {
  CByteStorage payload;
  if (!WriteInt(payload, page)) return E_FAIL;
  return Answered(SendCommand(WEATHER_CMD_SHOW_OPTIONS, payload));
}

// Returns the service's answer as it is. Source id 0, a failed write or no service each give 0.
INT32 CWeatherServer::IsSourceInUse(INT32 sourceId) {
  if (sourceId == 0) return 0;
  CByteStorage payload;
  if (!WriteInt(payload, sourceId)) return 0;
  return static_cast<INT32>(SendCommand(WEATHER_CMD_IS_SOURCE_IN_USE, payload));
}

// Runs on the hidden window's thread and takes its own reference to the client, so a Detach on
// another thread can't free it mid-call. Empty data is ignored. WEATHER_REPLY_DATA is loaded into
// new weather data, which is passed on only when Load returns S_OK. WEATHER_REPLY_NOTICE reads its
// first four bytes low first, so 05 00 00 00 gives notice 5.
LRESULT CWeatherServer::OnServiceData(HWND, const COPYDATASTRUCT* data, void* context) {
  auto* self = static_cast<CWeatherServer*>(context);
  IWeatherClient* client = nullptr;
  {
    std::lock_guard<std::mutex> lock(self->m_callbackLock);
    client = self->m_callback;
    if (client != nullptr) client->AddRef();
  }
  if (client == nullptr) return 0;
  if (data != nullptr && data->lpData != nullptr && data->cbData > 0) {
    if (data->dwData == WEATHER_REPLY_DATA) {
      IWeatherData* received = CreateWeatherData();
      if (received != nullptr) {
        received->AddRef();
        CReadOnlyMemoryStream stream(data->lpData, data->cbData);
        if (received->Load(&stream) == S_OK) client->OnWeatherData(received);
        received->Release();
      }
    } else if (data->dwData == WEATHER_REPLY_NOTICE && data->cbData >= 4) {
      const BYTE* bytes = static_cast<const BYTE*>(data->lpData);
      const INT32 notice = static_cast<INT32>(static_cast<UINT32>(bytes[0]) | (static_cast<UINT32>(bytes[1]) << 8) |
                                              (static_cast<UINT32>(bytes[2]) << 16) |
                                              (static_cast<UINT32>(bytes[3]) << 24));
      client->OnNotice(notice);
    }
  }
  client->Release();
  return 0;
}

// PendingWeatherServer.cpp defines this same factory, so a build can link only one of the two
// files.
IWeatherServer* qor::ambrel::NewWeatherServer() { return new CWeatherServer(); }
