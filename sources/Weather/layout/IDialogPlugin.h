// The plugin interface: one element of a layout dialog (a frame, a text, a list, a button).
#pragma once

#include "dialog_records.h"

// {AFB0DBC4-38EE-4047-B0F1-7C4685C24235}
DEFINE_GUID(IID_IDialogPlugin, 0xAFB0DBC4, 0x38EE, 0x4047, 0xB0, 0xF1, 0x7C, 0x46, 0x85, 0xC2, 0x42,
            0x35);

// Selection types: 0 not selectable, 1 the dialog paints the highlight, others the plugin does.
enum : int {
  SELECTION_NONE = 0,
  SELECTION_BY_DIALOG = 1,
  SELECTION_BY_PLUGIN = 2,
};

// Modes of GetSelectionType: the search that asks.
enum : int {
  SELECT_MODE_WRAP = 0,
  SELECT_MODE_DIRECTION = 1,
  SELECT_MODE_HIT = 2,
};

struct IDialogPlugin : public IUnknown {
  STDMETHOD(GetInterface)(REFIID iid, void** out) = 0;                                // 3
  STDMETHOD(Init)(IDialogManager* manager, IDialogSite* site) = 0;                    // 4
  STDMETHOD(LoadProperties)(IDialogPluginCtx* context) = 0;                           // 5
  STDMETHOD(Paint)(const DIALOG_PAINT* paint) = 0;                                    // 6
  STDMETHOD(GetSelectionType)(int mode, int* type) = 0;                               // 7
  STDMETHOD(GetRect)(int mode, int flag, RECT* rect, void** imageBits, HDC* imageDc) = 0;  // 8
  STDMETHOD(GetExtraSize)(HDC dc, SIZE* size) = 0;                                    // 9
  STDMETHOD(OnSelect)(int key, const POINT* point, const RECT* previous) = 0;         // 10
  STDMETHOD(OnKey)(int key, BOOL* handled) = 0;                                       // 11
  STDMETHOD(OnClick)(const POINT* point, int flag) = 0;                               // 12
  STDMETHOD(OnActivate)(const POINT* point) = 0;                                      // 13
  STDMETHOD(Layout)(DIALOG_LAYOUT* layout, HDC dc) = 0;                               // 14
  STDMETHOD(OnEvent)(int code, LPARAM parameter, void* record) = 0;                   // 15
  virtual ~IDialogPlugin() = default;                                                 // 16
};
