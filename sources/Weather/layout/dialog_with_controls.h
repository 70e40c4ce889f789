// CDialogWithControls: the base of the program's dialog objects. Neutral answers to the dialog
// runtime, named control values for the control plugins, the input-panel rule on dialog events,
// and a listener told when the dialog closes.
#pragma once

#include "IDialogDataSource.h"
#include "IDialogObject.h"
#include "control_values.h"

#include <functional>

namespace XmlLayouts {

class CDialogWithControls
    : public CComRefCount<CComQueryInterface2<IDialogObject, IID_IDialogObject, IDialogDataSource,
                                              IID_IDialogDataSource>> {
 public:
  CDialogWithControls();
  ~CDialogWithControls() override;

  // IDialogObject
  STDMETHOD(QueryService)(REFIID iid, void** out) override;
  STDMETHOD(PaintPlugin)(const DIALOG_OBJECT_INFO* info, const DIALOG_PAINT* paint) override;
  STDMETHOD(GetSelectionType)(const DIALOG_OBJECT_INFO* info, int mode, int* type) override;
  STDMETHOD(GetExtraSize)(const DIALOG_OBJECT_INFO* info, HDC dc, SIZE* size) override;
  STDMETHOD(OnLayout)(const DIALOG_OBJECT_INFO* info, int phase, DIALOG_LAYOUT* layout) override;
  STDMETHOD(OnClick)(const DIALOG_OBJECT_INFO* info, const POINT* point, BOOL* handled, int flag) override;
  STDMETHOD(OnActivate)(const DIALOG_OBJECT_INFO* info, const POINT* point) override;
  STDMETHOD(OnEvent)(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) override;
  STDMETHOD(PaintControl)(const DIALOG_OBJECT_INFO* info, int mode, HDC target, int x, int y) override;
  STDMETHOD(OnLayoutPhase)(const DIALOG_OBJECT_INFO* info, int phase) override;

  // IDialogDataSource: no values of its own.
  STDMETHOD(GetInt)(LPCWSTR name, int* value) override;
  STDMETHOD(GetString)(LPCWSTR name, BSTR* value) override;
  STDMETHOD(GetPoint)(LPCWSTR name, POINT* value) override;
  STDMETHOD(GetRect)(LPCWSTR name, RECT* value) override;
  STDMETHOD(GetFont)(LPCWSTR name, HFONT* value) override;
  STDMETHOD(Check)(DWORD flag) override;

  CControlValues& Values() { return *m_values; }
  void SetCloseListener(std::function<void()> listener) { m_closeListener = std::move(listener); }

 private:
  CControlValues* m_values;  // one reference held
  std::function<void()> m_closeListener;
};

}  // namespace XmlLayouts
