// The dialog content: construction, the layout pass, painting and event dispatch.
#include "dialog_content.h"
#include "IDialogDataSource.h"
#include "base_dialog_plugin.h"
#include "dialog_placement.h"
#include "factories.h"
#include "window_services.h"

#include "com/qor_exception.h"

#include <algorithm>

namespace XmlLayouts {

CDialogContent::CDialogContent(CDialogScript* script, IDialogManager* manager)
    : m_script(script), m_manager(manager) {
  if (!script || !manager) CQorException::ThrowCheckFailed();
}

CDialogContent::~CDialogContent() {
  if (m_site) {
    // Detaching before releasing the one reference makes the site, which plugins were given in
    // Init, stop reaching this content.
    m_site->Detach();
    m_site->Release();
  }
}

void CDialogContent::AttachDialogObject(IUnknown* object) {
  m_rawObject = object;
  // Cleared first, so a null object or one without IDialogObject leaves no earlier interface. The
  // raw pointer is kept either way, since Layout asks it for IDialogDataSource and
  // CDialogPlacement.
  m_object = CComPtr<IDialogObject>();
  if (object) object->QueryInterface(IID_IDialogObject, m_object.OutVoid());
  // The site is made once and kept across later attaches; its one reference is released in the
  // destructor.
  if (!m_site) {
    m_site = new (std::nothrow) CDialogSiteProxy(this);
    if (!m_site) throw CQorException(E_OUTOFMEMORY);
    m_site->AddRef();
  }
}

IDialogSite* CDialogContent::GetSite() const { return m_site; }

DIALOG_OBJECT_INFO CDialogContent::DialogInfo() const {
  DIALOG_OBJECT_INFO info;
  info.manager = m_manager.Get();
  info.site = m_site;
  return info;
}

DIALOG_OBJECT_INFO CDialogContent::Info(int index) const {
  DIALOG_OBJECT_INFO info = DialogInfo();
  // index is not checked and must be in 0..GetPluginCount()-1.
  const CEntry& entry = *m_entries[index];
  info.id = entry.id;
  info.name = entry.name;
  info.className = entry.className;
  info.context = entry.context.Get();
  info.plugin = entry.plugin.Get();
  return info;
}

int CDialogContent::FindEntry(LPCWSTR name) const {
  // Searches from the back, so with duplicate names the last entry wins.
  for (size_t i = m_entries.size(); i-- > 0;) {
    if (wcscmp(m_entries[i]->name, name) == 0) return static_cast<int>(i);
  }
  return -1;
}

bool CDialogContent::HasLeftSoftKey() const {
  for (const auto& entry : m_entries) {
    int key = 0;
    if (GetDataBagInt(entry->bag, u"LeftSoftKey", key) && key != 0) return true;
  }
  return false;
}

void CDialogContent::RebuildPlugins(const CLayout& layout) {
  const CRefPtr<CPluginFactory> factory = GetPluginFactory();
  std::vector<std::shared_ptr<CEntry>> old;
  // Old entries are set aside so that a plugin whose name and class reappear is reused rather than
  // made again; entries left in old are dropped when it goes out of scope.
  old.swap(m_entries);
  for (const CRefPtr<CPluginData>& data : layout.m_plugins) {
    auto entry = std::make_shared<CEntry>();
    entry->bag = data->m_bag;
    // A plugin without a class is left out; one without an id gets -1, which keeps the dialog
    // object from being asked about it later.
    if (!GetDataBagString(entry->bag, DataBagId(LAYOUT_ID_CLASS), entry->className) || entry->className.IsEmpty())
      continue;
    if (!GetDataBagInt(entry->bag, DataBagId(LAYOUT_ID_ID), entry->id)) entry->id = -1;
    GetDataBagString(entry->bag, DataBagId(LAYOUT_ID_NAME), entry->name);
    for (size_t i = old.size(); i-- > 0;) {
      if (old[i] && old[i]->name == entry->name && old[i]->className == entry->className) {
        entry->plugin = old[i]->plugin;
        // Emptying the slot keeps two new entries from taking the same old plugin.
        old[i].reset();
        break;
      }
    }
    if (!entry->plugin) {
      if (!factory) CQorException::ThrowCheckFailed();
      const CComPtr<IUnknown> made = factory->Create(entry->className);
      if (!made) CQorException::ThrowCheckFailed();
      const HRESULT hr = made->QueryInterface(IID_IDialogPlugin, entry->plugin.OutVoid());
      if (FAILED(hr)) throw CQorException(hr);
      // Only newly made plugins are initialized.
      entry->plugin->Init(m_manager.Get(), m_site);
    }
    m_entries.push_back(entry);
  }
  // Every entry, reused or new, gets a fresh context from its bag and loads its properties again.
  // A throw here or above leaves m_entries partly built, and Layout's catch clears it.
  for (const auto& entry : m_entries) {
    entry->context = new CPluginCtxImpl(entry->bag);
    const HRESULT hr = entry->plugin->LoadProperties(entry->context.Get());
    if (FAILED(hr)) throw CQorException(hr);
  }
}

bool CDialogContent::Layout(DIALOG_LAYOUT& record) {
  // The selection is remembered by name and class, since rebuilding may change the indices; after
  // the pass it is restored by searching from the last entry.
  CString selectedName, selectedClass;
  const bool hadSelection = m_selected >= 0 && m_selected < GetPluginCount();
  if (hadSelection) {
    selectedName = m_entries[m_selected]->name;
    selectedClass = m_entries[m_selected]->className;
  }
  m_selected = -1;
  m_window = record.size;
  m_origin = record.origin;
  const DIALOG_OBJECT_INFO dialogInfo = DialogInfo();
  // The dialog object hears of the pass three times: with 0 before the rules, with 1 before the
  // plugins are laid out, and with 2 and the finished size.
  if (m_object) m_object->OnLayout(&dialogInfo, 0, &record);

  CComPtr<IDialogDataSource> own;
  if (m_rawObject) m_rawObject->QueryInterface(IID_IDialogDataSource, own.OutVoid());
  CDataBag environment;
  if (const CRefPtr<CEnviromentFactory> environments = GetEnvironmentFactory()) {
    if (const CRefPtr<CEnviroment> values = environments->Create(u"")) environment = values->m_bag;
  }
  CComPtr<CDataSourceAdapter> adapter(new CDataSourceAdapter(own.Get(), environment));
  CString layoutName;
  // No rules, a failed evaluation or an unknown layout name returns false, with the selection
  // already cleared and the window size and origin already updated.
  if (!m_script->m_rules || !m_script->m_rules->Evaluate(adapter.Get(), layoutName)) return false;
  CLayout* chosen = m_script->m_layouts ? m_script->m_layouts->Find(layoutName) : nullptr;
  if (!chosen) return false;
  const bool firstLayout = !m_layout;
  auto* placement = dynamic_cast<CDialogPlacement*>(m_rawObject.Get());
  try {
    LayOutPlugins(*chosen, record);
    if (placement) {
      // Again, moved to where the dialog's object puts it.
      const POINT shift = placement->PlaceContent(m_bounds, m_window);
      // The second pass finds m_layout equal to chosen, so it moves the plugins without rebuilding
      // them; it runs only for a nonzero shift.
      if (shift.x != 0 || shift.y != 0) LayOutPlugins(*chosen, record, shift);
    }
  } catch (...) {
    // a half-made plugin list is not painted: the dialog shows nothing until a layout works
    m_entries.clear();
    m_layout = nullptr;
    throw;
  }
  // Clamps the previous scroll to the new bounds.
  SetScrollPos(m_scroll);
  if (hadSelection) {
    for (int i = GetPluginCount(); i-- > 0;) {
      if (m_entries[i]->name == selectedName && m_entries[i]->className == selectedClass) {
        m_selected = i;
        break;
      }
    }
  }
  if (firstLayout && m_selected < 0 && placement && placement->SelectsFirstEntry()) SelectEdgePlugin(KEY_DOWN);
  DIALOG_LAYOUT finished = record;
  // E.g. bounds {0, 0, 240, 500} report a size of 240 by 500.
  finished.size = SIZE{m_bounds.right - m_bounds.left, m_bounds.bottom - m_bounds.top};
  if (m_object) m_object->OnLayout(&dialogInfo, 2, &finished);
  return true;
}

void CDialogContent::LayOutPlugins(CLayout& chosen, DIALOG_LAYOUT& record, POINT shift) {
  // Plugins are rebuilt only when the layout object changes, compared by address.
  if (&chosen != m_layout.Get()) {
    RebuildPlugins(chosen);
    m_layout = &chosen;
  }
  const DIALOG_OBJECT_INFO dialogInfo = DialogInfo();
  if (m_object) m_object->OnLayout(&dialogInfo, 1, &record);

  // A memory DC for measuring, deleted after the loop and also before a failed plugin layout
  // throws.
  HDC dc = CreateCompatibleDC(nullptr);
  // dx and dy hold the growth of all earlier plugins: after a first plugin grows 20 downward, the
  // next plugin that moves with the content starts 20 lower.
  int dx = 0, dy = 0;
  bool haveBounds = false, fixedBounds = false;
  RECT bounds{0, 0, 0, 0};
  for (int i = 0; i < GetPluginCount(); ++i) {
    CEntry& entry = *m_entries[i];
    // A plugin fixed to the window (a soft-key bar after a list) keeps its place however much the
    // plugins before it grew: the growth moves only what moves with the content.
    entry.context->SetOrigin(FixedToWindow(entry) ? shift : POINT{shift.x + dx, shift.y + dy});
    const HRESULT laidOut = entry.plugin->Layout(&record, dc);
    if (FAILED(laidOut)) {
      if (dc) DeleteDC(dc);
      throw CQorException(laidOut);
    }
    RECT rect{0, 0, 0, 0};
    const bool hasRect = entry.context->GetBoundRect(&rect) == S_OK;
    SIZE extra{0, 0};
    bool grows = false;
    // Growth is asked of the dialog object first, and only for an entry with an id, then of the
    // plugin; any answer other than S_OK means no growth.
    if (entry.id != -1 && m_object) {
      const DIALOG_OBJECT_INFO info = Info(i);
      grows = m_object->GetExtraSize(&info, dc, &extra) == S_OK;
    }
    if (!grows) grows = entry.plugin->GetExtraSize(dc, &extra) == S_OK;
    if (!grows) extra = SIZE{0, 0};
    rect.right += extra.cx;
    rect.bottom += extra.cy;
    dx += extra.cx;
    dy += extra.cy;
    RECT dialogRect;
    // The first entry with a dialog rect replaces whatever was gathered so far, and after it each
    // plugin's growth only extends that rect. Before it, bounds is the union of the rects of the
    // plugins that count.
    if (!fixedBounds && GetDataBagRect(entry.bag, DataBagId(LAYOUT_ID_DIALOG_RECT), dialogRect)) {
      fixedBounds = haveBounds = true;
      bounds = dialogRect;
    } else if (fixedBounds) {
      bounds.right += extra.cx;
      bounds.bottom += extra.cy;
    } else if (hasRect && CountsInBounds(entry)) {
      if (!haveBounds) {
        bounds = rect;
        haveBounds = true;
      } else {
        bounds.left = std::min(bounds.left, rect.left);
        bounds.top = std::min(bounds.top, rect.top);
        bounds.right = std::max(bounds.right, rect.right);
        bounds.bottom = std::max(bounds.bottom, rect.bottom);
      }
    }
  }
  if (dc) DeleteDC(dc);
  // Bounds reach at least the total growth: with dy of 30 and a bottom of 20, the bottom becomes
  // 30.
  bounds.right = std::max<LONG>(bounds.right, dx);
  bounds.bottom = std::max<LONG>(bounds.bottom, dy);
  m_bounds = bounds;
}

// The content's bounds are what scrolling can bring into view: plugins that show now and move
// with the content. A plugin fixed to the window, or one whose condition hides it, adds nothing.
bool CDialogContent::FixedToWindow(const CEntry& entry) {
  int position = 0;
  return GetDataBagInt(entry.bag, u"Position", position) && position != 0;
}

bool CDialogContent::CountsInBounds(const CEntry& entry) {
  if (FixedToWindow(entry)) return false;
  // A plugin that is not a CBaseDialogPlugin counts, and so does one whose IsShown throws.
  auto* plugin = dynamic_cast<CBaseDialogPlugin*>(entry.plugin.Get());
  if (!plugin) return true;
  try {
    return plugin->IsShown();
  } catch (const CQorException&) {
    return true;
  }
}

bool CDialogContent::IsSelectable(int index, int mode) {
  const CEntry& entry = *m_entries[index];
  int type = 0;
  try {
    // a plugin hidden by its condition is neither drawn nor chosen, whatever its dialog object says
    if (auto* plugin = dynamic_cast<CBaseDialogPlugin*>(entry.plugin.Get()); plugin && !plugin->IsShown()) return false;
    // When the dialog object answers S_OK, its answer decides. Otherwise the plugin decides, and a
    // plugin that does not answer S_OK, or any CQorException, makes the entry unselectable.
    if (entry.id != -1 && m_object) {
      const DIALOG_OBJECT_INFO info = Info(index);
      if (m_object->GetSelectionType(&info, mode, &type) == S_OK) return type != 0;
    }
    type = 0;
    if (entry.plugin->GetSelectionType(mode, &type) != S_OK) return false;
  } catch (const CQorException&) {
    return false;
  }
  return type != 0;
}

bool CDialogContent::GetEntryRect(int index, int mode, int flag, RECT& rect, void** image) {
  try {
    return m_entries[index]->plugin->GetRect(mode, flag, &rect, image, nullptr) == S_OK;
  } catch (const CQorException&) {
    return false;
  }
}

void CDialogContent::Paint(DIALOG_PAINT& paint, IDialogPlugin* only) {
  SetBkMode(paint.dc, TRANSPARENT);
  paint.origin = m_origin;
  paint.scroll = m_scroll;
  paint.content = m_bounds;
  const int mode = paint.mode;
  for (int i = 0; i < GetPluginCount(); ++i) {
    CEntry& entry = *m_entries[i];
    // With only set, the other plugins are skipped, but i still counts every entry, so m_selected
    // refers to the full list.
    if (only && entry.plugin.Get() != only) continue;
    try {
      const bool selected = i == m_selected;
      // The highlight is drawn before the plugin, so the plugin paints over it. It is drawn only
      // for the selected entry, when the mode is not plain and its selection type is
      // SELECTION_BY_DIALOG.
      if (mode != DIALOG_PAINT_PLAIN && selected) {
        int type = 0;
        bool answered = false;
        if (entry.id != -1 && m_object) {
          const DIALOG_OBJECT_INFO info = Info(i);
          answered = m_object->GetSelectionType(&info, mode, &type) == S_OK;
        }
        if (!answered) entry.plugin->GetSelectionType(mode, &type);
        if (type == SELECTION_BY_DIALOG) PaintSelection(paint, i);
      }
      DIALOG_PAINT own = paint;
      // Each plugin paints from a copy; only the selected one sees the real mode.
      own.mode = selected ? mode : DIALOG_PAINT_PLAIN;
      bool painted = false;
      if (entry.id != -1 && m_object) {
        const DIALOG_OBJECT_INFO info = Info(i);
        painted = m_object->PaintPlugin(&info, &own) == S_OK;
      }
      if (!painted) entry.plugin->Paint(&own);
    } catch (const CQorException&) {
      // one plugin's failure does not stop the others
    } catch (const std::bad_alloc&) {
    }
  }
  paint.mode = mode;
}

bool CDialogContent::SendEvent(int code, LPARAM parameter, void* record) {
  // Holding a reference keeps the content alive if a receiver releases it during the event.
  const CRefPtr<CDialogContent> keep(this);
  if (m_object) {
    const DIALOG_OBJECT_INFO info = DialogInfo();
    if (m_object->OnEvent(&info, code, parameter, record) == S_OK) return true;
  }
  return SendEventToPlugins(code, parameter, record);
}

bool CDialogContent::SendEventToPlugins(int code, LPARAM parameter, void* record) {
  const CRefPtr<CDialogContent> keep(this);
  // Entries are shared pointers, so the copy keeps each one alive even if a receiver rebuilds
  // m_entries.
  const auto entries = m_entries;  // a receiver may change the layout
  for (const auto& entry : entries) {
    try {
      if (entry->plugin->OnEvent(code, parameter, record) == S_OK) return true;
    } catch (const CQorException&) {
    }
  }
  // Pen drags that no plugin took scroll the content; the end of a drag is handled the same way
  // but still returns false.
  if (code == DIALOG_EVENT_PEN_DRAG && record) return OnDrag(*static_cast<DIALOG_DRAG*>(record));
  if (code == DIALOG_EVENT_PEN_DRAG_END) OnDragEnd();
  return false;
}

namespace {

// A scroll position along one axis within the content's range. Content longer than the window
// scrolls from its start to where its end meets the window's. Shorter content keeps the
// unscrolled place and may stand anywhere between it and the places where it shows whole, so a
// dialog that became shorter comes back into the window and one that always fitted stays put.
LONG ClampScroll(LONG value, LONG start, LONG end, LONG window) {
  const LONG last = end - window;
  if (end - start > window) return std::clamp<LONG>(value, start, last);
  // E.g. with a window of 300, content from 0 to 500 clamps to 0..200; content from 0 to 200 gives
  // last -100 and the range -100..0, so 50 becomes 0.
  return std::clamp<LONG>(value, std::min<LONG>({start, last, 0}), std::max<LONG>({start, last, 0}));
}

}  // namespace

void CDialogContent::SetScrollPos(POINT position) {
  // While a transition is pending, the scroll is left as it is.
  if (IsTransitionPending()) return;
  m_scroll.x = ClampScroll(position.x, m_bounds.left, m_bounds.right, m_window.cx);
  m_scroll.y = ClampScroll(position.y, m_bounds.top, m_bounds.bottom, m_window.cy);
}

// The height of the window the content shows in: above the plugins fixed along its foot (a
// soft-key bar), which cover what scrolls under them.
LONG CDialogContent::UncoveredHeight() {
  LONG foot = m_window.cy;
  for (const auto& entry : m_entries) {
    RECT rect{0, 0, 0, 0};
    // Skipped: plugins that are not fixed to the window, have no rect or an empty rect, are
    // hidden, or whose IsShown throws.
    if (!FixedToWindow(*entry) || entry->context->GetBoundRect(&rect) != S_OK || IsRectEmpty(&rect)) continue;
    if (auto* plugin = dynamic_cast<CBaseDialogPlugin*>(entry->plugin.Get())) {
      try {
        if (!plugin->IsShown()) continue;
      } catch (const CQorException&) {
        continue;
      }
    }
    // E.g. a window height of 320 and a bar from 290 to 320 give a foot of 290, since the bar
    // reaches the bottom and starts below 160.
    OffsetRect(&rect, -m_origin.x, -m_origin.y);
    // along the foot: reaching the window's bottom from its lower half
    if (rect.bottom >= m_window.cy && rect.top > m_window.cy / 2) foot = std::min(foot, rect.top);
  }
  return foot;
}

void CDialogContent::EnsureVisible(const RECT& rect) {
  if (IsTransitionPending()) return;
  const LONG uncovered = UncoveredHeight();
  // Vertical scrolling uses the height above the foot bar; horizontal scrolling uses the full
  // window width.
  if (rect.top < m_scroll.y) {
    m_scroll.y = rect.top;
  } else if (rect.bottom > m_scroll.y + uncovered) {
    // Above the bar where the content has room to scroll that far; at least into the window.
    const LONG end = std::max<LONG>(m_bounds.bottom - m_window.cy, rect.bottom - m_window.cy);
    m_scroll.y = std::min<LONG>(rect.bottom - uncovered, end);
  }
  if (rect.left < m_scroll.x) {
    m_scroll.x = rect.left;
  } else if (rect.right > m_scroll.x + m_window.cx) {
    m_scroll.x = rect.right - m_window.cx;
  }
}

void CDialogContent::RepaintNow() {
  if (m_manager) m_manager->Invalidate(TRUE);
}

}  // namespace XmlLayouts
