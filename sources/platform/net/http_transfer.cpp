/*
 * Runs one HTTP exchange through libcurl's multi interface, driven only inside the caller's own
 * Start, Read and ReadInPlace calls rather than by a thread of its own. Construction loads libcurl
 * and makes the multi handle. Start creates and configures the easy handle, then drives until the
 * final answer's headers are in. Read copies the body into the waiting caller's buffer or from a
 * bounded pending buffer, while ReadInPlace passes it to a callback straight from libcurl's
 * buffer. The static callbacks run inside multi_perform and meet the caller through fields set
 * before Drive and cleared after it; Abort sets a flag that every loop and callback checks.
 */
#include "http_transfer.h"
#include "redirect_policy.h"

#include "curl_library.h"

#include <win/device_paths.h>
#include <win/kernel.h>
#include <win/wininet.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace qor::net {

namespace {

// The body waiting to be read is bounded so that a slow reader slows the download instead of
// holding the whole answer in memory.
constexpr size_t kMaxPendingBytes = 256 * 1024;
constexpr long kReceiveBufferBytes = 256 * 1024;

// Returns an empty string when the text is only whitespace. For example, "  Location: x\r\n" gives
// "Location: x".
std::string TrimSpaces(std::string text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  size_t last = text.find_last_not_of(" \t\r\n");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// An answer with one of these statuses plus a Location header counts as followed, so its headers
// are not the final ones.
bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// Construction never fails. A load failure is kept in m_loadError for Start to report, and a null
// m_multi is turned into a failed start later.
HttpTransfer::HttpTransfer(TransferOrder order) : m_order(std::move(order)) {
  m_curlCalls = LoadedCurl(m_loadError);
  if (m_curlCalls) m_multi = m_curlCalls->multi_init();
}

// The easy handle leaves the multi before it is cleaned up, and the multi goes last. The header
// list is freed only after the easy handle that refers to it is gone.
HttpTransfer::~HttpTransfer() {
  if (!m_curlCalls) return;
  if (m_curl) {
    if (m_multi) m_curlCalls->multi_remove_handle(static_cast<CURLM*>(m_multi), static_cast<CURL*>(m_curl));
    m_curlCalls->easy_cleanup(static_cast<CURL*>(m_curl));
  }
  if (m_multi) m_curlCalls->multi_cleanup(static_cast<CURLM*>(m_multi));
  m_curlCalls->slist_free_all(static_cast<curl_slist*>(m_headerList));
}

DWORD HttpTransfer::Start() {
  std::lock_guard<std::mutex> drive(m_drive);
  if (m_aborted) return ERROR_INTERNET_OPERATION_CANCELLED;
  if (!m_curlCalls) {
    // No libcurl: every transfer fails, each saying why where a developer looks.
    OutputDebugStringW(qor::device::FromUtf8("Internet: " + m_loadError + "\n").c_str());
    return ERROR_INTERNET_INTERNAL_ERROR;
  }
  // Only the first call creates the handle. If easy_init fails or m_multi is missing, the transfer
  // is marked finished with CURLE_FAILED_INIT, which FinalError maps to
  // ERROR_INTERNET_CONNECTION_ABORTED through its default case.
  if (!m_started) {
    m_started = true;
    m_curl = m_curlCalls->easy_init();
    if (!m_curl || !m_multi) {
      m_finished = true;
      m_result = CURLE_FAILED_INIT;
      return FinalError();
    }
    Configure();
    m_curlCalls->multi_add_handle(static_cast<CURLM*>(m_multi), static_cast<CURL*>(m_curl));
  }
  DWORD error = Drive([this] { return m_headersDone; });
  // A timeout aborts the transfer, so later calls return cancelled instead of resuming it.
  if (error == ERROR_INTERNET_TIMEOUT) Abort();
  if (error != ERROR_SUCCESS) return error;
  if (m_headersDone) return ERROR_SUCCESS;
  // The transfer finished before a final answer's headers arrived, so libcurl's result decides the
  // error.
  return FinalError();
}

DWORD HttpTransfer::Read(void* buffer, DWORD size, DWORD* read) {
  *read = 0;
  std::lock_guard<std::mutex> drive(m_drive);
  if (m_aborted) return ERROR_INTERNET_OPERATION_CANCELLED;
  if (!m_curlCalls) return ERROR_INTERNET_INTERNAL_ERROR;
  if (!m_started) return ERROR_INTERNET_INCORRECT_HANDLE_TYPE;
  // The direct path is taken only when nothing is pending. Drive stops once bytes land in the
  // caller's buffer, or once OnBody has kept an overflow in m_pending.
  if (m_pendingOffset == m_pending.size() && size > 0) {
    // Nothing kept: the body goes straight from libcurl into the caller's buffer.
    m_target = static_cast<char*>(buffer);
    m_targetRoom = size;
    m_targetFilled = 0;
    DWORD error = Drive([this] { return m_targetFilled > 0 || m_pendingOffset < m_pending.size(); });
    const size_t filled = m_targetFilled;
    // The target is cleared before returning, so body bytes arriving in a later drive go to
    // m_pending rather than into a buffer the caller has taken back.
    m_target = nullptr;
    m_targetRoom = 0;
    m_targetFilled = 0;
    if (error != ERROR_SUCCESS) return error;
    if (filled > 0) {
      *read = static_cast<DWORD>(filled);
      return ERROR_SUCCESS;
    }
  }
  // Serves pending bytes in order. With 1000 bytes pending and a size of 300, reads return 300,
  // 300, 300 and 100, and the last one empties and resets the buffer.
  size_t available = m_pending.size() - m_pendingOffset;
  // Zero bytes with ERROR_SUCCESS means the body ended cleanly.
  if (available == 0) return m_result == CURLE_OK ? ERROR_SUCCESS : FinalError();
  size_t count = std::min<size_t>(available, size);
  std::memcpy(buffer, m_pending.data() + m_pendingOffset, count);
  m_pendingOffset += count;
  if (m_pendingOffset == m_pending.size()) {
    m_pending.clear();
    m_pendingOffset = 0;
  }
  *read = static_cast<DWORD>(count);
  return ERROR_SUCCESS;
}

DWORD HttpTransfer::ReadInPlace(const std::function<bool(const BYTE*, DWORD)>& take, DWORD* read) {
  *read = 0;
  std::lock_guard<std::mutex> drive(m_drive);
  if (m_aborted) return ERROR_INTERNET_OPERATION_CANCELLED;
  if (!m_curlCalls) return ERROR_INTERNET_INTERNAL_ERROR;
  if (!m_started) return ERROR_INTERNET_INCORRECT_HANDLE_TYPE;
  // All pending bytes, up to 0x7FFFFFFF, go to take in one call and are dropped whether or not it
  // accepts them. A refusal aborts the transfer.
  if (m_pendingOffset < m_pending.size()) {
    // Bytes that came with the answer's head, before anyone read, go from where they were kept.
    const size_t count = std::min<size_t>(m_pending.size() - m_pendingOffset, 0x7FFFFFFF);
    const bool taken = take(reinterpret_cast<const BYTE*>(m_pending.data() + m_pendingOffset), static_cast<DWORD>(count));
    m_pending.clear();
    m_pendingOffset = 0;
    *read = static_cast<DWORD>(count);
    if (taken) return ERROR_SUCCESS;
    Abort();
    return ERROR_INTERNET_OPERATION_CANCELLED;
  }
  // m_taker points at the caller's function only while Drive runs, and OnBody calls it directly.
  m_taker = &take;
  m_taken = 0;
  m_refused = false;
  DWORD error = Drive([this] { return m_taken > 0 || m_refused; });
  const bool refused = m_refused;
  *read = static_cast<DWORD>(m_taken);
  m_taker = nullptr;
  m_taken = 0;
  m_refused = false;
  if (refused) {
    Abort();
    return ERROR_INTERNET_OPERATION_CANCELLED;
  }
  if (error != ERROR_SUCCESS) return error;
  if (*read > 0) return ERROR_SUCCESS;
  return m_result == CURLE_OK ? ERROR_SUCCESS : FinalError();
}

DWORD HttpTransfer::Drive(const std::function<bool()>& reached) {
  // The flag tells Abort whether a poll may need waking. The guard object clears it on every
  // return path.
  m_driving = true;
  struct Driving {
    std::atomic<bool>& flag;
    ~Driving() { flag = false; }
  } driving{m_driving};
  auto* multi = static_cast<CURLM*>(m_multi);
  // The receive timeout runs from the start of this drive, so each call gets the full limit, not
  // the transfer as a whole.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_order.receiveTimeoutMs);
  for (;;) {
    if (m_aborted) return ERROR_INTERNET_OPERATION_CANCELLED;
    if (reached() || m_finished) return ERROR_SUCCESS;
    if (m_paused) {
      // Only driven once what was read is gone, so there is room for the held-back body.
      m_paused = false;
      m_curlCalls->easy_pause(static_cast<CURL*>(m_curl), CURLPAUSE_CONT);
    }
    int running = 0;
    // A failing multi_perform ends the transfer with CURLE_FAILED_INIT.
    if (m_curlCalls->multi_perform(multi, &running) != CURLM_OK) {
      m_finished = true;
      m_result = CURLE_FAILED_INIT;
    }
    int left = 0;
    // All queued messages are drained, and a CURLMSG_DONE message carries the transfer's final
    // result.
    while (CURLMsg* message = m_curlCalls->multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      m_finished = true;
      m_result = message->data.result;
    }
    // The callbacks inside multi_perform may have changed the flags, so they are checked again
    // before waiting.
    if (m_aborted) return ERROR_INTERNET_OPERATION_CANCELLED;
    if (reached() || m_finished) return ERROR_SUCCESS;
    auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (remaining.count() <= 0) return ERROR_INTERNET_TIMEOUT;
    // A paused body waits for a read, not for the socket.
    if (!m_paused) m_curlCalls->multi_poll(multi, nullptr, 0, static_cast<int>(std::min<int64_t>(remaining.count(), 60000)), nullptr);
  }
}

// The callbacks see the flag: OnHeader and OnBody return 0 and OnProgress returns 1. libcurl then
// ends with a result that FinalError maps to ERROR_INTERNET_OPERATION_CANCELLED.
void HttpTransfer::Abort() {
  m_aborted = true;
  // Ends a wait for the socket in the thread that drives the exchange. With none driving there is
  // no wait to end (a transfer closed after its end, say): the next drive looks at the flag first.
  if (m_multi && m_driving) m_curlCalls->multi_wakeup(static_cast<CURLM*>(m_multi));
}

// Matches names ignoring case and returns the first match, searching only the headers of the
// latest answer.
bool HttpTransfer::FindHeader(const std::string& name, std::string& value) const {
  std::lock_guard<std::mutex> guard(m_lock);
  for (const auto& header : m_headers) {
    if (strcasecmp(header.first.c_str(), name.c_str()) == 0) {
      value = header.second;
      return true;
    }
  }
  return false;
}

long HttpTransfer::StatusCode() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_status;
}

DWORD HttpTransfer::FinalError() const {
  // A refused downgrade wins over the curl result that the refusal itself caused.
  if (m_refusedDowngrade) return ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR;
  switch (m_result) {
    case CURLE_OK:
      return ERROR_SUCCESS;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
      return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
      return ERROR_INTERNET_TIMEOUT;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return ERROR_INTERNET_INVALID_URL;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return ERROR_INTERNET_SEC_CERT_ERRORS;
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR:
      // The same curl results mean cancelled after Abort, and a dropped connection otherwise.
      return m_aborted ? ERROR_INTERNET_OPERATION_CANCELLED : ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_WEIRD_SERVER_REPLY:
      return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    default:
      return ERROR_INTERNET_CONNECTION_ABORTED;
  }
}

// Compares the URL being left with the Location header. It answers false when either one is
// unavailable.
bool HttpTransfer::LeavesTls(HttpTransfer* self) {
  const char* current = nullptr;
  if (self->m_curlCalls->easy_getinfo(static_cast<CURL*>(self->m_curl), CURLINFO_EFFECTIVE_URL, &current) != CURLE_OK || !current)
    return false;
  for (const auto& header : self->m_headers)
    if (strcasecmp(header.first.c_str(), "Location") == 0) return RedirectLeavesTls(current, header.second);
  return false;
}

size_t HttpTransfer::OnHeader(char* data, size_t size, size_t count, void* context) {
  auto* self = static_cast<HttpTransfer*>(context);
  std::string line(data, size * count);
  if (self->m_aborted) return 0;
  std::lock_guard<std::mutex> guard(self->m_lock);
  // Parses the status after the first space, so "HTTP/1.1 302 Found" gives 302. A status line with
  // no space gives 0.
  if (line.compare(0, 5, "HTTP/") == 0) {
    // A new answer (after a redirect or an interim answer): its headers replace the last ones.
    self->m_headers.clear();
    size_t space = line.find(' ');
    self->m_status = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
    return size * count;
  }
  std::string trimmed = TrimSpaces(line);
  // A blank line ends one answer's headers. A 100 answer is interim, and a 302 with Location is
  // followed, so neither sets m_headersDone; a 200 does.
  if (trimmed.empty()) {
    bool followed = IsRedirect(self->m_status) &&
                    std::any_of(self->m_headers.begin(), self->m_headers.end(),
                                [](const auto& h) { return strcasecmp(h.first.c_str(), "Location") == 0; });
    bool interim = self->m_status >= 100 && self->m_status < 200;
    if (followed && LeavesTls(self)) {
      self->m_refusedDowngrade = true;
      // Returning 0 makes libcurl stop the transfer, so the https-to-http redirect is never
      // followed.
      return 0;
    }
    if (!followed && !interim) self->m_headersDone = true;
    return size * count;
  }
  // Lines without a colon are dropped.
  size_t colon = trimmed.find(':');
  if (colon != std::string::npos)
    self->m_headers.emplace_back(TrimSpaces(trimmed.substr(0, colon)), TrimSpaces(trimmed.substr(colon + 1)));
  return size * count;
}

size_t HttpTransfer::OnBody(char* data, size_t size, size_t count, void* context) {
  auto* self = static_cast<HttpTransfer*>(context);
  if (self->m_aborted) return 0;
  const size_t length = size * count;
  if (self->m_taker) {
    // A read in place: the bytes go to the reader from libcurl's own buffer.
    if (self->m_refused) return 0;
    if (length && !(*self->m_taker)(reinterpret_cast<const BYTE*>(data), static_cast<DWORD>(length))) {
      self->m_refused = true;
      return 0;
    }
    self->m_taken += length;
    // Body bytes also mark the headers done, so a Start waiting on that flag stops once the body
    // begins.
    self->m_headersDone = true;
    return length;
  }
  size_t taken = 0;
  // With a read waiting for 4096 bytes and a 10000-byte chunk arriving, 4096 go to the caller and
  // 5904 are kept. Since the limit is checked before appending, pending can pass 256 KiB by one
  // chunk before the next chunk pauses.
  if (self->m_targetRoom > self->m_targetFilled) {
    // A read waits: it takes what fits, and the rest is kept for the next one.
    taken = std::min(length, self->m_targetRoom - self->m_targetFilled);
    std::memcpy(self->m_target + self->m_targetFilled, data, taken);
    self->m_targetFilled += taken;
  } else if (self->m_pending.size() - self->m_pendingOffset >= kMaxPendingBytes) {
    self->m_paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  self->m_pending.append(data + taken, length - taken);
  self->m_headersDone = true;
  return length;
}

// Lets an abort end the transfer even while no data is flowing.
int HttpTransfer::OnProgress(void* context, int64_t, int64_t, int64_t, int64_t) {
  return static_cast<HttpTransfer*>(context)->m_aborted ? 1 : 0;
}

void HttpTransfer::Configure() {
  auto* curl = static_cast<CURL*>(m_curl);
  curl_slist* headers = nullptr;
  {
    m_curlCalls->easy_setopt(curl, CURLOPT_URL, m_order.url.c_str());
    // Requests HTTP/1.0.
    m_curlCalls->easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    m_curlCalls->easy_setopt(curl, CURLOPT_USERAGENT, m_order.userAgent.c_str());
    m_curlCalls->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    m_curlCalls->easy_setopt(curl, CURLOPT_MAXREDIRS, 20L);
    m_curlCalls->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // The answer's bytes are delivered as the server sent them.
    m_curlCalls->easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    m_curlCalls->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Large reads: a big answer costs a few dozen socket reads and body calls, not hundreds.
    m_curlCalls->easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    // The proxy is always set, so an empty text means no proxy rather than one taken from the
    // environment.
    m_curlCalls->easy_setopt(curl, CURLOPT_PROXY, m_order.proxy.c_str());
    m_curlCalls->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    m_curlCalls->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_order.extraCaFile.empty()) {
      // The extra file joins the system's store rather than replacing it.
      m_curlCalls->easy_setopt(curl, CURLOPT_CAINFO, m_order.extraCaFile.c_str());
      m_curlCalls->easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    // Rounds up to whole seconds, so 2500 ms gives 3. A zero timeout still gets a 1-second
    // minimum, because a transfer slower than 1 byte per second for that long is ended.
    long seconds = static_cast<long>((m_order.receiveTimeoutMs + 999) / 1000);
    m_curlCalls->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_order.receiveTimeoutMs));
    m_curlCalls->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    m_curlCalls->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds > 0 ? seconds : 1L);

    m_curlCalls->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, m_order.method.c_str());
    // A POST with an empty body still sends a zero-length body. The explicit size lets the body
    // contain zero bytes.
    if (!m_order.body.empty() || m_order.method == "POST") {
      m_curlCalls->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_order.body.size()));
      m_curlCalls->easy_setopt(curl, CURLOPT_POSTFIELDS, m_order.body.c_str());
    }
    for (const auto& line : m_order.headerLines) headers = m_curlCalls->slist_append(headers, line.c_str());
    // Nothing added that the caller did not give, apart from what HTTP/1.0 needs.
    headers = m_curlCalls->slist_append(headers, "Expect:");
    headers = m_curlCalls->slist_append(headers, "Accept:");
    m_curlCalls->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    m_curlCalls->easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
    m_curlCalls->easy_setopt(curl, CURLOPT_HEADERDATA, this);
    m_curlCalls->easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
    m_curlCalls->easy_setopt(curl, CURLOPT_WRITEDATA, this);
    m_curlCalls->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::OnProgress);
    m_curlCalls->easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    m_curlCalls->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  // Kept so the destructor can free the list after the easy handle stops using it.
  m_headerList = headers;
}

}  // namespace qor::net
