// Hands a list plugin the dialog's FillList through IScrollListParent, as a small object of its
// own that holds the dialog while the list holds it.
#pragma once

#include "IScrollListParent.h"
#include "com/com_ptr.h"

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"

#include <new>

template <class TDialog>
class CScrollListParentFacility : public CComRefCount<CComQueryInterface<IScrollListParent, IID_IScrollListParent>> {
 public:
  explicit CScrollListParentFacility(TDialog* dialog) : m_dialog(dialog) {}

  HRESULT FillList(IListItemSink* list, LPARAM extra) override { return m_dialog->FillList(list, extra); }

  // A new facility handed out with one reference.
  static HRESULT Create(TDialog* dialog, void** out) {
    auto* facility = new (std::nothrow) CScrollListParentFacility(dialog);
    if (!facility) return E_OUTOFMEMORY;
    return facility->QueryInterface(IID_IScrollListParent, out);
  }

 private:
  CComPtr<TDialog> m_dialog;
};
