// One HTTP exchange carried out by libcurl on the caller's own thread, read as a stream: Start
// drives it until the headers of the last answer are in, Read until some of the body is. No
// thread of its own, so no hand-off between threads per piece of the body. Abort (from any
// thread) ends the exchange and every wait on it at once.
#pragma once

#include <win/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qor::net {

struct CurlCalls;

struct TransferOrder {
  std::string url;
  std::string method;
  std::vector<std::string> headerLines;
  std::string body;
  std::string userAgent;
  std::string proxy;        // empty: direct
  std::string extraCaFile;  // empty: the system's CA store only
  DWORD receiveTimeoutMs = 60000;
};

class HttpTransfer {
 public:
  explicit HttpTransfer(TransferOrder order);
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // Sends the request and waits for the answer's headers. ERROR_SUCCESS or a WinInet error.
  DWORD Start();
  // Up to `size` bytes of the body: *read = 0 at its end. ERROR_SUCCESS or a WinInet error.
  DWORD Read(void* buffer, DWORD size, DWORD* read);
  // The body's next bytes handed to `take` where libcurl received them (*read: how many; 0 at
  // its end). `take` refusing ends the exchange with ERROR_INTERNET_OPERATION_CANCELLED.
  DWORD ReadInPlace(const std::function<bool(const BYTE*, DWORD)>& take, DWORD* read);
  void Abort();

  // The value of a header of the last answer (name without case), or false.
  bool FindHeader(const std::string& name, std::string& value) const;
  long StatusCode() const;

 private:
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static bool LeavesTls(HttpTransfer* self);  // at the end of a redirect's headers
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static int OnProgress(void* self, int64_t, int64_t, int64_t, int64_t);
  void Configure();
  // Runs libcurl on this thread until `reached` holds, the exchange ends, it is aborted or the
  // receive timeout passes. With m_drive held.
  DWORD Drive(const std::function<bool()>& reached);
  DWORD FinalError() const;  // with m_drive held

  TransferOrder m_order;
  std::mutex m_drive;           // one thread at a time runs libcurl and owns what it fills in
  mutable std::mutex m_lock;    // the answer's headers and status, read from any thread
  std::atomic<bool> m_aborted{false};
  std::atomic<bool> m_driving{false};  // a thread runs libcurl now: an abort must wake its wait
  std::string m_pending;        // body bytes not read yet
  size_t m_pendingOffset = 0;
  bool m_paused = false;        // the body waits in libcurl until m_pending has room
  // The buffer of a read under way, filled straight from libcurl (with m_drive held).
  char* m_target = nullptr;
  size_t m_targetRoom = 0;
  size_t m_targetFilled = 0;
  // Or the taker of a read in place (with m_drive held), and what it took and whether it refused.
  const std::function<bool(const BYTE*, DWORD)>* m_taker = nullptr;
  size_t m_taken = 0;
  bool m_refused = false;
  std::vector<std::pair<std::string, std::string>> m_headers;
  long m_status = 0;
  bool m_headersDone = false;
  bool m_started = false;
  bool m_finished = false;
  int m_result = 0;  // CURLcode
  bool m_refusedDowngrade = false;  // a redirect from https to http was not followed
  const CurlCalls* m_curlCalls = nullptr;  // nullptr: libcurl could not be loaded
  std::string m_loadError;                 // why not
  void* m_curl = nullptr;           // CURL*
  void* m_multi = nullptr;          // CURLM*, also woken by Abort
  void* m_headerList = nullptr;     // curl_slist*
};

}  // namespace qor::net
