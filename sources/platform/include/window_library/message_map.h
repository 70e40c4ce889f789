// Message maps: a class lists the messages it handles between BEGIN_MSG_MAP and END_MSG_MAP;
// the macros expand to its ProcessWindowMessage, which answers TRUE with the handler's result
// when a handler took the message. A handler may clear `bHandled` to let the message go on.
//
//   LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
//   LRESULT OnCommand(WORD notifyCode, WORD id, HWND control, BOOL& bHandled);
//   LRESULT OnNotify(int id, LPNMHDR header, BOOL& bHandled);
#pragma once

#include <windows.h>

class CMessageMap {
 public:
  virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                    DWORD dwMsgMapID = 0) = 0;
  virtual ~CMessageMap() = default;
};

#define BEGIN_MSG_MAP(theClass)                                                                              \
 public:                                                                                                     \
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,            \
                            DWORD dwMsgMapID = 0) {                                                          \
    BOOL bHandled = TRUE;                                                                                    \
    (void)hWnd;                                                                                              \
    (void)uMsg;                                                                                              \
    (void)wParam;                                                                                            \
    (void)lParam;                                                                                            \
    (void)lResult;                                                                                           \
    (void)bHandled;                                                                                          \
    switch (dwMsgMapID) {                                                                                    \
      case 0:

// Messages of a second map of the same class (a subclassed control's, say), chosen by its id.
#define ALT_MSG_MAP(msgMapID) \
  break;                      \
  case msgMapID:

#define QOR_MSG_MAP_RUN(condition, call) \
  if (condition) {                       \
    bHandled = TRUE;                     \
    lResult = call;                      \
    if (bHandled) return TRUE;           \
  }

#define MESSAGE_HANDLER(msg, func) QOR_MSG_MAP_RUN(uMsg == (msg), func(uMsg, wParam, lParam, bHandled))
#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func) \
  QOR_MSG_MAP_RUN(uMsg >= (msgFirst) && uMsg <= (msgLast), func(uMsg, wParam, lParam, bHandled))

#define QOR_MSG_MAP_COMMAND(func) \
  func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled)
#define COMMAND_HANDLER(id, code, func) \
  QOR_MSG_MAP_RUN(uMsg == WM_COMMAND && LOWORD(wParam) == (id) && HIWORD(wParam) == (code), QOR_MSG_MAP_COMMAND(func))
#define COMMAND_ID_HANDLER(id, func) \
  QOR_MSG_MAP_RUN(uMsg == WM_COMMAND && LOWORD(wParam) == (id), QOR_MSG_MAP_COMMAND(func))
#define COMMAND_CODE_HANDLER(code, func) \
  QOR_MSG_MAP_RUN(uMsg == WM_COMMAND && HIWORD(wParam) == (code), QOR_MSG_MAP_COMMAND(func))
#define COMMAND_RANGE_HANDLER(idFirst, idLast, func)                                        \
  QOR_MSG_MAP_RUN(uMsg == WM_COMMAND && LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast), \
                  QOR_MSG_MAP_COMMAND(func))

#define QOR_MSG_MAP_HEADER reinterpret_cast<LPNMHDR>(lParam)
#define QOR_MSG_MAP_NOTIFY(func) func(static_cast<int>(wParam), QOR_MSG_MAP_HEADER, bHandled)
#define NOTIFY_HANDLER(id, cd, func)                                                                     \
  QOR_MSG_MAP_RUN(uMsg == WM_NOTIFY && QOR_MSG_MAP_HEADER && QOR_MSG_MAP_HEADER->idFrom == (UINT_PTR)(id) && \
                      QOR_MSG_MAP_HEADER->code == (UINT)(cd),                                            \
                  QOR_MSG_MAP_NOTIFY(func))
#define NOTIFY_ID_HANDLER(id, func) \
  QOR_MSG_MAP_RUN(uMsg == WM_NOTIFY && QOR_MSG_MAP_HEADER && QOR_MSG_MAP_HEADER->idFrom == (UINT_PTR)(id), \
                  QOR_MSG_MAP_NOTIFY(func))
#define NOTIFY_CODE_HANDLER(cd, func) \
  QOR_MSG_MAP_RUN(uMsg == WM_NOTIFY && QOR_MSG_MAP_HEADER && QOR_MSG_MAP_HEADER->code == (UINT)(cd), \
                  QOR_MSG_MAP_NOTIFY(func))

// Hands the message to a base class's map, or to a member's.
#define CHAIN_MSG_MAP(theChainClass)                                                          \
  {                                                                                           \
    if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE; \
  }
#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                                     \
  {                                                                                              \
    if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE; \
  }

#define END_MSG_MAP() \
  break;              \
  default:            \
    break;            \
    }                 \
    return FALSE;     \
    }
