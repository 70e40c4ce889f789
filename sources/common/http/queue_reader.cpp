// Reading an answer: the reader thread reads and hands the bytes over, the worker waits for the
// end and bounds each read by its time limit.
#include "http/queue_reader.h"

#include <algorithm>

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

void CHttpClient::CRequestsQueue::ReaderLoop() {
  Reader& reader = *m_reader;
  for (;;) {
    unsigned long long stream;
    HINTERNET handle;
    {
      std::unique_lock<std::mutex> guard(reader.lock);
      reader.changed.wait(guard, [&] { return reader.stop || (reader.request && !reader.ended); });
      if (reader.stop) return;
      stream = reader.stream;
      handle = reader.handle;
    }
    DWORD size = 0;
    const bool failed = !InternetReadFile(handle, reader.block.get(), Reader::kBlockBytes, &size);
    {
      std::lock_guard<std::mutex> guard(reader.lock);
      // A read of an answer the worker has left belongs to no one: it is dropped, never handed to
      // a later request.
      if (reader.stop || stream != reader.stream) continue;
      reader.delivering = true;
    }
    DWORD status = HTTP_STATUS_DONE;
    const bool goOn = HandOver(stream, reader.block.get(), failed ? 0 : size, failed, &status);
    std::lock_guard<std::mutex> guard(reader.lock);
    if (stream != reader.stream) continue;
    reader.delivering = false;
    reader.progress = Clock::now();
    if (!goOn) {
      reader.ended = true;
      reader.status = status;
      reader.changed.notify_all();
    }
  }
}

bool CHttpClient::CRequestsQueue::HandOver(unsigned long long stream, const BYTE* bytes, DWORD size, bool failed,
                                           DWORD* status) {
  Reader& reader = *m_reader;
  DWORD offset = 0;
  do {
    const DWORD count = std::min(Reader::kChunkBytes, size - offset);
    EnterCriticalSection(&m_callbacksLock);
    HTTP_REQUEST* request = nullptr;
    DWORD contentLength = 0, total = 0;
    {
      std::lock_guard<std::mutex> guard(reader.lock);
      if (stream == reader.stream) {
        request = reader.request;
        contentLength = reader.contentLength;
        reader.total += count;
        total = reader.total;
      }
    }
    if (!request) {  // the worker has given up on this answer
      LeaveCriticalSection(&m_callbacksLock);
      return false;
    }
    // Nobody waits for the answer of a cancelled request; reading on would only hold the queue.
    if (request->state == HTTP_REQUEST_CANCELLED || m_stop) {
      LeaveCriticalSection(&m_callbacksLock);
      *status = HTTP_STATUS_CANCELLED;
      return false;
    }
    if (failed) {
      *status = ReportReadFailure(request, contentLength, total);
      LeaveCriticalSection(&m_callbacksLock);
      return false;
    }
    if (size == 0) {
      LeaveCriticalSection(&m_callbacksLock);
      *status = total > 0 ? HTTP_STATUS_DONE : HTTP_STATUS_EMPTY_ANSWER;
      return false;
    }
    const BOOL accepted = Notify(request, HTTP_STATUS_DONE, HTTP_EVENT_CHUNK, std::max(contentLength, total), total,
                                 bytes + offset, count);
    LeaveCriticalSection(&m_callbacksLock);
    if (!accepted) {
      *status = HTTP_STATUS_REFUSED;
      return false;
    }
    offset += count;
  } while (offset < size);
  return true;
}

DWORD CHttpClient::CRequestsQueue::ReportReadFailure(HTTP_REQUEST* request, DWORD contentLength, DWORD total) {
  static const BYTE kNoBytes[1] = {};
  return Notify(request, HTTP_STATUS_READ_FAILED, HTTP_EVENT_CHUNK, std::max(contentLength, total), total, kNoBytes, 0)
             ? HTTP_STATUS_READ_FAILED
             : HTTP_STATUS_REFUSED;
}

DWORD CHttpClient::CRequestsQueue::ReadAnswer(HINTERNET handle, HTTP_REQUEST* request, DWORD contentLength) {
  Reader& reader = *m_reader;
  EnterCriticalSection(&m_callbacksLock);
  {
    std::lock_guard<std::mutex> guard(reader.lock);
    ++reader.stream;
    reader.handle = handle;
    reader.request = request;
    reader.contentLength = contentLength;
    reader.total = 0;
    reader.ended = false;
    reader.delivering = false;
    reader.status = HTTP_STATUS_DONE;
    reader.progress = Clock::now();
    reader.changed.notify_all();
  }
  LeaveCriticalSection(&m_callbacksLock);

  bool gaveUp = false;
  {
    std::unique_lock<std::mutex> guard(reader.lock);
    for (;;) {
      if (reader.ended || reader.stop) break;
      // Time the requester spends on the chunks is not the connection's.
      const Clock::time_point limit = (reader.delivering ? Clock::now() : reader.progress) + Reader::kReadLimit;
      if (!reader.delivering && Clock::now() >= limit) {
        gaveUp = true;
        break;
      }
      reader.changed.wait_until(guard, limit);
    }
  }

  // The answer is left with the callbacks lock held, so no chunk of it follows.
  EnterCriticalSection(&m_callbacksLock);
  DWORD status;
  DWORD total;
  {
    std::lock_guard<std::mutex> guard(reader.lock);
    const bool ended = reader.ended;
    status = reader.ended ? reader.status : HTTP_STATUS_CANCELLED;
    total = reader.total;
    ++reader.stream;
    reader.handle = nullptr;
    reader.request = nullptr;
    gaveUp = gaveUp && !ended;
  }
  if (gaveUp) {
    status = request->state == HTTP_REQUEST_CANCELLED || m_stop ? HTTP_STATUS_CANCELLED
                                                                 : ReportReadFailure(request, contentLength, total);
  }
  LeaveCriticalSection(&m_callbacksLock);
  return status;
}
