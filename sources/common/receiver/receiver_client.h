// The requester's side of the receiver program: starts it when its window is missing, sends it
// each request by WM_COPYDATA and hands each reply to the callback that asked for it. One per
// process; its hidden window (and thread) appears with the first request.
#pragma once

#include "http/name_value_pairs.h"
#include "maps/scalar_map.h"
#include "streams/stream.h"
#include "window/hidden_window.h"

#include <win/kernel.h>

#include <utility>
#include <vector>

class IReceiverReplyCallback {
 public:
  // status: 0 done, else the queue's status code, or 2 when the request could not be sent.
  // data and size: the answer's bytes (none when sending failed).
  virtual void OnReceiverReply(DWORD status, DWORD requestId, const void* data, DWORD size) = 0;

 protected:
  ~IReceiverReplyCallback() = default;
};

class CReceiverClient : public CHiddenWindow {
 public:
  CReceiverClient();
  ~CReceiverClient() override;

  // The receiver's request id, or 0 (the callback then got status 2). Null method and texts are
  // sent as empty strings.
  DWORD SendRequest(LPCWSTR url, const NAME_VALUE_LIST* pairs, LPCWSTR method, LPCWSTR text1, LPCWSTR text2,
                    DWORD flags, IReceiverReplyCallback* callback);
  // Sends and waits: the answer's bytes go to `answer` when the status is 0. Status 5 when no
  // reply came within timeoutMs, 2 when the request could not be sent or `answer` is null.
  DWORD SendRequestAndWait(LPCWSTR url, const NAME_VALUE_LIST* pairs, LPCWSTR method, LPCWSTR text1, LPCWSTR text2,
                           DWORD flags, CStream* answer, DWORD timeoutMs);
  // Forgets the pending requests of a callback; their replies are dropped.
  void CancelRequests(IReceiverReplyCallback* callback);
  // The receiver's window, started under the receiver mutex when missing; null when it did not
  // appear within 15000 ms.
  HWND StartReceiver();

 private:
  struct EarlyReply {
    ULONG_PTR status;
    DWORD id;
    std::vector<BYTE> data;
  };

  static LRESULT OnCopyData(HWND sender, const COPYDATASTRUCT* data, void* context);
  void OnReply(ULONG_PTR status, const BYTE* data, DWORD size);
  BOOL EnsureWindow();

  CRITICAL_SECTION m_waitLock;
  CRITICAL_SECTION m_sendLock;
  CRITICAL_SECTION m_mapLock;
  // The receiver's window as last found (under m_sendLock).
  HWND m_receiver = nullptr;
  // The device root generation the reply window and m_receiver were made on (under m_sendLock).
  unsigned m_generation = 0;
  CScalarMap<DWORD, IReceiverReplyCallback*> m_pending;
  // Further callbacks of an id: the receiver gives a pending request's id to a second request
  // for the same URL from this process, and each callback must get its reply.
  std::vector<std::pair<DWORD, IReceiverReplyCallback*>> m_sharers;
  // While a request is being sent, replies for ids not yet in the map are kept here, so that an
  // answer that overtakes its own request id is delivered all the same.
  bool m_sending = false;
  std::vector<EarlyReply> m_early;
};

// The process-wide client, built on first use, destroyed at process exit.
CReceiverClient* GetReceiverClient();
