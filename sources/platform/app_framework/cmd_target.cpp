// Looking a message up in an object's maps, and the command-state requests of menu items.
#include <app_framework/cmd_target.h>

namespace {

// The range is inclusive: an entry with nID 100 and nLastID 102 takes ids 100, 101 and 102.
bool InRange(const AFX_MSGMAP_ENTRY& e, UINT id) { return id >= e.nID && id <= e.nLastID; }

// Message entries match on the message alone, command and notify entries need both the code and an
// id in range, and update entries need only the id.
bool Takes(const AFX_MSGMAP_ENTRY& e, AfxEntryKind kind, UINT message, UINT code, UINT id) {
  if (e.kind != kind) return false;
  switch (kind) {
    case AfxEntryKind::Message: return e.nMessage == message;
    case AfxEntryKind::Command:
    case AfxEntryKind::Notify: return e.nCode == code && InRange(e, id);
    case AfxEntryKind::UpdateUI: return InRange(e, id);
  }
  return false;
}

}  // namespace

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // A single entry with a null call ends the table at once, so this base map takes nothing and,
  // with no base of its own, ends the search.
  static const AFX_MSGMAP_ENTRY entries[] = {{AfxEntryKind::Message, 0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP messageMap = {nullptr, entries};
  return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(AfxEntryKind kind, UINT message, UINT code, UINT id) const {
  // Searches from the most derived map through each base map, and the first match wins, so a
  // derived class's entry hides a base's entry for the same message or id.
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->call; ++e)
      if (Takes(*e, kind, message, code, id)) return e;
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra) {
  if (code == CN_UPDATE_COMMAND_UI) {
    const AFX_MSGMAP_ENTRY* e = FindEntry(AfxEntryKind::UpdateUI, 0, 0, id);
    if (!e) return FALSE;
    // An update handler gets the CCmdUI through the extra pointer, with no message or parameters.
    e->call(this, 0, 0, 0, extra);
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* e = FindEntry(AfxEntryKind::Command, WM_COMMAND, static_cast<UINT>(code), id);
  if (!e) return FALSE;
  // The handler sees the WPARAM as WM_COMMAND carries it: the id in the low word, the code in the
  // high word.
  e->call(this, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)), 0, extra);
  return TRUE;
}

BOOL CCmdTarget::HasCommandHandler(UINT id) const {
  // Only code-0 entries count, the menu and accelerator commands.
  return FindEntry(AfxEntryKind::Command, WM_COMMAND, 0, id) != nullptr;
}

void CCmdUI::Enable(BOOL on) {
  if (m_hMenu) EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
  m_enableChanged = true;
}

void CCmdUI::SetCheck(int check) {
  if (m_hMenu) CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  if (!target) return;
  // Cleared first, so that a call to Enable from the update handler can be seen afterwards.
  m_enableChanged = false;
  if (target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this)) return;
  // Reached only when no update handler took the id. With disableIfNoHandler set, the item is
  // enabled only when some command handler exists for its id.
  if (disableIfNoHandler && !m_enableChanged) Enable(target->HasCommandHandler(m_nID));
}

void CCmdUI::UpdatePopup(HMENU popup, CCmdTarget* target, BOOL disableIfNoHandler) {
  const int count = GetMenuItemCount(popup);
  CCmdUI state;
  state.m_hMenu = popup;
  for (int i = 0; i < count; ++i) {
    const UINT id = GetMenuItemID(popup, i);
    if (id == 0 || id == static_cast<UINT>(-1)) continue;  // a separator, or a sub-menu
    state.m_nID = id;
    // Enable and SetCheck address the item by position, not by id.
    state.m_nIndex = static_cast<UINT>(i);
    state.DoUpdate(target, disableIfNoHandler);
  }
}
