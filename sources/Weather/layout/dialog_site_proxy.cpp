// The site of a dialog content and the data source its layout rules read.
#include "IDialogDataSource.h"
#include "dialog_content.h"

#include "com/qor_exception.h"

namespace XmlLayouts {

// Gives plugins a site onto one dialog content, and gives layout rules a data source that falls
// back from the dialog's own values to an environment bag. Every site call holds the recursive
// lock and answers E_FAIL once Detach has cleared the content, so a plugin that keeps the site
// after its dialog is gone gets an error instead of reaching the content. Detach takes the same
// lock, so it waits for any site call already under way on another thread. The adapter's getters
// ask the dialog's source first and read the environment only when that answer is not S_OK.
void CDialogSiteProxy::Detach() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_content = nullptr;
}

// Opens every call that reads the content. It holds m_lock for the rest of the enclosing scope and
// returns E_FAIL when the content has been detached. Because it declares a local named lock, a
// scope can use it only once.
#define SITE_CONTENT_OR_FAIL                          \
  std::lock_guard<std::recursive_mutex> lock(m_lock); \
  if (!m_content) return E_FAIL;

HRESULT CDialogSiteProxy::QueryDialogObject(REFIID iid, void** out) {
  // A null out pointer throws, where the other calls return E_INVALIDARG. *out is cleared before
  // the detached check, so every failure leaves it null.
  if (!out) throw CQorException(E_INVALIDARG);
  *out = nullptr;
  SITE_CONTENT_OR_FAIL
  IDialogObject* object = m_content->GetDialogObject();
  // A content without a dialog object answers E_NOINTERFACE, while a detached content answers
  // E_FAIL.
  if (!object) return E_NOINTERFACE;
  return object->QueryInterface(iid, out);
}

HRESULT CDialogSiteProxy::GetPluginCount(int* count) {
  if (!count) return E_INVALIDARG;
  SITE_CONTENT_OR_FAIL
  *count = m_content->GetPluginCount();
  return S_OK;
}

namespace {

// Gives out the entry's plugin and context, each with a reference added that the caller must
// release. A null out pointer skips that item, and a null plugin or context is handed out as null.
HRESULT HandOut(const CDialogContent::CEntry& entry, IDialogPlugin** plugin, IDialogPluginCtx** context) {
  if (plugin) {
    *plugin = entry.plugin.Get();
    if (*plugin) (*plugin)->AddRef();
  }
  if (context) {
    *context = entry.context.Get();
    if (*context) (*context)->AddRef();
  }
  return S_OK;
}

}  // namespace

HRESULT CDialogSiteProxy::GetPluginByIndex(int index, IDialogPlugin** plugin, IDialogPluginCtx** context) {
  SITE_CONTENT_OR_FAIL
  if (index < 0 || index >= m_content->GetPluginCount()) return E_INVALIDARG;
  return HandOut(m_content->GetEntry(index), plugin, context);
}

HRESULT CDialogSiteProxy::GetPluginByName(LPCWSTR name, IDialogPlugin** plugin, IDialogPluginCtx** context) {
  SITE_CONTENT_OR_FAIL
  const int index = name ? m_content->FindEntry(name) : -1;
  // A null name and an unknown name both answer E_INVALIDARG.
  if (index < 0) return E_INVALIDARG;
  return HandOut(m_content->GetEntry(index), plugin, context);
}

HRESULT CDialogSiteProxy::SendEvent(int code, LPARAM parameter, void* record) {
  // The content is copied into a counted reference and the lock is left before the event goes out.
  // A handler that detaches this site or closes the dialog therefore cannot take the content away
  // mid-call, and other threads are not held up. S_FALSE means the content's SendEvent returned
  // false.
  CRefPtr<CDialogContent> content;
  {
    SITE_CONTENT_OR_FAIL
    content = m_content;
  }
  return content->SendEvent(code, parameter, record) ? S_OK : S_FALSE;
}

HRESULT CDialogSiteProxy::SelectPlugin(LPCWSTR name) {
  SITE_CONTENT_OR_FAIL
  HRESULT hr = S_OK;
  // A null name clears the selection. An unknown name answers E_FAIL and leaves the selection as
  // it was. In every case the manager is asked to repaint afterwards.
  if (!name) {
    m_content->ClearSelection();
  } else {
    const int index = m_content->FindEntry(name);
    if (index < 0) {
      hr = E_FAIL;
    } else {
      m_content->SelectEntry(index, KEY_DOWN, nullptr, nullptr);
    }
  }
  if (m_content->GetManager()) m_content->GetManager()->Invalidate(FALSE);
  return hr;
}

HRESULT CDialogSiteProxy::GetSelectedName(BSTR* name) {
  if (!name) return E_INVALIDARG;
  *name = nullptr;
  SITE_CONTENT_OR_FAIL
  const int selected = m_content->GetSelected();
  // With no selection the answer is S_FALSE and *name stays null. Otherwise the caller owns the
  // BSTR and frees it with SysFreeString.
  if (selected < 0) return S_FALSE;
  *name = SysAllocString(m_content->GetEntry(selected).name);
  return S_OK;
}

HRESULT CDialogSiteProxy::SetScrollPos(const POINT* position) {
  if (!position) return E_INVALIDARG;
  SITE_CONTENT_OR_FAIL
  m_content->SetScrollPos(*position);
  return S_OK;
}

HRESULT CDialogSiteProxy::GetScrollPos(POINT* position) {
  if (!position) return E_INVALIDARG;
  SITE_CONTENT_OR_FAIL
  *position = m_content->GetScrollPos();
  return S_OK;
}

HRESULT CDialogSiteProxy::EnsureVisible(const RECT* rect) {
  if (!rect) return E_INVALIDARG;
  SITE_CONTENT_OR_FAIL
  m_content->EnsureVisible(*rect);
  return S_OK;
}

HRESULT CDialogSiteProxy::ClientToContent(POINT* point) {
  if (!point) return E_INVALIDARG;
  SITE_CONTENT_OR_FAIL
  const POINT origin = m_content->GetOrigin(), scroll = m_content->GetScrollPos();
  // Adds origin - scroll to the point: with origin (0, 30) and scroll (0, 100), (10, 50) becomes
  // (10, -20). ContentToClient subtracts the same offset, so each call undoes the other.
  point->x += origin.x - scroll.x;
  point->y += origin.y - scroll.y;
  return S_OK;
}

HRESULT CDialogSiteProxy::ContentToClient(POINT* point) {
  if (!point) return E_INVALIDARG;
  SITE_CONTENT_OR_FAIL
  const POINT origin = m_content->GetOrigin(), scroll = m_content->GetScrollPos();
  point->x -= origin.x - scroll.x;
  point->y -= origin.y - scroll.y;
  return S_OK;
}

// The dialog's source answers first; only S_OK counts as an answer (S_FALSE means "no value").
HRESULT CDataSourceAdapter::GetInt(LPCWSTR name, int* value) {
  if (!value) return E_INVALIDARG;
  // An S_FALSE or failing answer from the dialog's source falls through to the environment bag,
  // and a miss there is E_FAIL.
  if (m_source && m_source->GetInt(name, value) == S_OK) return S_OK;
  return GetDataBagInt(m_environment, name, *value) ? S_OK : E_FAIL;
}

HRESULT CDataSourceAdapter::GetString(LPCWSTR name, BSTR* value) {
  if (!value) return E_INVALIDARG;
  *value = nullptr;
  if (m_source) {
    if (m_source->GetString(name, value) == S_OK) return S_OK;
    // The source may have allocated a string before answering with something other than S_OK, so
    // that string is freed before the environment is read.
    SysFreeString(*value);
    *value = nullptr;
  }
  const CDataBag::CData* item = FindDataBagItem(m_environment, name);
  if (!item) return E_FAIL;
  // an integer of the environment ("$cx") reads as its decimal text
  CString text;
  // An item that reads as neither non-empty text nor an integer still answers S_OK, with its text
  // left empty.
  if (!GetDataBagString(m_environment, name, text) || text.IsEmpty()) {
    int number = 0;
    if (GetDataBagInt(m_environment, name, number)) text.Format(u"%d", number);
  }
  *value = SysAllocString(text);
  return S_OK;
}

HRESULT CDataSourceAdapter::GetPoint(LPCWSTR name, POINT* value) {
  if (!value) return E_INVALIDARG;
  if (m_source && m_source->GetPoint(name, value) == S_OK) return S_OK;
  return GetDataBagPoint(m_environment, name, *value) ? S_OK : E_FAIL;
}

HRESULT CDataSourceAdapter::GetRect(LPCWSTR name, RECT* value) {
  if (!value) return E_INVALIDARG;
  if (m_source && m_source->GetRect(name, value) == S_OK) return S_OK;
  return GetDataBagRect(m_environment, name, *value) ? S_OK : E_FAIL;
}

HRESULT CDataSourceAdapter::GetFont(LPCWSTR name, HFONT* value) {
  if (!value) return E_INVALIDARG;
  if (m_source && m_source->GetFont(name, value) == S_OK) return S_OK;
  CSharedFont font;
  // A font entry that yields no font object answers E_FAIL.
  if (!GetDataBagFont(m_environment, name, font) || !font) return E_FAIL;
  *value = font->GetHandle();
  return S_OK;
}

HRESULT CDataSourceAdapter::Check(DWORD flag) {
  // A zero flag throws. Otherwise only an S_OK from the dialog's source counts as S_OK, so without
  // a source every flag reads S_FALSE.
  if (!flag) throw CQorException(E_INVALIDARG);
  return m_source && m_source->Check(flag) == S_OK ? S_OK : S_FALSE;
}

}  // namespace XmlLayouts
