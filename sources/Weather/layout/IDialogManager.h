// The dialog stack of a host window, as plugins and dialog objects reach it.
#pragma once

#include "IDialogPlugin.h"

struct IDialogObject;

// {4D4FE2CE-CF4E-4414-83D0-66594B7C65F6}
DEFINE_GUID(IID_IDialogManager, 0x4D4FE2CE, 0xCF4E, 0x4414, 0x83, 0xD0, 0x66, 0x59, 0x4B, 0x7C, 0x65,
            0xF6);

// Push modes of OpenDialog.
enum : int {
  DIALOG_PUSH_REPLACE = 1,  // the top dialog closes
  DIALOG_PUSH_CLEAR = 2,    // every open dialog closes
  DIALOG_PUSH_COVER = 3,    // stacked over the top one
  DIALOG_PUSH_OVERLAY = 4,  // over the top one, which stays visible, dimmed
};

struct IDialogManager : public IUnknown {
  STDMETHOD(OpenDialog)(LPCWSTR name, int mode, IDialogObject* object) = 0;        // 3
  STDMETHOD(CloseDialog)() = 0;                                                    // 4
  STDMETHOD(GetWindow)(HWND* window) = 0;                                          // 5
  STDMETHOD(Invalidate)(BOOL update) = 0;                                          // 6
  STDMETHOD(InvalidatePlugin)(IDialogPlugin* plugin, BOOL update, const RECT* rect) = 0;  // 7
  STDMETHOD(Refresh)() = 0;                                                        // 8
  STDMETHOD(SetDoneButton)(int state) = 0;                                         // 9
  virtual ~IDialogManager() = default;                                             // 10
};
