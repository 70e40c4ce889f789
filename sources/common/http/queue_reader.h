// A worker of the request queue, the answer it reads and the watchdog that bounds its transfer.
#pragma once

#include "http/requests_queue.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// The worker performs the blocking calls of a transfer and hands each read to the requester
// itself, in chunks of at most 4096 bytes: the bytes go from the connection's receive buffer to
// the requester with no thread waiting for another and no copy on the way. The watchdog thread only watches. The worker notes under its lock
// when the transfer begins and when each read begins and ends (the wait for the answer's head is
// a read), and wakes the watchdog only when a transfer starts while it sleeps with no limit: a
// watchdog waiting with a limit needs no word, as no read begun after it last looked can be due
// before that limit. A read that brings nothing for the read limit (time the requester spends on
// the chunks does not count), or any read past the answer's limit, is cut short by closing the
// transfer's request handle, which ends a blocking call at once. The watchdog cuts only with its
// lock held and a read of the current transfer under way, and the worker leaves a transfer under
// the same lock, so a handle is never closed under a later transfer.
struct CHttpClient::CRequestsQueue::Watchdog {
  std::mutex lock;
  std::condition_variable changed;
  HINTERNET handle = nullptr;  // whose transfer is watched; null between transfers
  std::chrono::steady_clock::time_point transferStart;  // when its request was sent
  bool reading = false;        // a read of it is under way, begun at `readStart`
  std::chrono::steady_clock::time_point readStart;
  bool cut = false;  // the watchdog closed `handle`: the worker must not touch it again
  bool sleeping = false;  // the watchdog waits with no limit: the next transfer must wake it
  bool stop = false;
  // Handles of transfers the worker has finished, for the watchdog to close: closing a
  // connection takes a while, and the worker meanwhile starts the next transfer.
  std::vector<HINTERNET> toClose;
};

// One answer while the worker reads it.
struct CHttpClient::CRequestsQueue::Answer {
  static constexpr DWORD kChunkBytes = 4096;
  HTTP_REQUEST* request;
  DWORD contentLength;
  DWORD total = 0;  // bytes handed to the requester so far
  DWORD status = HTTP_STATUS_DONE;  // how it ended
};

// One worker: its threads, the request it serves and that request's transfer.
struct CHttpClient::CRequestsQueue::Lane {
  std::thread worker;
  std::thread watchdogThread;
  Watchdog watch;
  // Under the queue lock: the request being served (null between requests) and its host.
  HTTP_REQUEST* request = nullptr;
  std::u16string host;
  // The transfer in progress, so that the watchdog and destruction can cut it short.
  std::mutex activeLock;
  HINTERNET activeRequest = nullptr;
  bool activeClosed = false;  // its request handle was closed to cut it short
  // The handles of the transfer just served, handed to the watchdog to close once the requester
  // has the end. Touched by the worker alone.
  std::vector<HINTERNET> finishedHandles;
};

// The host a request goes to, as the queue tells hosts apart: scheme, name (any case) and port
// as the URL gives them.
std::u16string HttpRequestHost(LPCWSTR url);
