// The command bar: a window's menu bar on this device, its buttons from a menu's top items
// (a popup item's button opens the popup; another sends its command to the bar's window).
#pragma once

#include <app_framework/wnd.h>

// The control id frameworks give a window's command bar.
#define AFX_IDW_COMMAND_BAR 0xE800

class CCeCommandBar : public CWnd {
 public:
  ~CCeCommandBar() override;

  BOOL Create(CWnd* parent, UINT id = AFX_IDW_COMMAND_BAR);
  // The menu resource's top items become the bar's buttons (text, drop-down, sized to the text):
  // a popup item's command is 0xF000 plus its position, any other item's its own id.
  virtual BOOL InsertMenuBar(UINT menuId);
  // The same with a loaded menu, which the bar then owns.
  BOOL InsertMenu(HMENU menu);
  BOOL AddButtons(int count, const TBBUTTON* buttons);
  BOOL Show(BOOL show);
  HMENU GetMenu() const { return m_hMenu; }

 private:
  HMENU m_hMenu = nullptr;
};
