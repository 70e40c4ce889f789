// Hands a list plugin the dialog's FillList through IScrollListParent, as a small object of its
// own that holds the dialog while the list holds it.
#pragma once

#include "IScrollListParent.h"
#include "com_ptr.h"

#include "com/com_query_interface.h"

template <class TDialog>
class CScrollListParentFacility : public IScrollListParent {
 public:
  explicit CScrollListParentFacility(TDialog* dialog) : m_dialog(dialog) {}

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!qor::com::SameIid(iid, IID_IUnknown) && !qor::com::SameIid(iid, IID_IScrollListParent)) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IScrollListParent*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refCount; }
  ULONG Release() override {
    const ULONG left = --m_refCount;
    if (left == 0) delete this;
    return left;
  }
  HRESULT FillList(IListItemSink* list, LPARAM extra) override { return m_dialog->FillList(list, extra); }

  // A new facility handed out with one reference.
  static HRESULT Create(TDialog* dialog, void** out) {
    auto* facility = new (std::nothrow) CScrollListParentFacility(dialog);
    if (!facility) return E_OUTOFMEMORY;
    return facility->QueryInterface(IID_IScrollListParent, out);
  }

 private:
  virtual ~CScrollListParentFacility() = default;
  CComPtr<TDialog> m_dialog;
  ULONG m_refCount = 0;
};
