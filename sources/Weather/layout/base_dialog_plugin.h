// The base of almost every plugin: it keeps the manager, the site, the context and the skin,
// forwards painting and layout to the slots that plugins override, and answers the rest with
// the neutral defaults ("accepted", "not handled", "not selectable").
#pragma once

#include "IDialogManager.h"
#include "IDialogSite.h"
#include "com/com_ptr.h"
#include "skin.h"

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "com/qor_exception.h"

#include <win/cstring.h>

#include <new>

namespace XmlLayouts {

class CBaseDialogPlugin : public CComRefCount<CComQueryInterface<IDialogPlugin, IID_IDialogPlugin>> {
 public:
  explicit CBaseDialogPlugin(int selectionType = SELECTION_NONE) : m_selectionType(selectionType) {}
  ~CBaseDialogPlugin() override;

  STDMETHOD(GetInterface)(REFIID iid, void** out) override;
  STDMETHOD(Init)(IDialogManager* manager, IDialogSite* site) override;
  STDMETHOD(LoadProperties)(IDialogPluginCtx* context) override;
  STDMETHOD(Paint)(const DIALOG_PAINT* paint) override;
  STDMETHOD(GetSelectionType)(int mode, int* type) override;
  STDMETHOD(GetRect)(int mode, int flag, RECT* rect, void** imageBits, HDC* imageDc) override;
  STDMETHOD(GetExtraSize)(HDC dc, SIZE* size) override;
  STDMETHOD(OnSelect)(int key, const POINT* point, const RECT* previous) override;
  STDMETHOD(OnKey)(int key, BOOL* handled) override;
  STDMETHOD(OnClick)(const POINT* point, int flag) override;
  STDMETHOD(OnActivate)(const POINT* point) override;
  STDMETHOD(Layout)(DIALOG_LAYOUT* layout, HDC dc) override;
  STDMETHOD(OnEvent)(int code, LPARAM parameter, void* record) override;

  // Slots 17-20.
  virtual HRESULT Paint(HDC dc, void* bits, int mode);
  virtual HRESULT OnLayout();
  virtual HRESULT LoadSkin();
  virtual HRESULT ReadAttributes();

  // The skin named by the plugin's entry (null without one).
  CRefPtr<UniformSkin::CSkin> GetSkin() const;
  IDialogPluginCtx* Context() const { return m_context.Get(); }
  IDialogSite* Site() const { return m_site.Get(); }
  IDialogManager* Manager() const { return m_manager.Get(); }
  HWND Window() const { return m_window; }
  // The record of the paint in progress (null outside a paint).
  const DIALOG_PAINT* CurrentPaint() const { return m_paint; }

  // Context getters for plugins: false (no exception) when the value is missing.
  bool ReadInt(LPCWSTR name, int& value) const;
  bool ReadString(LPCWSTR name, CString& value) const;
  bool ReadPoint(LPCWSTR name, POINT& value) const;
  bool ReadRect(LPCWSTR name, RECT& value) const;
  bool ReadBoundRect(RECT& rect) const;
  // Asks the host window to show the plugin again (the whole window; with update at once).
  void Repaint(bool update);

  // A plugin whose "Position" is non-zero is fixed to the window: it is drawn at its bound
  // rectangle whatever the content's scroll, and hit where it is drawn.
  bool IsFixed() const { return m_fixed; }
  // Whether the plugin shows now (plugins with a condition answer it).
  virtual bool IsShown() { return true; }
  // The bound rectangle where it is drawn: moved with the content unless the plugin is fixed.
  // False without a rectangle.
  bool GetPaintRect(const DIALOG_PAINT& paint, RECT& rect) const;

  // A soft-key event (DIALOG_EVENT_*_SOFT_*) for a button bound by its "LeftSoftKey" or
  // "RightSoftKey" entry: the bound key's press marks the button pressed, its release after the
  // press acts, and any other release drops a mark left over. `pressed` is the button's mark.
  enum class SoftKeyStep { None, Pressed, Act, Dropped };
  SoftKeyStep StepSoftKey(int code, bool& pressed) const;

 protected:
  int m_selectionType;
  CString m_skinName;
  // Layout reads the attributes again before OnLayout (plugins whose look follows the layout).
  bool m_readAttributesOnLayout = false;

 private:
  CComPtr<IDialogManager> m_manager;
  CComPtr<IDialogSite> m_site;
  CComPtr<IDialogPluginCtx> m_context;
  HWND m_window = nullptr;
  const DIALOG_PAINT* m_paint = nullptr;
  bool m_fixed = false;
};

// A plugin that only holds values ("Data") or does nothing of its own ("Generic").
class CDlgPluginData : public CBaseDialogPlugin {};
class CDlgPluginGeneric : public CBaseDialogPlugin {};

// Runs body and turns a CQorException (or exhausted memory) into its HRESULT.
template <class F>
HRESULT GuardPlugin(F&& body) {
  try {
    return body();
  } catch (const CQorException& error) {
    return error.GetCode();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace XmlLayouts
