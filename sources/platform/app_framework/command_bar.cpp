// The command bar: the platform's bar of its window, filled from a menu's top items.
#include <app_framework/app.h>
#include <app_framework/command_bar.h>

#include <vector>

namespace {

constexpr int kFirstPopupCommand = 0xF000;

}  // namespace

CCeCommandBar::~CCeCommandBar() {
  // The bar first: its buttons hold the menu's popups.
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
  if (m_hMenu) ::DestroyMenu(m_hMenu);
}

BOOL CCeCommandBar::Create(CWnd* parent, UINT id) {
  if (m_hWnd || !parent) return FALSE;
  // The bar is an owned window that goes with its window; the object only names it.
  m_hWnd = ::CommandBar_Create(AfxGetResourceHandle(), parent->m_hWnd, static_cast<int>(id));
  return m_hWnd != nullptr;
}

BOOL CCeCommandBar::InsertMenuBar(UINT menuId) {
  return InsertMenu(::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(menuId)));
}

BOOL CCeCommandBar::InsertMenu(HMENU menu) {
  if (!menu) return FALSE;
  if (!m_hWnd) {
    ::DestroyMenu(menu);
    return FALSE;
  }
  if (m_hMenu) ::DestroyMenu(m_hMenu);
  m_hMenu = menu;
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    WCHAR text[256] = {};
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_TYPE | MIIM_ID | MIIM_SUBMENU;
    item.dwTypeData = text;
    item.cch = 255;
    if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item)) return FALSE;
    if (item.fType & MFT_SEPARATOR) continue;
    TBBUTTON button{};
    button.iBitmap = -2;  // text only
    button.idCommand = item.hSubMenu ? kFirstPopupCommand + i : static_cast<int>(item.wID);
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = static_cast<BYTE>(TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE);
    button.dwData = reinterpret_cast<DWORD_PTR>(item.hSubMenu);
    button.iString = reinterpret_cast<INT_PTR>(text);
    if (!AddButtons(1, &button)) return FALSE;
  }
  return TRUE;
}

BOOL CCeCommandBar::AddButtons(int count, const TBBUTTON* buttons) {
  return m_hWnd && ::SendMessageW(m_hWnd, TB_ADDBUTTONSW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buttons)) != 0;
}

BOOL CCeCommandBar::Show(BOOL show) { return ::CommandBar_Show(m_hWnd, show); }
