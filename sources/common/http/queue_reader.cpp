// Reading an answer: the worker reads and hands the bytes over, the watchdog bounds each read and
// the whole transfer by their time limits.
#include "http/queue_reader.h"

#include <algorithm>

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

void CHttpClient::CRequestsQueue::WatchLoop(Lane& lane) {
  Watchdog& watch = lane.watch;
  const auto readLimit = std::chrono::milliseconds(m_limits.readMs);
  const auto answerLimit = std::chrono::milliseconds(m_limits.answerMs);
  std::unique_lock<std::mutex> guard(watch.lock);
  auto closeFinished = [&] {
    std::vector<HINTERNET> closing;
    closing.swap(watch.toClose);
    guard.unlock();
    for (HINTERNET handle : closing) InternetCloseHandle(handle);
    guard.lock();
  };
  while (!watch.stop) {
    if (!watch.toClose.empty()) {
      closeFinished();
      continue;
    }
    if (!watch.handle || watch.cut) {
      watch.sleeping = true;
      watch.changed.wait(guard);
      watch.sleeping = false;
      continue;
    }
    // Between reads the next one cannot begin before now, so its limit is no earlier than this;
    // waking early only means looking again.
    const Clock::time_point now = Clock::now();
    const Clock::time_point limit =
        std::min((watch.reading ? watch.readStart : now) + readLimit, watch.transferStart + answerLimit);
    if (watch.reading && now >= limit) {
      CloseActiveRequest(lane, watch.handle);
      watch.cut = true;
      continue;
    }
    watch.changed.wait_until(guard, limit);
  }
  // The queue is ending: what the worker left so far goes now, what it leaves later goes when
  // both threads have been joined.
  closeFinished();
}

void CHttpClient::CRequestsQueue::CloseActiveRequest(Lane& lane, HINTERNET expected) {
  std::lock_guard<std::mutex> guard(lane.activeLock);
  if (!lane.activeRequest || lane.activeClosed || (expected && lane.activeRequest != expected)) return;
  InternetCloseHandle(lane.activeRequest);
  lane.activeClosed = true;
}

void CHttpClient::CRequestsQueue::BeginWatch(Lane& lane, HINTERNET handle) {
  Watchdog& watch = lane.watch;
  bool wake;
  {
    std::lock_guard<std::mutex> guard(watch.lock);
    watch.handle = handle;
    watch.cut = false;
    watch.transferStart = watch.readStart = Clock::now();
    watch.reading = true;
    wake = watch.sleeping;
  }
  if (wake) watch.changed.notify_one();
}

bool CHttpClient::CRequestsQueue::EndRead(Lane& lane) {
  std::lock_guard<std::mutex> guard(lane.watch.lock);
  lane.watch.reading = false;
  return !lane.watch.cut;
}

void CHttpClient::CRequestsQueue::EndWatch(Lane& lane) {
  std::lock_guard<std::mutex> guard(lane.watch.lock);
  lane.watch.handle = nullptr;
  lane.watch.reading = false;
}

DWORD CHttpClient::CRequestsQueue::ReadAnswer(Lane& lane, HINTERNET handle, HTTP_REQUEST* request,
                                              DWORD contentLength) {
  Watchdog& watch = lane.watch;
  Answer answer{request, contentLength};
  for (;;) {
    bool failed = false;
    {
      std::lock_guard<std::mutex> guard(watch.lock);
      // Whatever a cut read brought, the handle is gone: the answer cannot go on.
      failed = watch.cut;
      watch.reading = !failed;
      watch.readStart = Clock::now();
    }
    // The bytes go to the requester from where the connection received them. A read ends when
    // its first bytes are there: the time the requester spends on them is not the read's.
    bool readEnded = failed;
    bool goOn = true;
    auto take = [&](const BYTE* bytes, DWORD size) {
      if (!readEnded) {
        readEnded = true;
        if (!EndRead(lane)) return false;  // cut meanwhile: the read fails
      }
      goOn = HandOver(answer, bytes, size, false);
      return goOn;
    };
    DWORD size = 0;
    if (!failed) failed = !qor::net::InternetReadFileInPlace(handle, take, &size);
    if (!readEnded && !EndRead(lane)) failed = true;
    // A requester that refused, or a request cancelled, ended the answer with its status.
    if (!goOn) break;
    if (failed || size == 0) {
      HandOver(answer, nullptr, 0, failed);
      break;
    }
  }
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
