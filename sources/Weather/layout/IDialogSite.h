// One open dialog's face to its plugins and its dialog object.
#pragma once

#include "IDialogPlugin.h"
#include "IDialogPluginCtx.h"

// {332B0A4B-A39F-46A4-A07E-BB9DA03B4F06}
DEFINE_GUID(IID_IDialogSite, 0x332B0A4B, 0xA39F, 0x46A4, 0xA0, 0x7E, 0xBB, 0x9D, 0xA0, 0x3B, 0x4F,
            0x06);

// Slots follow IUnknown's three in declaration order; keep that order when changing the interface.
struct IDialogSite : public IUnknown {
  // CDlgPluginAction asks here for IID_IDialogObject and acts only on S_OK together with a
  // non-null pointer.
  STDMETHOD(QueryDialogObject)(REFIID iid, void** out) = 0;                            // 3
  STDMETHOD(GetPluginCount)(int* count) = 0;                                           // 4
  STDMETHOD(GetPluginByIndex)(int index, IDialogPlugin** plugin, IDialogPluginCtx** context) = 0;  // 5
  STDMETHOD(GetPluginByName)(LPCWSTR name, IDialogPlugin** plugin, IDialogPluginCtx** context) = 0;  // 6
  // The action plugin falls back to this call with DIALOG_EVENT_COMMAND when it has neither a
  // popup nor a command.
  STDMETHOD(SendEvent)(int code, LPARAM parameter, void* record) = 0;                  // 7
  STDMETHOD(SelectPlugin)(LPCWSTR name) = 0;                                           // 8
  STDMETHOD(GetSelectedName)(BSTR* name) = 0;                                          // 9
  STDMETHOD(SetScrollPos)(const POINT* position) = 0;                                  // 10
  STDMETHOD(GetScrollPos)(POINT* position) = 0;                                        // 11
  STDMETHOD(EnsureVisible)(const RECT* rect) = 0;                                      // 12
  STDMETHOD(ClientToContent)(POINT* point) = 0;                                        // 13
  // Converts in place. The action plugin passes a zero point to learn where the content's origin
  // stands, then subtracts it from its rectangle.
  STDMETHOD(ContentToClient)(POINT* point) = 0;                                        // 14
  virtual ~IDialogSite() = default;                                                    // 15
};
