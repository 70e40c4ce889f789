// The HTTP client's request queue: requests of the process served by worker threads over a
// Connection Manager connection, their answers streamed to the requester's callback in chunks of
// at most 4096 bytes. Requests to one host, and requests of one requester, are served one at a
// time, in queue order (interactive ones first); the others are served beside them by other
// workers, so a host that stalls or trickles holds only requests to it or of its requester. Each worker performs its blocking reads itself;
// its watchdog bounds each read, the wait for an answer's head among them, and the whole answer
// by time limits, closing the transfer's request handle to end a transfer past its limit.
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

// The time limits of a transfer. A read (the wait for the answer's head included) that brings
// nothing for `readMs` ends the transfer; so does an answer still coming `answerMs` after its
// request was sent. Time the requester spends on the chunks does not count towards a read.
struct HTTP_QUEUE_LIMITS {
  DWORD readMs = 15000;
  DWORD answerMs = 60000;
};

class CHttpClient::CRequestsQueue {
 public:
  // Workers serving different hosts at the same time.
  static constexpr int kWorkers = 4;

  explicit CRequestsQueue(const HTTP_QUEUE_LIMITS& limits = HTTP_QUEUE_LIMITS{});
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
  struct Lane;
  // How the current connection reaches the network, copied for one transfer.
  struct ACCESS {
    DWORD type = INTERNET_OPEN_TYPE_PRECONFIG;
    CString proxy;
  };

  void WorkerLoop(Lane& lane);
  void WatchLoop(Lane& lane);
  // The first request whose host and requester no other worker serves, now the lane's;
  // cancelled requests nobody serves are dropped on the way. Null when there is none.
  HTTP_REQUEST* TakeNext(Lane& lane);
  DWORD Serve(Lane& lane, HTTP_REQUEST* request);
  // With m_connectionLock held: a connection for the request's flags, and how it reaches out.
  // `phone` is the phone's state as read for this transfer (one registry read per transfer).
  bool ObtainConnection(DWORD flags, DWORD phone, bool interactive, bool anyCost, ACCESS* access);
  BOOL Connect(DWORD flags);
  BOOL HoldReusableConnection(bool anyCost);
  void ReleaseHeldConnection();
  bool AskToConnectAnyway();
  // Leaves the transfer's handles in the lane's finished handles for the worker to close.
  DWORD SendRequest(Lane& lane, HTTP_REQUEST* request, const ACCESS& access);
  void CloseFinishedHandles(Lane& lane);
  // The watchdog's view of the lane's transfer: it begins (with a read: the wait for the head),
  // a read ends (false when the watchdog cut it), the transfer ends.
  void BeginWatch(Lane& lane, HINTERNET handle);
  bool EndRead(Lane& lane);
  void EndWatch(Lane& lane);
  // Reads the answer and hands it to the requester under the watchdog's eye; the status it ended
  // with. The handle may be closed when it returns (the lane's activeClosed says so).
  DWORD ReadAnswer(Lane& lane, HINTERNET handle, HTTP_REQUEST* request, DWORD contentLength);
  // One read of the answer handed to the requester. False once the answer has ended, with its
  // status in `answer`.
  bool HandOver(Answer& answer, const BYTE* bytes, DWORD size, bool failed);
  // Ends the lane's transfer in progress from any thread by closing its request handle, once;
  // only when that handle is `expected` (null: whichever it is).
  void CloseActiveRequest(Lane& lane, HINTERNET expected);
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
  // With the queue lock held: whether a worker serves the request of this id; whether one serves
  // a background request.
  bool ServedLocked(DWORD id) const;
  bool ServingBackgroundLocked() const;
  void WakeConnectionWait();
  // Wakes one idle worker (or lets the next one that goes idle look again).
  void SignalWork();
  // An idle worker's sleep, until work is signalled or the queue ends.
  void WaitForWork();

  const HTTP_QUEUE_LIMITS m_limits;
  CRITICAL_SECTION m_queueLock;
  CRITICAL_SECTION m_callbacksLock;
  std::unique_ptr<HTTP_REQUEST> m_head;
  HTTP_REQUEST* m_tail = nullptr;
  DWORD m_lastId = 0;

  // The connection the workers share; one worker at a time obtains or checks it.
  std::mutex m_connectionLock;
  HANDLE m_connection = nullptr;
  DWORD m_connectionKind = 0;  // 1: obtained with the free-connections restriction
  DWORD m_lastUse = 0;         // tick count of the last transfer, 0 = none
  DWORD m_accessType = INTERNET_OPEN_TYPE_PRECONFIG;
  CString m_proxyServer;
  CString m_promptText;
  CString m_promptCaption;

  HANDLE m_stopEvent = nullptr;
  HANDLE m_wakeEvent = nullptr;
  // A request was added, or one more worker may find work: set until one idle worker takes it.
  // A condition of the queue's own rather than an event, whose setting wakes every thread of the
  // process that waits on any kernel object, only for one of them to go on.
  std::mutex m_workLock;
  std::condition_variable m_workChanged;
  bool m_workSignalled = false;
  std::atomic<bool> m_stop{false};

  // Joined, not only waited for: a thread still ending when the process exits would race the
  // libraries' own clean-up.
  std::vector<std::unique_ptr<Lane>> m_lanes;
};

typedef CHttpClient::CRequestsQueue CRequestsQueue;

// The process-wide queue, built on first use and destroyed at process exit.
CRequestsQueue* GetRequestsQueue();
