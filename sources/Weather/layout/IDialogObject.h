// The program's object behind a layout dialog: it may take over painting, selection, clicks and
// events of the plugins that carry an ID. S_OK means it took the matter; anything else lets the
// plugin or the runtime act.
#pragma once

#include "dialog_records.h"

// {9C16E7B5-C308-4206-B454-278D753BF42D}
DEFINE_GUID(IID_IDialogObject, 0x9C16E7B5, 0xC308, 0x4206, 0xB4, 0x54, 0x27, 0x8D, 0x75, 0x3B, 0xF4,
            0x2D);

struct IDialogObject : public IUnknown {
  STDMETHOD(QueryService)(REFIID iid, void** out) = 0;                                         // 3
  STDMETHOD(PaintPlugin)(const DIALOG_OBJECT_INFO* info, const DIALOG_PAINT* paint) = 0;       // 4
  STDMETHOD(GetSelectionType)(const DIALOG_OBJECT_INFO* info, int mode, int* type) = 0;        // 5
  STDMETHOD(GetExtraSize)(const DIALOG_OBJECT_INFO* info, HDC dc, SIZE* size) = 0;             // 6
  STDMETHOD(OnLayout)(const DIALOG_OBJECT_INFO* info, int phase, DIALOG_LAYOUT* layout) = 0;   // 7
  STDMETHOD(OnClick)(const DIALOG_OBJECT_INFO* info, const POINT* point, BOOL* handled, int flag) = 0;  // 8
  STDMETHOD(OnActivate)(const DIALOG_OBJECT_INFO* info, const POINT* point) = 0;               // 9
  STDMETHOD(OnEvent)(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) = 0;  // 10
  virtual ~IDialogObject() = default;                                                          // 11
  STDMETHOD(PaintControl)(const DIALOG_OBJECT_INFO* info, int mode, HDC target, int x, int y) = 0;  // 12
  STDMETHOD(OnLayoutPhase)(const DIALOG_OBJECT_INFO* info, int phase) = 0;                     // 13
};
