// The shell container's menu module: a library hands it out through QorMenu_GetModule, and the
// shell asks it for the object behind one of its menus by the menu's name. Slot order is fixed:
// the shell calls it by slot.
#pragma once

#include <windows.h>

// {93B58548-D5BD-49DE-8796-81B2137E4797}
inline constexpr IID IID_IMenuModule = {0x93B58548, 0xD5BD, 0x49DE, {0x87, 0x96, 0x81, 0xB2, 0x13, 0x7E, 0x47, 0x97}};

struct IMenuModule : public IUnknown {
  // Requests of the shell that a module may leave unserved; their argument is not used.
  virtual HRESULT ShellRequest3(void* argument) = 0;                                  // 3
  virtual HRESULT ShellRequest4(void* argument) = 0;                                  // 4
  virtual HRESULT ShellRequest5(void* argument) = 0;                                  // 5
  // The object for the menu of that name, asked for by `iid`; 1 when the module has no such
  // menu.
  virtual HRESULT CreateMenuObject(LPCWSTR menuName, REFIID iid, void** object) = 0;  // 6

 protected:
  virtual ~IMenuModule() = default;                                                   // 7
};

// The library's export.
typedef HRESULT (*PFN_QORMENU_GET_MODULE)(IMenuModule** module);
