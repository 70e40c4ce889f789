// The receiver program's one window: takes requests of other processes by WM_COPYDATA, performs
// them on the process's HTTP request queue and sends each answer back to the window that asked.
// Ends the program once it has been idle for a timer period with nothing outstanding.
#pragma once

#include "ReplyBytes.h"
#include "http/requests_queue.h"
#include "maps/scalar_map.h"
#include "window/hidden_window.h"

#include <utility>
#include <vector>

struct RECEIVER_REQUEST {
  DWORD flags = 0;
  CString method;
  CString url;
};

class CReceiverWindow : public CHiddenWindow, public IHttpClientCallback {
 public:
  CReceiverWindow();
  ~CReceiverWindow() override;

  // Creates the window under the receiver's class and name; 1 on success.
  BOOL Open();
  // Blocks until the window has been closed and its thread has ended.
  void RunUntilClosed();

  LRESULT OnCopyData(HWND sender, const COPYDATASTRUCT* data);
  // Reads a request record; 1 on success. The pairs replace the kept ones.
  BOOL ReadRequest(CStream* stream, RECEIVER_REQUEST* request);
  void OnTimer(UINT_PTR id);
  BOOL OnHttpEvent(DWORD result, DWORD requestId, DWORD event, DWORD value1, DWORD value2, const void* data,
                   DWORD size) override;
  void OnRequestDone(DWORD status, DWORD id);
  // Frees the pairs and the map, and takes this window's requests off the queue.
  void Close();

  // The idle period: HKLM "\Software\Qor Software House\Shared\Weather" "ReceiverIdleTime" in
  // milliseconds, 20000 when missing or 0.
  static DWORD IdlePeriod();

 private:
  // Sends a reply (WM_COPYDATA, dwData = the status) and waits a bounded time for it to be taken.
  void SendReply(HWND requester, DWORD status, const void* bytes, DWORD size);
  static LRESULT CopyDataThunk(HWND sender, const COPYDATASTRUCT* data, void* context);
  static void MessageThunk(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, void* context);

  CScalarMap<DWORD, HWND> m_requests;
  // Further requesters of an id: the queue gives a pending request's id to a second request for
  // the same URL, and each requester must get its reply.
  std::vector<std::pair<DWORD, HWND>> m_sharers;
  // A request can end before its id is in the map (a bad URL ends at once). While a request is
  // being added, the replies of ids not in the map wait here for their requester.
  struct EarlyReply {
    DWORD status;
    DWORD id;
    std::vector<BYTE> bytes;
  };
  bool m_adding = false;
  std::vector<EarlyReply> m_early;
  CRITICAL_SECTION m_mapLock;
  CReplyBytes m_answer;
  NAME_VALUE_LIST m_pairs;
  bool m_timerStarted = false;
};
