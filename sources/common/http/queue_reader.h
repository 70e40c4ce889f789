// Reading an answer on the request queue's worker, and the watchdog that bounds each read.
#pragma once

#include "http/requests_queue.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// The worker performs the blocking reads of an answer and hands each read to the requester
// itself, in chunks of at most 4096 bytes: the bytes go from the connection to the requester with
// no thread waiting for another. The watchdog thread only watches. The worker notes under its lock
// when each read begins and ends, and wakes it only when an answer starts while it sleeps with no
// limit: a watchdog waiting with a limit needs no word, as no read begun after it last looked can
// be due before that limit. A read that brings nothing for 15000 ms (time the requester spends on
// the chunks does not count) is cut short by closing the transfer's request handle, which ends a
// blocking read at once. The watchdog cuts only with its lock held and a read of the current
// answer under way, and the worker leaves an answer under the same lock, so a handle is never
// closed under a later answer.
struct CHttpClient::CRequestsQueue::Watchdog {
  static constexpr std::chrono::milliseconds kReadLimit{15000};

  std::mutex lock;
  std::condition_variable changed;
  HINTERNET handle = nullptr;  // whose answer is being read; null between answers
  bool reading = false;        // a read of it is under way, begun at `readStart`
  std::chrono::steady_clock::time_point readStart;
  bool cut = false;  // the watchdog closed `handle`: the worker must not touch it again
  bool sleeping = false;  // the watchdog waits with no limit: the next answer must wake it
  bool stop = false;
};

// One answer while the worker reads it.
struct CHttpClient::CRequestsQueue::Answer {
  static constexpr DWORD kReadBytes = 64 * 1024;  // the size of m_readBlock
  static constexpr DWORD kChunkBytes = 4096;
  HTTP_REQUEST* request;
  DWORD contentLength;
  DWORD total = 0;  // bytes handed to the requester so far
  DWORD status = HTTP_STATUS_DONE;  // how it ended
};
