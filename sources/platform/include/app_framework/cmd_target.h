// Objects that take commands through a message map, and the command-state object a menu item's
// state is asked through before its popup shows.
#pragma once

#include <app_framework/message_map.h>

// The notification code of a command-state request, as OnCmdMsg takes it.
#define CN_UPDATE_COMMAND_UI (-1)

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;

  // Runs the map's handler of command `id` (notification code `code` of WM_COMMAND, or
  // CN_UPDATE_COMMAND_UI with the CCmdUI in `extra`); FALSE when the map has none.
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra);
  // Whether the map has a handler for command `id` (a menu item's, code 0).
  BOOL HasCommandHandler(UINT id) const;

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;

  // The first entry of this object's maps (its class's, then its bases') that takes the
  // message; null when none does.
  const AFX_MSGMAP_ENTRY* FindEntry(AfxEntryKind kind, UINT message, UINT code, UINT id) const;
};

// The state of one menu item, set by its class's ON_UPDATE_COMMAND_UI handler.
class CCmdUI {
 public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;  // the item's position in m_hMenu
  HMENU m_hMenu = nullptr;

  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);

  // Asks `target` for the item's state; without a handler the item is enabled only when the
  // target takes its command (and `disableIfNoHandler` is set).
  void DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
  // Every command item of a popup, in order (sub-menus and separators are left as they are).
  static void UpdatePopup(HMENU popup, CCmdTarget* target, BOOL disableIfNoHandler = TRUE);

 private:
  bool m_enableChanged = false;
};
