// The dialog manager: opening and closing dialogs, painting and the keyboard; the pen is in
// dialog_manager_pen.cpp.
#include "dialog_manager.h"
#include "colour_conversion.h"
#include "factories.h"
#include "skin.h"
#include "window_services.h"

#include <win/shell.h>

#include "com/qor_exception.h"
#include "handset/device_model.h"

namespace XmlLayouts {

namespace {
bool IsLeftSoftKey(int key) { return key == SOFT_KEY_LEFT || key == SOFT_KEY_LEFT_ALIAS; }
bool IsRightSoftKey(int key) { return key == SOFT_KEY_RIGHT || key == SOFT_KEY_RIGHT_ALIAS; }
bool IsSoftKey(int key) { return IsLeftSoftKey(key) || IsRightSoftKey(key); }
}  // namespace

CDialogManager::CDialogManager() {
  m_proxy = new (std::nothrow) CDialogManagerProxy(this);
  if (!m_proxy) throw CQorException(E_OUTOFMEMORY);
  m_proxy->AddRef();
}

CDialogManager::~CDialogManager() {
  m_proxy->Detach();
  IWindowServices& services = WindowServices();
  if (m_window && services.GetCapture() == m_window) services.ReleaseCapture();
  m_image.reset();
  m_stack.Release();
  m_proxy->Release();
}

HRESULT CreateDialogManager(CDialogManager** manager) {
  if (!manager) return E_INVALIDARG;
  *manager = nullptr;
  try {
    CDialogManager* made = new CDialogManager;
    made->AddRef();
    *manager = made;
    return S_OK;
  } catch (const CQorException& error) {
    return error.GetCode();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

void CDialogManager::SetWindow(HWND window) {
  IWindowServices& services = WindowServices();
  if (m_window && services.GetCapture() == m_window) services.ReleaseCapture();
  m_window = window;
}

IDialogManager* CDialogManager::GetHandler() {
  m_proxy->AddRef();
  return m_proxy;
}

BOOL CDialogManager::OpenDialog(LPCWSTR name, int mode, IDialogObject* object) {
  const CRefPtr<CDialogManager> keep(this);
  const CSkinReadSession skins;  // the dialog is made and laid out from one look at each skin file
  try {
    CComPtr<IDialogManager> proxy(m_proxy);
    const CRefPtr<CDialogScriptFactory> scripts = GetDialogScriptFactory();
    const CRefPtr<CDialogScript> script = scripts && name ? scripts->Create(name) : CRefPtr<CDialogScript>();
    if (!script) CQorException::ThrowCheckFailed();
    const CRefPtr<CDialogContent> content(new CDialogContent(script.Get(), proxy.Get()));
    bool pushed = false;
    {
      // The dialog's coming to the top can activate the window, whose activation asks for a
      // layout of the top dialog: the layout below comes right after and stands for it.
      const bool wasOpening = m_opening;
      m_opening = true;
      struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
      } restore{m_opening, wasOpening};
      pushed = m_stack.Push(content.Get(), mode, object);
    }
    if (!pushed) return FALSE;
    Refresh();
    if (const CRefPtr<CDialogContent> top = m_stack.Top()) top->SendEvent(DIALOG_EVENT_OPENED, 0, nullptr);
    return TRUE;
  } catch (const CQorException&) {
    return FALSE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

BOOL CDialogManager::CloseDialog(BOOL closeLast) {
  const CRefPtr<CDialogManager> keep(this);
  try {
    if (!m_stack.Close(closeLast != FALSE)) return FALSE;
    Refresh();
    if (const CRefPtr<CDialogContent> top = m_stack.Top()) top->SendEvent(DIALOG_EVENT_CLOSED_ABOVE, 0, nullptr);
    return TRUE;
  } catch (const CQorException&) {
    return FALSE;
  }
}

void CDialogManager::CloseToBottom(BOOL all) {
  try {
    m_stack.CloseToBottom(all != FALSE);
  } catch (const CQorException&) {
  }
}

void CDialogManager::Refresh() {
  const CSkinReadSession skins;
  if (const CRefPtr<CDialogContent> top = m_stack.Top()) {
    try {
      DIALOG_LAYOUT record;
      record.size = m_size;
      if (!top->Layout(record)) CQorException::ThrowCheckFailed();
    } catch (const CQorException&) {
    } catch (const std::bad_alloc&) {
    }
  }
  Invalidate(FALSE);
}

void CDialogManager::Invalidate(BOOL update) {
  m_dirty = true;
  if (!m_window) return;
  IWindowServices& services = WindowServices();
  services.Invalidate(m_window);
  if (update) services.Update(m_window);
}

BOOL CDialogManager::ProcessPaint() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  const CSkinReadSession skins;
  try {
    const CRefPtr<CDialogContent> top = m_stack.Top();
    if (!top) CQorException::ThrowCheckFailed();
    const CRefPtr<CDialogContent> under = m_stack.UnderOverlay();
    if (!m_image) m_image = std::make_shared<CBitmapBuffer>();
    if (m_image->GetWidth() != m_size.cx || m_image->GetHeight() != m_size.cy || m_image->IsEmpty()) {
      if (!m_image->Create(m_size.cx, m_size.cy, BB_FORMAT_RGB565)) CQorException::ThrowCheckFailed();
    }
    HDC dc = m_image->GetDC();
    if (!dc) CQorException::ThrowCheckFailed();
    const RECT whole{0, 0, m_size.cx, m_size.cy};
    FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DIALOG_PAINT paint;
    paint.dc = dc;
    paint.bits = m_image->GetBits();
    paint.window = m_size;
    paint.clip = whole;
    if (under) {
      paint.mode = DIALOG_PAINT_PLAIN;
      under->Paint(paint);
      CBitmapBuffer::FillRect(*m_image, 0, 0, m_size.cx, m_size.cy, 0, GetSystemBaseHue() == -1 ? 200 : 100);
    }
    const bool held = m_window && WindowServices().GetCapture() == m_window;
    paint.mode = held ? DIALOG_PAINT_PEN_HELD : DIALOG_PAINT_SELECTED;
    top->Paint(paint);
    m_dirty = false;
    return TRUE;
  } catch (const CQorException&) {
    return FALSE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

BOOL CDialogManager::PaintTo(HDC dc, POINT origin, const RECT* clip) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if ((m_dirty || !m_image) && !ProcessPaint()) return FALSE;
  HDC source = m_image->GetDC();
  if (!source) return FALSE;
  RECT area{origin.x, origin.y, origin.x + m_size.cx, origin.y + m_size.cy};
  if (clip && !IntersectRect(&area, &area, clip)) return TRUE;
  return DeviceBitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, source,
                      area.left - origin.x, area.top - origin.y, SRCCOPY);
}

void CDialogManager::InvalidatePlugin(IDialogPlugin* plugin, BOOL update, const RECT* rect) {
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_dirty && m_image && plugin) {
      if (const CRefPtr<CDialogContent> top = m_stack.Top()) {
        HDC dc = m_image->GetDC();
        DIALOG_PAINT paint;
        paint.dc = dc;
        paint.bits = m_image->GetBits();
        paint.window = m_size;
        paint.clip = RECT{0, 0, m_size.cx, m_size.cy};
        const bool held = m_window && WindowServices().GetCapture() == m_window;
        paint.mode = held ? DIALOG_PAINT_PEN_HELD : DIALOG_PAINT_SELECTED;
        if (dc) top->Paint(paint, plugin);
      }
    }
  }
  (void)rect;  // the window is invalidated whole: the surface is redrawn from the image
  if (!m_window) return;
  IWindowServices& services = WindowServices();
  services.Invalidate(m_window);
  if (update) services.Update(m_window);
}

CBitmapBufferPtr CDialogManager::TakeImage() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  CBitmapBufferPtr image = std::move(m_image);
  m_image.reset();
  m_dirty = true;
  return image;
}

void CDialogManager::OnKey(int key, bool up) {
  const CRefPtr<CDialogManager> keep(this);
  const CRefPtr<CDialogContent> top = m_stack.Top();
  if (!top) return;
  if (!up) {
    m_releaseLeftBehind = 0;
  } else if (key == m_releaseLeftBehind) {
    // Its press went Back and left the screen: the release is not the next screen's.
    m_releaseLeftBehind = 0;
    return;
  }
  const bool taken = top->SendEvent(up ? DIALOG_EVENT_KEY_UP : DIALOG_EVENT_KEY_DOWN, key, nullptr);
  if (!up && !taken && key == VK_ESCAPE && !IsPopupOver() && m_stack.Count() > 1) {
    // Back, ahead of the selection's own key handling: a list row that holds the selection
    // counts every key as its own there, which would keep Back from leaving a list screen.
    GoBack(*top);
    m_releaseLeftBehind = m_stack.Top() != top ? key : 0;
    Invalidate(FALSE);
    return;
  }
  if (!up && !taken) {
    BOOL handled = FALSE;
    const bool hadSelection = top->GetSelected() >= 0;
    const bool onPopup = IsPopupOver();
    top->OnKey(key, &handled, false);
    const CRefPtr<CDialogContent> now = m_stack.Top();
    if (now && now != top) {
      // The key opened a pop-up (a row's menu, opened by the action key): it stays, and starts
      // with its first entry selected, as a menu opened by a key does.
      if (IsPopupOver() && now->GetSelected() < 0) now->SelectEdgePlugin(KEY_DOWN);
    } else if (!handled) {
      // Back (the Escape key) leaves a pop-up as a tap beside it does, with nothing chosen. A soft
      // key is left to its release, which the pop-up may answer.
      if (onPopup && !IsSoftKey(key) && (hadSelection || key == VK_ESCAPE)) {
        CloseDialog(FALSE);
      } else {
        top->SelectEdgePlugin(key);
      }
    }
  }
  Invalidate(FALSE);
}

void CDialogManager::GoBack(CDialogContent& top) {
  // The device's Back key on a screen opened over another presses the screen's left soft key,
  // where each such screen has its way back ("Back", "Done"). Only a screen with no left soft
  // key at all is closed: one whose key is there but deliberately does nothing stays.
  const CRefPtr<CDialogContent> keep(&top);
  const bool pressed = top.SendEvent(DIALOG_EVENT_LEFT_SOFT_DOWN, 0, nullptr);
  const bool released = top.SendEvent(DIALOG_EVENT_LEFT_SOFT_UP, 0, nullptr);
  if (!pressed && !released && !top.HasLeftSoftKey() && m_stack.Top() == &top) CloseDialog(FALSE);
}

void CDialogManager::OnSoftKey(int key, int flags) {
  const bool up = (flags & SOFT_KEY_UP_FLAG) != 0;
  int code = 0;
  if (IsLeftSoftKey(key)) {
    code = up ? DIALOG_EVENT_LEFT_SOFT_UP : DIALOG_EVENT_LEFT_SOFT_DOWN;
  } else if (IsRightSoftKey(key)) {
    code = up ? DIALOG_EVENT_RIGHT_SOFT_UP : DIALOG_EVENT_RIGHT_SOFT_DOWN;
  } else {
    return;
  }
  const CRefPtr<CDialogManager> keep(this);
  const CRefPtr<CDialogContent> top = m_stack.Top();
  if (!top) return;
  const bool taken = top->SendEvent(code, 0, nullptr);
  // A soft key that nothing on a pop-up answers closes the pop-up without a command: the key that
  // opened a menu closes it again, and the screen's keys under it stay dimmed and idle.
  if (up && !taken && m_stack.Top() == top && IsPopupOver()) {
    CloseDialog(FALSE);
    Invalidate(FALSE);
  }
}

bool CDialogManager::IsPopupOver() { return m_stack.IsOverlay() && m_stack.Count() > 1; }

void CDialogManager::OnActivate(bool active) {
  if (const CRefPtr<CDialogContent> top = m_stack.Top())
    top->SendEvent(DIALOG_EVENT_WINDOW_ACTIVATED, active ? 1 : 0, nullptr);
  if (active) {
    if (!m_opening) Refresh();
  } else {
    IWindowServices& services = WindowServices();
    if (m_window && services.GetCapture() == m_window) services.ReleaseCapture();
  }
}

bool CDialogManager::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const CRefPtr<CDialogContent> top = m_stack.Top();
  if (!top) return false;
  DIALOG_WINDOW_MESSAGE record{message, wParam, lParam};
  return top->SendEvent(DIALOG_EVENT_WINDOW_MESSAGE, 0, &record);
}

bool CDialogManager::OnCommand(int id, LPARAM lParam) {
  const CRefPtr<CDialogContent> top = m_stack.Top();
  if (!top) return false;
  return top->SendEvent(id << 16, lParam, nullptr);
}

bool CDialogManager::OnCharacter(WCHAR character) {
  const CRefPtr<CDialogManager> keep(this);
  const CRefPtr<CDialogContent> top = m_stack.Top();
  if (!top) return false;
  const bool taken = top->SendEvent(DIALOG_EVENT_CHARACTER, character, nullptr);
  if (taken) Invalidate(FALSE);
  return taken;
}

void CDialogManager::Resize(int width, int height) {
  if (m_size.cx == width && m_size.cy == height) return;
  m_size = SIZE{width, height};
  Refresh();
}

// ---- the proxy ---------------------------------------------------------------------------

void CDialogManagerProxy::Detach() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_manager = nullptr;
}

#define PROXY_MANAGER_OR_FAIL                         \
  std::lock_guard<std::recursive_mutex> lock(m_lock); \
  if (!m_manager) return E_FAIL;                      \
  const CRefPtr<CDialogManager> manager(m_manager);

HRESULT CDialogManagerProxy::OpenDialog(LPCWSTR name, int mode, IDialogObject* object) {
  PROXY_MANAGER_OR_FAIL
  const CComPtr<IDialogObject> held(object);
  return manager->OpenDialog(name, mode, object) ? S_OK : E_FAIL;
}

HRESULT CDialogManagerProxy::CloseDialog() {
  PROXY_MANAGER_OR_FAIL
  manager->CloseDialog(FALSE);
  return S_OK;
}

HRESULT CDialogManagerProxy::GetWindow(HWND* window) {
  if (!window) return E_INVALIDARG;
  *window = nullptr;
  PROXY_MANAGER_OR_FAIL
  *window = manager->GetWindow();
  return S_OK;
}

HRESULT CDialogManagerProxy::Invalidate(BOOL update) {
  PROXY_MANAGER_OR_FAIL
  manager->Invalidate(update);
  return S_OK;
}

HRESULT CDialogManagerProxy::InvalidatePlugin(IDialogPlugin* plugin, BOOL update, const RECT* rect) {
  PROXY_MANAGER_OR_FAIL
  manager->InvalidatePlugin(plugin, update, rect);
  return S_OK;
}

HRESULT CDialogManagerProxy::Refresh() {
  PROXY_MANAGER_OR_FAIL
  manager->Refresh();
  return S_OK;
}

HRESULT CDialogManagerProxy::SetDoneButton(int state) {
  PROXY_MANAGER_OR_FAIL
  // the shell's Done button of the host window, only while the window exists
  if (const HWND window = manager->GetWindow()) SHDoneButton(window, static_cast<DWORD>(state));
  return S_OK;
}

}  // namespace XmlLayouts
