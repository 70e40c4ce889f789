// The request queue's reader thread and what it shares with the worker while one answer is read.
#pragma once

#include "http/requests_queue.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// The reader performs the blocking reads of an answer and hands each read to the requester
// itself, in chunks of at most 4096 bytes, so the bytes go from the connection to the requester
// on one thread with no hand-off per read. The worker only watches: it waits for the answer's
// end and gives up on a read that brings nothing for 15000 ms (time the requester spends on the
// chunks does not count). The stream number changes only with the callbacks lock held, and the
// reader calls the requester only with that lock held and its stream still the current one, so
// once the worker has left an answer no byte of it reaches anyone.
struct CHttpClient::CRequestsQueue::Reader {
  static constexpr DWORD kBlockBytes = 64 * 1024;
  static constexpr DWORD kChunkBytes = 4096;
  static constexpr std::chrono::milliseconds kReadLimit{15000};

  std::mutex lock;
  std::condition_variable changed;
  unsigned long long stream = 0;  // number of the answer being read; a new one drops the old
  HINTERNET handle = nullptr;
  HTTP_REQUEST* request = nullptr;  // whose answer is being read; null between answers
  DWORD contentLength = 0;
  DWORD total = 0;            // bytes handed to the requester so far
  bool ended = false;         // the reader has finished it; `status` says how
  DWORD status = HTTP_STATUS_DONE;
  bool delivering = false;    // the requester has a read's chunks right now
  std::chrono::steady_clock::time_point progress;  // the end of the last read or hand-over
  bool stop = false;
  // Touched by the reader thread alone.
  std::unique_ptr<BYTE[]> block = std::make_unique<BYTE[]>(kBlockBytes);
};
