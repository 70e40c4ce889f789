// Reading an answer: the worker reads and hands the bytes over, the watchdog bounds each read by
// its time limit.
#include "http/queue_reader.h"

#include <algorithm>

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

void CHttpClient::CRequestsQueue::WatchLoop() {
  Watchdog& watch = *m_watchdog;
  std::unique_lock<std::mutex> guard(watch.lock);
  while (!watch.stop) {
    if (!watch.handle || watch.cut) {
      watch.sleeping = true;
      watch.changed.wait(guard);
      watch.sleeping = false;
      continue;
    }
    // Between reads the next one cannot begin before now, so its limit is no earlier than this;
    // waking early only means looking again.
    const Clock::time_point now = Clock::now();
    const Clock::time_point limit = (watch.reading ? watch.readStart : now) + Watchdog::kReadLimit;
    if (watch.reading && now >= limit) {
      CloseActiveRequest(watch.handle);
      watch.cut = true;
      continue;
    }
    watch.changed.wait_until(guard, limit);
  }
}

void CHttpClient::CRequestsQueue::CloseActiveRequest(HINTERNET expected) {
  std::lock_guard<std::mutex> guard(m_activeLock);
  if (!m_activeRequest || m_activeClosed || (expected && m_activeRequest != expected)) return;
  InternetCloseHandle(m_activeRequest);
  m_activeClosed = true;
}

DWORD CHttpClient::CRequestsQueue::ReadAnswer(HINTERNET handle, HTTP_REQUEST* request, DWORD contentLength) {
  Watchdog& watch = *m_watchdog;
  bool wake;
  {
    std::lock_guard<std::mutex> guard(watch.lock);
    watch.handle = handle;
    watch.reading = false;
    watch.cut = false;
    wake = watch.sleeping;
  }
  if (wake) watch.changed.notify_one();

  Answer answer{request, contentLength};
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(watch.lock);
      watch.reading = true;
      watch.readStart = Clock::now();
    }
    DWORD size = 0;
    bool failed = !InternetReadFile(handle, m_readBlock.get(), Answer::kReadBytes, &size);
    {
      std::lock_guard<std::mutex> guard(watch.lock);
      watch.reading = false;
      // Whatever a cut read brought, the handle is gone: the answer cannot go on.
      if (watch.cut) failed = true;
    }
    if (!HandOver(answer, m_readBlock.get(), failed ? 0 : size, failed)) break;
  }

  std::lock_guard<std::mutex> guard(watch.lock);
  watch.handle = nullptr;
  return answer.status;
}

bool CHttpClient::CRequestsQueue::HandOver(Answer& answer, const BYTE* bytes, DWORD size, bool failed) {
  HTTP_REQUEST* request = answer.request;
  DWORD offset = 0;
  do {
    const DWORD count = std::min(Answer::kChunkBytes, size - offset);
    EnterCriticalSection(&m_callbacksLock);
    // Nobody waits for the answer of a cancelled request; reading on would only hold the queue.
    if (request->state == HTTP_REQUEST_CANCELLED || m_stop) {
      LeaveCriticalSection(&m_callbacksLock);
      answer.status = HTTP_STATUS_CANCELLED;
      return false;
    }
    if (failed) {
      answer.status = ReportReadFailure(request, answer.contentLength, answer.total);
      LeaveCriticalSection(&m_callbacksLock);
      return false;
    }
    if (size == 0) {
      LeaveCriticalSection(&m_callbacksLock);
      answer.status = answer.total > 0 ? HTTP_STATUS_DONE : HTTP_STATUS_EMPTY_ANSWER;
      return false;
    }
    answer.total += count;
    const BOOL accepted = Notify(request, HTTP_STATUS_DONE, HTTP_EVENT_CHUNK,
                                 std::max(answer.contentLength, answer.total), answer.total, bytes + offset, count);
    LeaveCriticalSection(&m_callbacksLock);
    if (!accepted) {
      answer.status = HTTP_STATUS_REFUSED;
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
