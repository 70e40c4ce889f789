/*
 * Serves the shell container's plug-in calls. Init and Resize record the icon size and load the
 * current skin's icon strip. Update reads the sky condition from the current view's city info and
 * invalidates the window when it changes. Paint blends that condition's cell into the shell's
 * 16-bit picture, or draws icon resource 111 when the condition is 0 or the icons do not load.
 */
#include "smart_plugin.h"

#include "dib_ops.h"
#include "today_skins.h"
#include "today_view.h"
#include "today_window.h"

#include <new>

namespace {

// A side of 43 is drawn with 32-pixel icons; any other side is used as given.
INT32 IconSide(INT32 side) { return side == 43 ? 32 : side; }

}  // namespace

CSmartPlugin::~CSmartPlugin() {
  if (m_fallback) DestroyIcon(m_fallback);
}

bool CSmartPlugin::LoadIcons(bool forced) {
  if (m_width <= 0 || m_height <= 0) return false;
  const CString folder = GetSkinMap().CurrentFolder();
  // The strip is reloaded only when forced, when the skin folder changed (compared
  // case-insensitively) or when no strip is loaded.
  if (!forced && _wcsicmp(folder, m_folder) == 0 && m_icons.IsLoaded()) return true;
  m_folder = folder;
  if (!LoadIconSet(SKIN_RECORD{GetSkinMap().CurrentName(), folder}, m_icons, m_height)) return false;
  if (m_window) InvalidateRect(m_window, nullptr, TRUE);
  return true;
}

INT32 CSmartPlugin::Init(HWND window, INT32 width, INT32 height) {
  m_window = window;
  m_width = IconSide(width);
  m_height = IconSide(height);
  LoadIcons(false);
  m_lastCondition = 0;
  return 1;
}

INT32 CSmartPlugin::Resize(INT32 width, INT32 height) {
  m_width = IconSide(width);
  m_height = IconSide(height);
  LoadIcons(true);
  return 1;
}

INT32 CSmartPlugin::Update() {
  int condition = 0;
  if (CTodayView* view = CTodayView::Current()) {
    if (IWeatherInfo* info = view->GetCityInfo()) {
      INT32 value = 0;
      if (info->GetValue(TODAY_KIND_SKY, 0, &value)) condition = value;
      info->Release();
    }
  }
  if (condition != m_lastCondition || !m_icons.IsLoaded()) {
    m_lastCondition = condition;
    if (m_window) InvalidateRect(m_window, nullptr, TRUE);
  }
  return 1;
}

INT32 CSmartPlugin::Paint(HDC dc, HBITMAP destination, const RECT* rect) {
  if (!rect) return 0;
  if (m_lastCondition > 0 && LoadIcons(false)) return BlendCellTo565(destination, m_icons, m_lastCondition, *rect) ? 1 : 0;
  // The fallback icon is reloaded, the old one destroyed first, when none is held or the icon
  // height changed since it was loaded.
  if (!m_fallback || m_fallbackHeight != m_height) {
    if (m_fallback) DestroyIcon(m_fallback);
    m_fallback = static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(111), IMAGE_ICON, m_width, m_height, 0));
    m_fallbackHeight = m_height;
  }
  if (!m_fallback) return 0;
  // Centred in the rectangle: a rect from 0 to 40 with 32-wide icons gives x = 4.
  const int x = (rect->left + rect->right - m_width) / 2, y = (rect->top + rect->bottom - m_height) / 2;
  return DrawIconEx(dc, x, y, m_fallback, m_width, m_height, 0, nullptr, DI_NORMAL);
}

HRESULT MakeSmartPlugin(ISmartPlugin** plugin) {
  if (!plugin) return E_INVALIDARG;
  auto* object = new (std::nothrow) CSmartPlugin(GetTodayInstance());
  *plugin = object;
  if (!object) return E_FAIL;
  object->AddRef();
  return S_OK;
}

HICON LoadTabIcon() {
  const int width = ScreenMetric(24, 16, 12), height = ScreenMetric(22, 14, 11);
  return static_cast<HICON>(LoadImageW(GetTodayInstance(), MAKEINTRESOURCEW(112), IMAGE_ICON, width, height, 0));
}
