// The HTTP client's request queue: requests of the process served one at a time by a worker
// thread over a Connection Manager connection, their answers streamed to the requester's
// callback in chunks of at most 4096 bytes. The worker performs the blocking reads itself; a
// watchdog thread bounds each by a time limit, closing the transfer's request handle to end a read
// that stalls.
#pragma once

#include "http/http_request.h"
#include "http/name_value_pairs.h"

#include <win/kernel.h>
#include <win/wininet.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CHttpClient {
 public:
  class CRequestsQueue;
};

class CHttpClient::CRequestsQueue {
 public:
  CRequestsQueue();
  ~CRequestsQueue();
  CRequestsQueue(const CRequestsQueue&) = delete;
  CRequestsQueue& operator=(const CRequestsQueue&) = delete;

  // The request id, or 0 when the URL is empty, the method null or empty, the callback null or
  // memory exhausted. A pending request of the same callback for the same URL is not added
  // again: its id is returned. texts 1 and 2 are accepted and not used.
  DWORD AddRequest(LPCWSTR url, const NAME_VALUE_LIST* headers, const NAME_VALUE_LIST* formFields, LPCWSTR method,
                   LPCWSTR text1, LPCWSTR text2, DWORD flags, IHttpClientCallback* callback);
  // The listed requests get no further events; the one being served ends with status 1.
  void CancelRequests(const DWORD* ids, DWORD count);
  // Cancels every pending request of a callback (its owner is going away).
  void RemoveCallback(IHttpClientCallback* callback);
  // unlink 0: marks every request of that id cancelled. unlink 1: removes and deletes the first
  // request of that id (the one being served is only marked: the worker removes it).
  void RemoveRequest(DWORD id, BOOL unlink);

 private:
  struct Watchdog;
  struct Answer;

  void WorkerLoop();
  void WatchLoop();
  HTTP_REQUEST* TakeHead();
  DWORD Serve(HTTP_REQUEST* request);
  BOOL Connect(DWORD flags);
  BOOL HoldReusableConnection(bool anyCost);
  void ReleaseHeldConnection();
  bool AskToConnectAnyway();
  // Leaves the transfer's handles in m_finishedHandles for the worker to close.
  DWORD SendRequest(HTTP_REQUEST* request);
  void CloseFinishedHandles();
  // Reads the answer and hands it to the requester under the watchdog's eye; the status it ended
  // with. The handle may be closed when it returns (m_activeClosed says so).
  DWORD ReadAnswer(HINTERNET handle, HTTP_REQUEST* request, DWORD contentLength);
  // One read of the answer handed to the requester. False once the answer has ended, with its
  // status in `answer`.
  bool HandOver(Answer& answer, const BYTE* bytes, DWORD size, bool failed);
  // Ends the transfer in progress from any thread by closing its request handle, once; only when
  // that handle is `expected` (null: whichever it is).
  void CloseActiveRequest(HINTERNET expected);
  // With the callbacks lock held: tells the requester that a read of its answer failed (an
  // empty chunk with the read-failed status); the status the answer ends with.
  DWORD ReportReadFailure(HTTP_REQUEST* request, DWORD contentLength, DWORD total);
  // With the callbacks lock held: the request's callback (null once cancelled) and event call.
  BOOL Notify(HTTP_REQUEST* request, DWORD result, DWORD event, DWORD value1, DWORD value2, const void* data,
              DWORD size);
  bool IsCancelled(HTTP_REQUEST* request);
  void Unlink(DWORD id);
  // With the queue lock held: the id of a pending request of `callback` for `url`, or 0.
  DWORD PendingIdLocked(LPCWSTR url, IHttpClientCallback* callback) const;
  void WakeConnectionWait();

  CRITICAL_SECTION m_queueLock;
  CRITICAL_SECTION m_callbacksLock;
  std::unique_ptr<HTTP_REQUEST> m_head;
  HTTP_REQUEST* m_tail = nullptr;
  DWORD m_lastId = 0;

  HANDLE m_connection = nullptr;
  DWORD m_connectionKind = 0;  // 1: obtained with the free-connections restriction
  DWORD m_lastUse = 0;         // tick count of the last transfer, 0 = none
  DWORD m_accessType = INTERNET_OPEN_TYPE_PRECONFIG;
  CString m_proxyServer;
  CString m_promptText;
  CString m_promptCaption;

  HANDLE m_stopEvent = nullptr;
  HANDLE m_wakeEvent = nullptr;
  HANDLE m_workEvent = nullptr;  // a request was added
  // Joined, not only waited for: a thread still ending when the process exits would race the
  // libraries' own clean-up.
  std::thread m_worker;
  std::thread m_watchdogThread;

  DWORD m_currentId = 0;
  bool m_currentInteractive = false;
  std::atomic<bool> m_stop{false};

  // The transfer in progress, so that the watchdog and destruction can cut it short.
  std::mutex m_activeLock;
  HINTERNET m_activeRequest = nullptr;
  bool m_activeClosed = false;  // its request handle was closed to cut it short
  // The handles of the transfer just served, closed once its requester has the end: closing a
  // connection takes a while and nobody waits for it. Touched by the worker alone.
  std::vector<HINTERNET> m_finishedHandles;

  std::unique_ptr<Watchdog> m_watchdog;
  // Where the worker reads an answer's bytes before handing them over.
  std::unique_ptr<BYTE[]> m_readBlock;
};

typedef CHttpClient::CRequestsQueue CRequestsQueue;

// The process-wide queue, built on first use and destroyed at process exit.
CRequestsQueue* GetRequestsQueue();
