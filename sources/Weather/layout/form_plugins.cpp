/*
 * Forms host a whole inner dialog stack inside a plugin rectangle of an outer dialog. Init stores
 * the manager and site, and LoadProperties stores the context that BoundRect asks for the form's
 * rectangle, so both come before Layout, Paint or input. Layout works out the visible inner area
 * in m_inner and lays out the top inner content on a copy of it. Paint draws that content into an
 * off-screen copy of what lies under the form and copies the result back. Input translates outer
 * points into inner coordinates, and Deliver keeps an object shared with the outer dialog from
 * getting an event twice. The smart form opens its own named layout on its first successful
 * layout.
 */
#include "form_plugins.h"
#include "factories.h"
#include "window_services.h"

#include "com/qor_exception.h"

#include <algorithm>

namespace XmlLayouts {

// Empties the inner dialog stack in the body, before any member is destroyed.
CForm::~CForm() { m_stack.Release(); }

HRESULT CForm::GetInterface(REFIID iid, void** out) { return QueryInterface(iid, out); }

// Null arguments throw rather than return an error; the manager is later used for invalidation and
// the site to find the outer dialog's object.
HRESULT CForm::Init(IDialogManager* manager, IDialogSite* site) {
  if (!manager || !site) throw CQorException(E_INVALIDARG);
  m_manager = manager;
  m_site = site;
  return S_OK;
}

// Until a context is set, BoundRect fails and the form has no rectangle.
HRESULT CForm::LoadProperties(IDialogPluginCtx* context) {
  if (!context) throw CQorException(E_INVALIDARG);
  m_context = context;
  return S_OK;
}

// True only when a context is set and answers S_OK; otherwise rect is left as it was, which is why
// callers zero it first.
bool CForm::BoundRect(RECT& rect) const { return m_context && m_context->GetBoundRect(&rect) == S_OK; }

// Subtracts the form's bound corner and adds the top content's origin, or the laid-out inner
// origin when the stack is empty. Example: bound at (10, 40), origin (0, 20) and point (15, 50)
// give (5, 30).
POINT CForm::ToInnerWindow(const POINT& point) const {
  RECT bound{0, 0, 0, 0};
  BoundRect(bound);
  const CRefPtr<CDialogContent> top = const_cast<CDialogStack&>(m_stack).Top();
  const POINT origin = top ? top->GetOrigin() : m_inner.origin;
  return POINT{point.x - bound.left + origin.x, point.y - bound.top + origin.y};
}

HRESULT CForm::Layout(DIALOG_LAYOUT* layout, HDC) {
  if (!layout) return E_INVALIDARG;
  return GuardPlugin([&]() -> HRESULT {
    m_windowOrigin = layout->origin;
    RECT bound{0, 0, 0, 0};
    BoundRect(bound);
    OffsetRect(&bound, layout->origin.x, layout->origin.y);
    // clipped to the window only across: a form further down the content is scrolled to, and
    // the paint clip keeps it inside the window then
    const RECT window{0, bound.top, layout->size.cx, bound.bottom};
    RECT inner{0, 0, 0, 0};
    IntersectRect(&inner, &bound, &window);
    m_inner.size = SIZE{inner.right - inner.left, inner.bottom - inner.top};
    m_inner.origin = POINT{inner.left, inner.top};
    m_inner.dc = layout->dc;
    if (const CRefPtr<CDialogContent> top = m_stack.Top()) {
      DIALOG_LAYOUT record = m_inner;
      top->Layout(record);
    }
    return S_OK;
  });
}

// A failing push returns E_FAIL with nothing laid out; a push that succeeds but leaves no top
// content is a check failure. The manager is invalidated both before and after the new top content
// is laid out.
HRESULT CForm::Show(CDialogContent* content, IDialogObject* object) {
  if (!m_stack.Push(content, DIALOG_PUSH_CLEAR, object)) return E_FAIL;
  const CRefPtr<CDialogContent> top = m_stack.Top();
  if (!top) CQorException::ThrowCheckFailed();
  top->ClearSelection();
  if (m_manager) m_manager->Invalidate(FALSE);
  DIALOG_LAYOUT record = m_inner;
  top->Layout(record);
  if (m_manager) m_manager->Invalidate(FALSE);
  return S_OK;
}

// Fails with E_FAIL when there is no script factory, no name, no script or no manager. Otherwise a
// new content is built over the script and the manager, and then shown.
HRESULT CForm::OpenLayout(LPCWSTR name, IDialogObject* object) {
  return GuardPlugin([&]() -> HRESULT {
    const CRefPtr<CDialogScriptFactory> scripts = GetDialogScriptFactory();
    const CRefPtr<CDialogScript> script = scripts && name ? scripts->Create(name) : CRefPtr<CDialogScript>();
    if (!script || !m_manager) return E_FAIL;
    const CRefPtr<CDialogContent> content(new CDialogContent(script.Get(), m_manager.Get()));
    return Show(content.Get(), object);
  });
}

HRESULT CForm::SetContent(CDialogContent* content, IDialogObject* object) {
  if (!content) return E_FAIL;
  return GuardPlugin([&] { return Show(content, object); });
}

// Hands out an added reference to the top content, or null with S_FALSE when the stack is empty.
HRESULT CForm::GetContent(CDialogContent** content) {
  if (!content) return E_INVALIDARG;
  const CRefPtr<CDialogContent> top = m_stack.Top();
  *content = top.Get();
  if (*content) (*content)->AddRef();
  return *content ? S_OK : S_FALSE;
}

HRESULT CForm::Paint(const DIALOG_PAINT* paint) {
  if (!paint) return E_INVALIDARG;
  const CRefPtr<CDialogContent> top = m_stack.Top();
  if (!top) return S_OK;
  DIALOG_PAINT inner = *paint;
  inner.window = m_inner.size;
  // the form moves with the content that holds it
  const POINT origin{m_inner.origin.x - paint->scroll.x, m_inner.origin.y - paint->scroll.y};
  top->SetOrigin(origin);
  // area is the form's rectangle in scrolled window coordinates; nothing is painted when the outer
  // clip misses it.
  const RECT area{origin.x, origin.y, origin.x + m_inner.size.cx, origin.y + m_inner.size.cy};
  if (!IntersectRect(&inner.clip, &paint->clip, &area)) return S_OK;
  // Plugins paint whole rows and pictures wherever they start, so the inner dialog paints into
  // a copy of what lies under the form's visible part, and only that part is copied back.
  CBitmapBuffer target, under;
  const RECT clip = inner.clip;
  const int w = clip.right - clip.left, h = clip.bottom - clip.top;
  HDC dc = nullptr;
  // When the target can't be attached or the buffer can't be made, the inner dialog paints
  // straight onto the outer DC, still limited to the cut clip.
  if (!AttachPaintTarget(target, paint->dc) || !under.Create(w, h, BB_FORMAT_RGB565) || !(dc = under.GetDC())) {
    top->Paint(inner);
    return S_OK;
  }
  // Seeds the buffer with what is already on screen under the clipped area, so parts the inner
  // dialog leaves untouched are copied back unchanged.
  CBitmapBuffer::Copy(under, 0, 0, w, h, target, clip.left, clip.top);
  // The buffer's DC takes the outer DC's current font and text colour, so text looks the same as
  // it would when drawn directly.
  SelectObject(dc, GetCurrentObject(paint->dc, OBJ_FONT));
  SetTextColor(dc, GetTextColor(paint->dc));
  inner.dc = dc;
  inner.bits = under.GetBits();
  // The clip and the origin move into buffer coordinates, whose 0,0 is the clip's top-left corner.
  // Example: origin (20, 100) and clip corner (30, 120) give inner origin (-10, -20).
  OffsetRect(&inner.clip, -clip.left, -clip.top);
  top->SetOrigin(POINT{origin.x - clip.left, origin.y - clip.top});
  top->Paint(inner);
  // The origin is restored because clicks and hit tests read GetOrigin in window coordinates.
  top->SetOrigin(origin);
  CBitmapBuffer::Copy(target, clip.left, clip.top, w, h, under, 0, 0);
  return S_OK;
}

// The form counts as selectable by plugin as soon as any inner plugin is selectable in this mode;
// the count runs downward and stops at the first match.
HRESULT CForm::GetSelectionType(int mode, int* type) {
  if (!type) throw CQorException(E_INVALIDARG);
  *type = SELECTION_NONE;
  if (const CRefPtr<CDialogContent> top = m_stack.Top()) {
    for (int i = top->GetPluginCount(); i-- > 0;) {
      if (top->IsSelectable(i, mode)) {
        *type = SELECTION_BY_PLUGIN;
        break;
      }
    }
  }
  return S_OK;
}

// The image outputs are nulled first, even on failure. A nonzero flag asks for the whole form
// bound. Otherwise the selected entry's rectangle moves from content to outer coordinates.
// Example: entry (5, 200), bound corner (10, 40) and scroll (0, 150) give (15, 90).
HRESULT CForm::GetRect(int mode, int flag, RECT* rect, void** imageBits, HDC* imageDc) {
  if (imageBits) *imageBits = nullptr;
  if (imageDc) *imageDc = nullptr;
  if (!rect) return E_INVALIDARG;
  RECT bound;
  if (!BoundRect(bound)) return E_FAIL;
  if (flag) {
    *rect = bound;
    return S_OK;
  }
  const CRefPtr<CDialogContent> top = m_stack.Top();
  if (!top || top->GetSelected() < 0 || !top->GetEntryRect(top->GetSelected(), mode, 0, *rect)) return E_FAIL;
  const POINT scroll = top->GetScrollPos();
  // inner coordinates start at the form's corner
  OffsetRect(rect, bound.left - scroll.x, bound.top - scroll.y);
  return S_OK;
}

// Asks for no extra size and leaves the size untouched.
HRESULT CForm::GetExtraSize(HDC, SIZE*) { return S_FALSE; }

// A point selects by hit test in inner window coordinates. Otherwise a previous rectangle, moved
// into content coordinates (the reverse of GetRect), picks the plugin in the key's direction.
// Failing that, the edge plugin for the key is selected.
HRESULT CForm::OnSelect(int key, const POINT* point, const RECT* previous) {
  const CRefPtr<CDialogContent> top = m_stack.Top();
  if (!top) return E_FAIL;
  if (point) {
    const POINT inner = ToInnerWindow(*point);
    BOOL handled = FALSE;
    return top->HitTest(inner.x, inner.y, &handled) ? S_OK : E_FAIL;
  }
  if (previous) {
    RECT bound{0, 0, 0, 0};
    BoundRect(bound);
    const POINT scroll = top->GetScrollPos();
    RECT moved = *previous;
    OffsetRect(&moved, scroll.x - bound.left, scroll.y - bound.top);
    if (top->SelectPluginInDirection(moved, key, false)) return S_OK;
  }
  return top->SelectEdgePlugin(key) ? S_OK : E_FAIL;
}

// handled is reset to FALSE first, so it stays FALSE when the stack is empty and E_FAIL is
// returned.
HRESULT CForm::OnKey(int key, BOOL* handled) {
  if (!handled) throw CQorException(E_INVALIDARG);
  *handled = FALSE;
  const CRefPtr<CDialogContent> top = m_stack.Top();
  if (!top) return E_FAIL;
  top->OnKey(key, handled, true);
  return S_OK;
}

// The point becomes inner window coordinates, then content coordinates by removing the content's
// origin and adding its scroll. S_FALSE means the inner dialog did not handle the click.
HRESULT CForm::OnClick(const POINT* point, int flag) {
  const CRefPtr<CDialogContent> top = m_stack.Top();
  if (!top) return E_FAIL;
  BOOL handled = FALSE;
  if (point) {
    const POINT inner = ToInnerWindow(*point);
    const POINT origin = top->GetOrigin(), scroll = top->GetScrollPos();
    const POINT content{inner.x - origin.x + scroll.x, inner.y - origin.y + scroll.y};
    top->Click(&content, &handled, flag);
  } else {
    top->Click(nullptr, &handled, flag);
  }
  return handled ? S_OK : S_FALSE;
}

// With a point, activation happens only when the point, in content coordinates, lies inside the
// rectangle GetEntryRect reports for the selected entry.
HRESULT CForm::OnActivate(const POINT* point) {
  const CRefPtr<CDialogContent> top = m_stack.Top();
  if (!top) return E_FAIL;
  if (!point) return top->ActivateSelected(nullptr) ? S_OK : S_FALSE;
  const int selected = top->GetSelected();
  RECT rect;
  if (selected < 0 || !top->GetEntryRect(selected, 1, 0, rect)) return S_FALSE;
  const POINT inner = ToInnerWindow(*point);
  const POINT origin = top->GetOrigin(), scroll = top->GetScrollPos();
  const POINT content{inner.x - origin.x + scroll.x, inner.y - origin.y + scroll.y};
  if (!PtInRect(&rect, content)) return S_FALSE;
  return top->ActivateSelected(&content) ? S_OK : S_FALSE;
}

// True only when the site's query returns S_OK and gives the very object the inner content holds;
// no site or no inner object counts as not shared.
bool CForm::SharesOuterObject(CDialogContent& content) const {
  IDialogObject* inner = content.GetDialogObject();
  if (!inner || !m_site) return false;
  CComPtr<IDialogObject> outer;
  return m_site->QueryDialogObject(IID_IDialogObject, outer.OutVoid()) == S_OK && outer.Get() == inner;
}

bool CForm::Deliver(CDialogContent& content, int code, LPARAM parameter, void* record) {
  // the outer dialog has offered the event to its object before its plugins, this form among them
  if (SharesOuterObject(content)) return content.SendEventToPlugins(code, parameter, record);
  return content.SendEvent(code, parameter, record);
}

// The character is offered as an event first. If nothing takes it, the first plugin whose bag Key
// string contains the character and that is selectable by hit is selected, repainted and
// activated. The result is true once such a plugin is found, whatever the activation returns.
bool CForm::RunAccelerator(CDialogContent& content, WCHAR character) {
  if (Deliver(content, DIALOG_EVENT_CHARACTER, character, nullptr)) return true;
  for (int i = 0; i < content.GetPluginCount(); ++i) {
    CString keys;
    if (!GetDataBagString(content.GetEntry(i).bag, u"Key", keys) || keys.Find(character) < 0) continue;
    if (!content.IsSelectable(i, SELECT_MODE_HIT)) continue;
    content.SelectEntry(i, 0, nullptr, nullptr);
    if (m_manager) m_manager->Invalidate(FALSE);
    content.ActivateSelected(nullptr);
    return true;
  }
  return false;
}

// Repaint-all closes the inner stack down to its bottom and is never reported as handled. Pen
// drags pass only when the current point lies in the form's bound. Characters, taken from the low
// word of the parameter, go through the accelerators, and any other event is delivered as it is.
HRESULT CForm::OnEvent(int code, LPARAM parameter, void* record) {
  if (code == DIALOG_EVENT_REPAINT_ALL) {
    m_stack.CloseToBottom(true);
    return S_FALSE;
  }
  const CRefPtr<CDialogContent> top = m_stack.Top();
  if (!top) return S_FALSE;
  if (code == DIALOG_EVENT_PEN_DRAG) {
    RECT bound;
    if (!record || !BoundRect(bound)) return S_FALSE;
    const DIALOG_DRAG& drag = *static_cast<const DIALOG_DRAG*>(record);
    if (!PtInRect(&bound, drag.current)) return S_FALSE;
    return Deliver(*top, code, parameter, record) ? S_OK : S_FALSE;
  }
  if (code == DIALOG_EVENT_CHARACTER)
    return RunAccelerator(*top, static_cast<WCHAR>(parameter & 0xFFFF)) ? S_OK : S_FALSE;
  return Deliver(*top, code, parameter, record) ? S_OK : S_FALSE;
}

CSmartFormPlugin::~CSmartFormPlugin() = default;

HRESULT CSmartFormPlugin::Layout(DIALOG_LAYOUT* layout, HDC dc) {
  const HRESULT hr = CForm::Layout(layout, dc);
  // A failed layout leaves m_opened false, so the next layout tries again.
  if (FAILED(hr) || m_opened) return hr;
  // Set before the name is read, so the layout is opened at most once even when reading the name
  // or opening it fails.
  m_opened = true;
  // m_outer keeps the outer object for the plugin's life and becomes the inner dialog's object; it
  // stays null if the query fails.
  if (Site()) Site()->QueryDialogObject(IID_IDialogObject, m_outer.OutVoid());
  CBstr name;
  if (!Context() || Context()->GetName(name.Out()) != S_OK) return E_FAIL;
  return OpenLayout(name.Text(), m_outer.Get());
}

}  // namespace XmlLayouts
