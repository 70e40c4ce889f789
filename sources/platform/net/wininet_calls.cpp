// The WinInet calls over the objects of internet_objects.h and the transfers of http_transfer.h.
#include "internet_objects.h"

#include <win/device_paths.h>
#include <win/kernel.h>
#include <win/registry.h>
#include <win/text.h>
#include <win/wininet.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace qor::net {

namespace {

// The receive time-out set with InternetSetOption on no handle; 0 means never set, and objects
// then fall back to kDefaultReceiveTimeoutMs.
std::atomic<DWORD> g_processReceiveTimeout{0};
constexpr DWORD kDefaultReceiveTimeoutMs = 60000;

// A null wide string becomes an empty string rather than a failure.
std::string Utf8(LPCWSTR text) { return text ? qor::device::ToUtf8(text) : std::string(); }
std::string Utf8(LPCWSTR text, size_t length) {
  return text ? qor::device::ToUtf8(std::u16string_view(text, length)) : std::string();
}

template <class T>
std::shared_ptr<T> Lookup(HINTERNET handle) {
  // A handle that exists but holds another kind of object reports
  // ERROR_INTERNET_INCORRECT_HANDLE_TYPE, an unknown handle ERROR_INVALID_HANDLE; either way the
  // result is null.
  auto object = qor::kernel::LookupHandleAs<T>(handle);
  if (!object) SetLastError(qor::kernel::LookupHandle(handle) ? ERROR_INTERNET_INCORRECT_HANDLE_TYPE
                                                             : ERROR_INVALID_HANDLE);
  return object;
}

// The device setting that names an extra CA file (a device path), as a host path; empty when
// the setting is missing or its file does not exist.
std::string ExtraCaFile() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\System\\Platform", 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  WCHAR path[MAX_PATH + 1] = {};
  // One WCHAR is held back from the zeroed buffer, so the value stays terminated even when the
  // registry stores it without a terminator.
  DWORD size = sizeof(path) - sizeof(WCHAR);
  DWORD type = 0;
  LONG rc = RegQueryValueExW(key, u"ExtraCACertificates", nullptr, &type, reinterpret_cast<LPBYTE>(path), &size);
  RegCloseKey(key);
  // Only a non-empty REG_SZ counts; any other type or an empty string means no extra CA file.
  if (rc != ERROR_SUCCESS || type != REG_SZ || path[0] == 0) return {};
  std::filesystem::path host = qor::device::HostPath(path);
  std::error_code error;
  // The error_code form of exists does not throw; a failure checking the path counts as a missing
  // file.
  return std::filesystem::exists(host, error) ? host.string() : std::string();
}

std::string BuildUrl(const RequestObject& request) {
  const ConnectObject& connection = request.Connection();
  std::string url = request.secure ? "https://" : "http://";
  bool ipv6 = connection.host.find(':') != std::string::npos && connection.host.front() != '[';
  url += ipv6 ? "[" + connection.host + "]" : connection.host;
  url += ":" + std::to_string(connection.port);
  // A path not starting with a slash gets one, so an empty path becomes /.
  if (request.path.empty() || request.path.front() != '/') url += '/';
  url += request.path;
  return url;
}

std::vector<std::string> SplitHeaderLines(const std::string& block) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Using <= lets an empty block run once and yield no lines; each line loses a trailing CR and
  // empty lines are dropped, so "A: 1\r\nB: 2\r\n\r\n" gives two lines.
  while (start <= block.size()) {
    size_t end = block.find('\n', start);
    std::string line = block.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

BOOL CopyText(const std::u16string& text, LPVOID buffer, LPDWORD length) {
  // Lengths are in bytes and include the terminator: "200" needs 8, and a success then reports 6,
  // the text without its terminator.
  DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
  // A null buffer counts as too small, so a caller can ask for the needed size first.
  if (!buffer || *length < needed) {
    *length = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, text.c_str(), needed);
  *length = needed - sizeof(WCHAR);
  return TRUE;
}

// The transfer of a request handle and the count read set to 0; null, with the error set, for a
// handle that is no request or has no transfer.
std::shared_ptr<HttpTransfer> TransferToReadFrom(HINTERNET hFile, LPDWORD bytesRead) {
  *bytesRead = 0;
  // The count was zeroed before the lookup, so each failure here still reports 0 bytes read; a
  // request never sent has no transfer and gives ERROR_INTERNET_INCORRECT_HANDLE_TYPE.
  auto request = Lookup<RequestObject>(hFile);
  if (!request) return nullptr;
  auto transfer = request->Transfer();
  if (!transfer) SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  return transfer;
}

BOOL ReadResult(DWORD error) {
  if (error == ERROR_SUCCESS) return TRUE;
  SetLastError(error);
  return FALSE;
}

}  // namespace

DWORD InternetObject::EffectiveReceiveTimeout() const {
  // The nearest nonzero time-out wins, walking request, connection, then session: a connection set
  // to 5000 under a session set to 30000 gives its requests 5000; with none set, the process
  // value, else 60000.
  for (const InternetObject* object = this; object; object = object->parent.get())
    if (object->receiveTimeoutMs) return object->receiveTimeoutMs;
  DWORD process = g_processReceiveTimeout.load();
  return process ? process : kDefaultReceiveTimeoutMs;
}

DWORD ProcessReceiveTimeout() { return g_processReceiveTimeout.load(); }
void SetProcessReceiveTimeout(DWORD ms) { g_processReceiveTimeout.store(ms); }

}  // namespace qor::net

using namespace qor::net;

HINTERNET InternetOpenW(LPCWSTR lpszAgent, DWORD dwAccessType, LPCWSTR lpszProxy, LPCWSTR, DWORD) {
  auto session = std::make_shared<SessionObject>();
  session->agent = Utf8(lpszAgent);
  session->accessType = dwAccessType;
  // A proxy string is kept only for INTERNET_OPEN_TYPE_PROXY, where it must be non-empty; other
  // access types ignore it.
  if (dwAccessType == INTERNET_OPEN_TYPE_PROXY) {
    if (!lpszProxy || !*lpszProxy) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    session->proxy = Utf8(lpszProxy);
  }
  return qor::kernel::InsertHandle(session);
}

HINTERNET InternetConnectW(HINTERNET hInternet, LPCWSTR lpszServerName, INTERNET_PORT nServerPort, LPCWSTR,
                           LPCWSTR, DWORD dwService, DWORD dwFlags, DWORD_PTR) {
  auto session = Lookup<SessionObject>(hInternet);
  if (!session) return nullptr;
  // Only the HTTP service with a non-empty server name is accepted.
  if (!lpszServerName || !*lpszServerName || dwService != INTERNET_SERVICE_HTTP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto connection = std::make_shared<ConnectObject>();
  connection->parent = session;
  connection->host = Utf8(lpszServerName);
  connection->secure = (dwFlags & INTERNET_FLAG_SECURE) != 0;
  // Port 0 picks the default for the scheme chosen by INTERNET_FLAG_SECURE: 443 when secure, else
  // 80.
  connection->port = nServerPort ? nServerPort
                                 : (connection->secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
  return qor::kernel::InsertHandle(connection);
}

HINTERNET HttpOpenRequestW(HINTERNET hConnect, LPCWSTR lpszVerb, LPCWSTR lpszObjectName, LPCWSTR, LPCWSTR,
                           LPCWSTR*, DWORD dwFlags, DWORD_PTR) {
  auto connection = Lookup<ConnectObject>(hConnect);
  if (!connection) return nullptr;
  auto request = std::make_shared<RequestObject>();
  request->parent = connection;
  // A null or empty verb means GET.
  request->method = lpszVerb && *lpszVerb ? Utf8(lpszVerb) : std::string("GET");
  request->path = Utf8(lpszObjectName);
  // The request is secure when either its connection or its own flags ask for it.
  request->secure = connection->secure || (dwFlags & INTERNET_FLAG_SECURE) != 0;
  return qor::kernel::InsertHandle(request);
}

BOOL HttpSendRequestW(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength, LPVOID lpOptional,
                      DWORD dwOptionalLength) {
  auto request = Lookup<RequestObject>(hRequest);
  if (!request) return FALSE;
  TransferOrder order;
  order.url = BuildUrl(*request);
  order.method = request->method;
  if (lpszHeaders) {
    // A length of (DWORD)-1 means the headers run to a NUL character.
    size_t length = dwHeadersLength == static_cast<DWORD>(-1) ? wcslen(lpszHeaders) : dwHeadersLength;
    order.headerLines = SplitHeaderLines(Utf8(lpszHeaders, length));
  }
  if (lpOptional && dwOptionalLength) order.body.assign(static_cast<const char*>(lpOptional), dwOptionalLength);
  const SessionObject& session = request->Connection().Session();
  order.userAgent = session.agent;
  if (session.accessType == INTERNET_OPEN_TYPE_PROXY) order.proxy = session.proxy;
  // The extra CA file is looked up at each secure send, so a changed setting applies from the next
  // send on.
  if (request->secure) order.extraCaFile = ExtraCaFile();
  // The time-out is resolved now, so InternetSetOption calls made after the send leave this
  // transfer unchanged.
  order.receiveTimeoutMs = request->EffectiveReceiveTimeout();

  auto transfer = std::make_shared<HttpTransfer>(std::move(order));
  {
    std::lock_guard<std::mutex> guard(request->lock);
    // A repeated send aborts the earlier transfer so a read blocked on it wakes; readers still
    // holding it keep it alive until they return.
    if (request->transfer) request->transfer->Abort();
    request->transfer = transfer;
  }
  // Start runs outside the lock and after the transfer is stored, so InternetCloseHandle can fetch
  // and abort it while it waits for the headers.
  DWORD error = transfer->Start();
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL HttpQueryInfoW(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID lpBuffer, LPDWORD lpdwBufferLength, LPDWORD) {
  auto request = Lookup<RequestObject>(hRequest);
  if (!request) return FALSE;
  if (!lpdwBufferLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto transfer = request->Transfer();
  if (!transfer) {
    SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
    return FALSE;
  }
  bool asNumber = (dwInfoLevel & HTTP_QUERY_FLAG_NUMBER) != 0;
  std::string value;
  // The low 16 bits choose the information; HTTP_QUERY_FLAG_NUMBER asks for it as a DWORD instead
  // of text.
  switch (dwInfoLevel & 0xFFFF) {
    case HTTP_QUERY_STATUS_CODE:
      value = std::to_string(transfer->StatusCode());
      break;
    case HTTP_QUERY_CONTENT_LENGTH:
      if (!transfer->FindHeader("Content-Length", value)) {
        SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
        return FALSE;
      }
      break;
    case HTTP_QUERY_CONTENT_TYPE:
      if (!transfer->FindHeader("Content-Type", value)) {
        SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
        return FALSE;
      }
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  if (asNumber) {
    if (!lpBuffer || *lpdwBufferLength < sizeof(DWORD)) {
      *lpdwBufferLength = sizeof(DWORD);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    // Text that is not a decimal number becomes 0; a Content-Length of 1234 gives 1234.
    DWORD number = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
    std::memcpy(lpBuffer, &number, sizeof(number));
    *lpdwBufferLength = sizeof(DWORD);
    return TRUE;
  }
  return CopyText(qor::device::FromUtf8(value), lpBuffer, lpdwBufferLength);
}

BOOL InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead, LPDWORD lpdwNumberOfBytesRead) {
  if (!lpdwNumberOfBytesRead || (!lpBuffer && dwNumberOfBytesToRead)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto transfer = TransferToReadFrom(hFile, lpdwNumberOfBytesRead);
  return transfer && ReadResult(transfer->Read(lpBuffer, dwNumberOfBytesToRead, lpdwNumberOfBytesRead));
}

BOOL qor::net::InternetReadFileInPlace(HINTERNET hFile, const AnswerBytesSink& take, LPDWORD lpdwNumberOfBytesRead) {
  if (!lpdwNumberOfBytesRead || !take) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto transfer = TransferToReadFrom(hFile, lpdwNumberOfBytesRead);
  return transfer && ReadResult(transfer->ReadInPlace(take, lpdwNumberOfBytesRead));
}

BOOL InternetSetOptionW(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength) {
  // Every option is read as a DWORD, so a shorter buffer fails before the option is looked at.
  if (!lpBuffer || dwBufferLength < sizeof(DWORD)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD value;
  std::memcpy(&value, lpBuffer, sizeof(value));
  std::shared_ptr<InternetObject> object;
  // A null handle addresses the process; a non-null one must be a live internet handle.
  if (hInternet) {
    object = Lookup<InternetObject>(hInternet);
    if (!object) return FALSE;
  }
  switch (dwOption) {
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
      if (object)
        object->receiveTimeoutMs = value;
      else
        SetProcessReceiveTimeout(value);
      return TRUE;
    case INTERNET_OPTION_SECURITY_FLAGS:
      if (!object) break;
      // Recorded and reported back; certificate checks stay on whatever is asked (see header).
      object->securityFlags = value;
      return TRUE;
    // Accepted and ignored: these time-outs have no effect on transfers.
    case INTERNET_OPTION_CONNECT_TIMEOUT:
    case INTERNET_OPTION_SEND_TIMEOUT:
      return TRUE;
    default:
      break;
  }
  SetLastError(ERROR_INTERNET_INVALID_OPTION);
  return FALSE;
}

BOOL InternetQueryOptionW(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, LPDWORD lpdwBufferLength) {
  if (!lpdwBufferLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::shared_ptr<InternetObject> object;
  if (hInternet) {
    object = Lookup<InternetObject>(hInternet);
    if (!object) return FALSE;
  }
  DWORD value = 0;
  switch (dwOption) {
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
      // With no handle the raw process value is returned, 0 when never set, while a handle reports
      // the time-out its transfers would use.
      value = object ? object->EffectiveReceiveTimeout() : ProcessReceiveTimeout();
      break;
    case INTERNET_OPTION_SECURITY_FLAGS: {
      if (!object) {
        SetLastError(ERROR_INTERNET_INVALID_OPTION);
        return FALSE;
      }
      value = object->securityFlags;
      auto* request = dynamic_cast<RequestObject*>(object.get());
      // A secure request reports SECURITY_FLAG_SECURE along with whatever flags were set on it.
      if (request && request->secure) value |= SECURITY_FLAG_SECURE;
      break;
    }
    default:
      SetLastError(ERROR_INTERNET_INVALID_OPTION);
      return FALSE;
  }
  // The option is checked before the buffer, so an unknown option fails with
  // ERROR_INTERNET_INVALID_OPTION even on a size query.
  if (!lpBuffer || *lpdwBufferLength < sizeof(DWORD)) {
    *lpdwBufferLength = sizeof(DWORD);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(lpBuffer, &value, sizeof(value));
  *lpdwBufferLength = sizeof(DWORD);
  return TRUE;
}

BOOL InternetCloseHandle(HINTERNET hInternet) {
  auto object = Lookup<InternetObject>(hInternet);
  if (!object) return FALSE;
  if (auto* request = dynamic_cast<RequestObject*>(object.get())) {
    // A read blocked in another thread ends now; the transfer itself goes with its last user.
    if (auto transfer = request->Transfer()) transfer->Abort();
  }
  // Removing the handle drops only the table's reference: children hold their parent through
  // parent, so a session closed before its requests stays alive for them.
  qor::kernel::RemoveHandle(hInternet);
  return TRUE;
}
