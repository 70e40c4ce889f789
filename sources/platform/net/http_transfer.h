// One HTTP exchange carried out by libcurl on a thread of its own, read from by the caller as a
// stream: Start waits for the headers of the last answer, Read hands out the body as it
// arrives. Abort (from any thread) ends the exchange and every wait on it at once.
#pragma once

#include <win/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qor::net {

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
  void Abort();

  // The value of a header of the last answer (name without case), or false.
  bool FindHeader(const std::string& name, std::string& value) const;
  long StatusCode() const;

 private:
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static bool LeavesTls(HttpTransfer* self);  // with m_lock held, at the end of a redirect's headers
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static int OnProgress(void* self, int64_t, int64_t, int64_t, int64_t);
  void Run();
  DWORD FinalError() const;  // with m_lock held

  TransferOrder m_order;
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::string m_pending;      // body bytes not read yet
  size_t m_pendingOffset = 0;
  std::vector<std::pair<std::string, std::string>> m_headers;
  long m_status = 0;
  bool m_headersDone = false;
  bool m_finished = false;
  bool m_aborted = false;
  int m_result = 0;  // CURLcode
  bool m_refusedDowngrade = false;  // a redirect from https to http was not followed
  void* m_curl = nullptr;           // the transfer thread's handle, for its callbacks
  std::thread m_thread;
};

}  // namespace qor::net
