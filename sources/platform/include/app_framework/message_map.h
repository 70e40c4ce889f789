// Message maps of the application framework: a class declares DECLARE_MESSAGE_MAP() and lists
// its handlers between BEGIN_MESSAGE_MAP(theClass, baseClass) and END_MESSAGE_MAP() in its
// source file; a message its map does not list is looked up in the base class's map. Each entry
// carries a small function that unpacks the message and calls the handler, so a handler is
// called with its own signature and nothing is cast between member-function types.
#pragma once

#include <windows.h>

class CCmdTarget;
class CCmdUI;

// How an entry matches a message.
enum class AfxEntryKind : UINT {
  Message,   // nMessage
  Command,   // WM_COMMAND with notification code nCode from a control or menu item nID..nLastID
  Notify,    // WM_NOTIFY with code nCode from control nID..nLastID
  UpdateUI,  // a command-state request for nID..nLastID (CCmdUI)
};

struct AFX_MSGMAP_ENTRY {
  AfxEntryKind kind;
  UINT nMessage;
  UINT nCode;
  UINT nID;
  UINT nLastID;
  // Calls the handler; `extra` is the CCmdUI of an UpdateUI entry, the LRESULT* of a Notify one.
  LRESULT (*call)(CCmdTarget* target, UINT message, WPARAM wParam, LPARAM lParam, void* extra);
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;  // ends with an entry whose call is null
};

#define DECLARE_MESSAGE_MAP()                          \
 protected:                                           \
  static const AFX_MSGMAP* GetThisMessageMap();       \
  const AFX_MSGMAP* GetMessageMap() const override;   \
                                                      \
 private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                          \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }   \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                    \
    typedef theClass ThisClass [[maybe_unused]];                                       \
    typedef baseClass TheBaseClass;                                                    \
    static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                      \
  {AfxEntryKind::Message, 0, 0, 0, 0, nullptr}                                 \
  }                                                                            \
  ;                                                                            \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &messageMap;                                                          \
  }

#define QOR_AFX_CALL(body)                                                                        \
  [](CCmdTarget* target, [[maybe_unused]] UINT message, [[maybe_unused]] WPARAM wParam,            \
     [[maybe_unused]] LPARAM lParam, [[maybe_unused]] void* extra) -> LRESULT {                   \
    [[maybe_unused]] ThisClass* self = static_cast<ThisClass*>(target);                           \
    body;                                                                                          \
  }

// Commands from menu items, buttons and controls: void handler().
#define ON_COMMAND(id, memberFxn) \
  {AfxEntryKind::Command, WM_COMMAND, 0, (id), (id), QOR_AFX_CALL(self->memberFxn(); return 0)},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)         \
  {AfxEntryKind::Command, WM_COMMAND, 0, (id), (idLast), \
   QOR_AFX_CALL(self->memberFxn(LOWORD(wParam)); return 0)},
#define ON_CONTROL(code, id, memberFxn) \
  {AfxEntryKind::Command, WM_COMMAND, (code), (id), (id), QOR_AFX_CALL(self->memberFxn(); return 0)},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
// The state of a menu item before its popup shows: void handler(CCmdUI*).
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
  {AfxEntryKind::UpdateUI, 0, 0, (id), (id), QOR_AFX_CALL(self->memberFxn(static_cast<CCmdUI*>(extra)); return 0)},
// Notifications: void handler(NMHDR*, LRESULT* result).
#define ON_NOTIFY(code, id, memberFxn)                                               \
  {AfxEntryKind::Notify, WM_NOTIFY, static_cast<UINT>(code), (id), (id),             \
   QOR_AFX_CALL(self->memberFxn(reinterpret_cast<NMHDR*>(lParam), static_cast<LRESULT*>(extra)); return 0)},
// Any message: LRESULT handler(WPARAM, LPARAM).
#define ON_MESSAGE(msg, memberFxn) \
  {AfxEntryKind::Message, (msg), 0, 0, 0, QOR_AFX_CALL(return self->memberFxn(wParam, lParam))},
#define ON_REGISTERED_MESSAGE(msgVariable, memberFxn) ON_MESSAGE(msgVariable, memberFxn)

// The usual window messages, unpacked.
#define ON_WM_SIZE()              \
  {AfxEntryKind::Message, WM_SIZE, 0, 0, 0, \
   QOR_AFX_CALL(self->OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0)},
#define ON_WM_ACTIVATE()                                                                              \
  {AfxEntryKind::Message, WM_ACTIVATE, 0, 0, 0,                                                       \
   QOR_AFX_CALL(self->OnActivate(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam)); return 0)},
#define ON_WM_SETTINGCHANGE()                                                                   \
  {AfxEntryKind::Message, WM_SETTINGCHANGE, 0, 0, 0,                                            \
   QOR_AFX_CALL(self->OnSettingChange(static_cast<UINT>(wParam), reinterpret_cast<LPCWSTR>(lParam)); return 0)},
#define ON_WM_INITMENUPOPUP()                                                               \
  {AfxEntryKind::Message, WM_INITMENUPOPUP, 0, 0, 0,                                        \
   QOR_AFX_CALL(self->OnInitMenuPopup(reinterpret_cast<HMENU>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0)},
#define ON_WM_PAINT() {AfxEntryKind::Message, WM_PAINT, 0, 0, 0, QOR_AFX_CALL(self->OnPaint(); return 0)},
#define ON_WM_DESTROY() {AfxEntryKind::Message, WM_DESTROY, 0, 0, 0, QOR_AFX_CALL(self->OnDestroy(); return 0)},
