// Forms: plugins that host a whole layout dialog inside their rectangle, with a dialog stack of
// their own, passing selection, keys, pen input and events into it. The smart form opens, on its
// first layout, the layout named by its own entry with the outer dialog's object.
#pragma once

#include "IPluginFormAux.h"
#include "base_dialog_plugin.h"
#include "dialog_stack.h"

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"

namespace XmlLayouts {

class CForm : public CComRefCount<CComQueryInterface2<IDialogPlugin, IID_IDialogPlugin, IPluginFormAux, IID_IPluginFormAux>> {
 public:
  CForm() = default;
  ~CForm() override;

  // IDialogPlugin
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

  // IPluginFormAux
  STDMETHOD(GetContent)(CDialogContent** content) override;
  STDMETHOD(SetContent)(CDialogContent* content, IDialogObject* object) override;
  STDMETHOD(OpenLayout)(LPCWSTR name, IDialogObject* object) override;

 protected:
  IDialogSite* Site() const { return m_site.Get(); }
  IDialogPluginCtx* Context() const { return m_context.Get(); }
  bool BoundRect(RECT& rect) const;
  // A point of the outer content as a window point of the inner content.
  POINT ToInnerWindow(const POINT& point) const;
  HRESULT Show(CDialogContent* content, IDialogObject* object);
  bool RunAccelerator(CDialogContent& content, WCHAR character);
  // The inner dialog's object is the one of the dialog that holds the form.
  bool SharesOuterObject(CDialogContent& content) const;
  // An event of the outer dialog into the inner one, reaching a shared object only once.
  bool Deliver(CDialogContent& content, int code, LPARAM parameter, void* record);

  CComPtr<IDialogManager> m_manager;
  CComPtr<IDialogSite> m_site;
  CComPtr<IDialogPluginCtx> m_context;
  CDialogStack m_stack;
  DIALOG_LAYOUT m_inner;
  POINT m_windowOrigin{0, 0};
};

class CSmartFormPlugin : public CForm {
 public:
  ~CSmartFormPlugin() override;
  STDMETHOD(Layout)(DIALOG_LAYOUT* layout, HDC dc) override;

 private:
  CComPtr<IDialogObject> m_outer;
  bool m_opened = false;
};

}  // namespace XmlLayouts
