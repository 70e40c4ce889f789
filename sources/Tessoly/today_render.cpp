// The item's render pipeline: the Today screen's colours and background, the image pass into
// the 24-bit DIB, the text pass on the screen-compatible surface, one blit to the window.
#include "today_view.h"

#include "cities/favorites_list.h"
#include "config/client_config.h"
#include "handset/screen_helpers.h"
#include "localizer/localizer.h"
#include "registry/vo_registry.h"
#include "today_globals.h"
#include "today_text.h"

#include <win/today.h>

#include <algorithm>

namespace {

// The scrollbar width seen at the last paint; -1 matches no width, so the first paint always
// counts as a change.
int g_lastScroll = -1;

HWND FindTodayScreen() {
  // Below OS version class 4, the children of each top-level window are searched as well.
  const bool searchChildren = GetOSVersionClass() < 4;
  for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window; window = GetWindow(window, GW_HWNDNEXT)) {
    WCHAR name[32] = {};
    GetClassNameW(window, name, 32);
    // The first window whose class is "Worker" wins; FindWindowW is the last resort when the walk
    // finds none.
    if (wcscmp(name, u"Worker") == 0) return window;
    if (searchChildren) {
      for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        GetClassNameW(child, name, 32);
        if (wcscmp(name, u"Worker") == 0) return child;
      }
    }
  }
  return FindWindowW(u"Worker", nullptr);
}

// Reads the line colour from the registry value "6" first, then from entry 6 of SHColor or
// DefSHColor, and otherwise returns kDefault.
COLORREF ReadLineColour() {
  constexpr COLORREF kDefault = 0xCE8231;
  CVORegistry key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Color", TRUE, FALSE);
  if (!key.GetKey()) return kDefault;
  DWORD colour = 0;
  if (key.QueryDWORD(u"6", &colour)) return colour;
  WCHAR platform[64] = {};
  SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof(platform), platform, 0);
  // On PocketPC below version class 2, the colour tables are not read.
  if (_wcsicmp(platform, u"PocketPC") == 0 && GetOSVersionClass() < 2) return kDefault;
  DWORD words[45] = {};
  DWORD size = sizeof(words);
  // The comma expression resets size before the second read, because the first read may have
  // changed it.
  if (key.GetBinary(u"SHColor", words, &size) || (size = sizeof(words), key.GetBinary(u"DefSHColor", words, &size))) {
    // Entry 6 is read only when at least seven DWORDs came back.
    if (size >= 7 * sizeof(DWORD)) return words[6];
  }
  return kDefault;
}

}  // namespace

void CTodayView::ReadColours() {
  HWND screen = FindTodayScreen();
  // When no Today screen is found, every colour taken from it is 0.
  auto todayColour = [screen](WPARAM index) {
    return screen ? static_cast<COLORREF>(SendMessageW(screen, TODAYM_GETCOLOR, index, 0)) : COLORREF(0);
  };
  m_textColour = todayColour(TODAYCOLOR_TEXT);
  // On Pocket PC WM5 the highlight colours come from the Today screen; on other systems they come
  // from the system colours.
  if (IsPocketPcWm5()) {
    m_selectedTextColour = todayColour(TODAYCOLOR_HIGHLIGHTEDTEXT);
    m_selectionColour = todayColour(TODAYCOLOR_HIGHLIGHT);
  } else {
    m_selectedTextColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_selectionColour = GetSysColor(COLOR_HIGHLIGHT);
  }
  m_lineColour = ReadLineColour();
}

bool CTodayView::IsShown() const { return m_window && IsWindowVisible(m_window); }

void CTodayView::ReloadAndRepaint(bool favouritesChanged) {
  // While the item is hidden, only flags are set; favouritesChanged is ORed in, so a later call
  // with false keeps an earlier true until Paint consumes it.
  if (!IsShown()) {
    m_reloadPending = true;
    m_favouritesPending |= favouritesChanged;
    return;
  }
  Reload(favouritesChanged);
  RepaintNow();
}

void CTodayView::OnSettingChange() {
  RefreshDayNames();
  ReadColours();
  RepaintNow();
}

void CTodayView::OnThemeChange() {
  ReadColours();
  RepaintNow();
}

void CTodayView::RepaintNow() {
  // A hidden item only marks a render as pending; a shown one is painted at once with a forced
  // render.
  if (!IsShown()) {
    m_renderPending = true;
    return;
  }
  if (HDC dc = GetDC(m_window)) {
    Paint(dc, true);
    ReleaseDC(m_window, dc);
  }
}

void CTodayView::Paint(HDC dc, bool forced) {
  if (!m_window || !dc) return;
  if (!IsShown()) {
    m_renderPending = true;
    return;
  }
  // A reload deferred while the item was hidden runs now, and it forces a render.
  if (m_reloadPending) {
    const bool favouritesChanged = m_favouritesPending;
    m_reloadPending = m_favouritesPending = false;
    Reload(favouritesChanged);
    forced = true;
  }
  if (m_renderPending) {
    m_renderPending = false;
    forced = true;
  }
  const HWND parent = GetParent(m_window);
  // The width of the parent's vertical scrollbar, or 0 when it has none.
  const int scroll = parent && (GetWindowLongW(parent, GWL_STYLE) & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  const bool scrollChanged = scroll != g_lastScroll;
  g_lastScroll = scroll;
  Layout();
  const int width = ItemWidth(), height = m_itemHeight;
  RECT rect{};
  GetWindowRect(m_window, &rect);
  // The item renders when forced, when the scrollbar changed, or when there is no bitmap yet;
  // otherwise the cached bitmap is only blitted.
  bool render = forced || scrollChanged || !m_memory.Bitmap();
  // A window whose size differs from the layout is resized to it, keeping its position; a window
  // that only moved is also rendered again.
  if (m_lastWindowRect.right - m_lastWindowRect.left != width || m_lastWindowRect.bottom - m_lastWindowRect.top != height) {
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    SetWindowPos(m_window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    m_lastWindowRect = rect;
    render = true;
  } else if ((rect.left != m_lastWindowRect.left || rect.top != m_lastWindowRect.top || rect.right != m_lastWindowRect.right || rect.bottom != m_lastWindowRect.bottom)) {
    m_lastWindowRect = rect;
    render = true;
  }
  if (render) {
    Layout();
    Render();
  }
  m_memory.BlitTo(dc);
}

void CTodayView::MarkSelection(const RECT& rect) {
  // The selection is filled into the DIB, so it has to happen in the image pass, before PackTo565
  // copies the DIB to the screen surface.
  FillDibRect(m_dib, rect, m_selectionColour);
  m_selectionRect = rect;
}

void CTodayView::Render() {
  CTodayUpdateLock lock;
  // PlaceText and PlaceCell rebuild the list of drawn boxes during this render.
  m_boxes.clear();
  m_downloading = GetSinkState().downloading;
  CheckAnimationTimer();
  Layout();
  UpdateSinkState();
  const int width = ItemWidth(), height = m_itemHeight;
  if (width <= 0 || height <= 0) return;
  if (m_memory.Width() != width || m_memory.Height() != height) {
    // Both surfaces are recreated only when the size changes; if either creation fails, the render
    // stops.
    if (!m_memory.Create(width, height) || !m_dib.Create(width, height)) return;
  }
  const HWND parent = GetParent(m_window);
  const int scroll = parent && (GetWindowLongW(parent, GWL_STYLE) & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  // Drawing stops short of the parent's scrollbar.
  const int visible = width - scroll;
  SetRectEmpty(&m_selectionRect);
  const bool hasCities = Favorites().GetCount() > 0;

  // The background goes straight into the DIB in the colours the screen shows, so the item's
  // pixels change format once, from the composed DIB to the screen's image.
  TODAYDRAWWATERMARKINFO watermark{m_dib.GetDC(), {0, 0, visible, height}, m_window};
  if (parent) SendMessageW(parent, TODAYM_DRAWWATERMARK, 0, reinterpret_cast<LPARAM>(&watermark));
  QuantizeTo565(m_dib);

  // With no cities, the selection covers everything to the right of the icon column.
  if (m_selected && !hasCities) MarkSelection(RECT{IconColumnWidth(), 0, visible, height});
  // Each painter runs twice: the image pass draws pictures and selections into the DIB, then the
  // text pass draws onto m_memory after the DIB was packed into it, so text lands over the images.
  for (bool imagePass : {true, false}) {
    if (hasCities) {
      const int header = HeaderHeight();
      if (header > 0) {
        if (HeaderAtBottom()) PaintHeader(imagePass, 0, height - header, visible, height);
        else PaintHeader(imagePass, 0, 0, visible, header);
      }
      // The rows take whatever height the header leaves, below it or above it.
      const int top = HeaderAtBottom() ? 0 : header, bottom = HeaderAtBottom() ? height - header : height;
      PaintRows(imagePass, IconColumnWidth(), top, visible, bottom);
    } else if (!imagePass) {
      HDC dc = m_memory.DC();
      HGDIOBJ old = SelectObject(dc, m_boldFont);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, m_textColour);
      const RECT message{IconColumnWidth() + ScreenMetric(10, 6, 5), 0, visible, height};
      PlaceText(dc, GetLocalizer().Translate(u"Tap here to add city"), message, DT_VCENTER, -1, true);
      SelectObject(dc, old);
    }
    if (imagePass) {
      // The Today icon is drawn last in the image pass, and the finished DIB is then packed into
      // the screen surface.
      PaintTodayIcon(false);
      PackTo565(m_dib, m_memory);
    }
  }
}

// With toScreen, only the icon's corner is redrawn and blitted to the window; without it, the icon
// is part of the full render and its box is recorded.
void CTodayView::PaintTodayIcon(bool toScreen) {
  if (ViewMode() == VIEW_DETAILED || !IsIconDrawn() || m_todayIcon.CellCount() == 0 || !m_dib.IsValid()) return;
  const int m = ScreenMetric(4, 2, 2);
  const int side = m + m_todayIcon.CellWidth();
  HDC dibDc = m_dib.GetDC();
  TODAYDRAWWATERMARKINFO watermark{dibDc, {0, 0, side, side}, m_window};
  // The watermark is redrawn under the icon's square first, so the previous frame does not show
  // through.
  if (HWND parent = GetParent(m_window)) SendMessageW(parent, TODAYM_DRAWWATERMARK, 0, reinterpret_cast<LPARAM>(&watermark));
  const int frame = m_downloading ? m_animationFrame : 0;
  if (toScreen) DrawCell(m_dib, m_todayIcon, frame, 2, 2);
  else PlaceCell(m_todayIcon, frame, 2, 2, -1);
  // Each call while downloading advances the frame and wraps: with four cells, frame 3 is followed
  // by 0.
  if (m_downloading) m_animationFrame = (m_animationFrame + 1) % m_todayIcon.CellCount();
  if (toScreen) {
    if (HDC dc = GetDC(m_window)) {
      BitBlt(dc, 0, 0, side, side, dibDc, 0, 0, SRCCOPY);
      ReleaseDC(m_window, dc);
    }
  }
}

void CTodayView::PaintHeader(bool imagePass, int left, int top, int right, int bottom) {
  CFavoritesList& favourites = Favorites();
  const int count = favourites.GetCount();
  const CClientConfig& config = GetClientConfig();
  if (count == 0 || IsMultiline() || config.m_dwTodayHeader == HEADER_NONE) return;
  const int m = ScreenMetric(4, 2, 2);
  const bool focused = m_selected && m_headerFocused;
  HDC dc = m_memory.DC();
  const int current = CurrentCity();
  if (config.m_dwTodayHeader == HEADER_SELECTED_CITY) {
    // The selected-city band's height depends on resolution; when the header is at the bottom, it
    // sits against the area's bottom edge.
    const int band = ScreenMetric(32, 21, 16);
    const int bandTop = HeaderAtBottom() ? bottom - band : top, bandBottom = bandTop + band;
    if (imagePass) {
      if (focused) MarkSelection(RECT{left, bandTop, right, bandBottom});
      return;
    }
    HGDIOBJ old = SelectObject(dc, m_boldFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, focused ? m_selectedTextColour : m_textColour);
    if (CFavoriteCity* city = favourites.GetAt(current))
      PlaceText(dc, city->GetDisplayName(), RECT{left + m, bandTop, right - m, bandBottom}, DT_LEFT | DT_VCENTER, -1, true);
    SelectObject(dc, old);
    return;
  }
  // edges has count + 1 entries: tab i spans edges[i] to edges[i + 1].
  const std::vector<int> edges = TabEdges(left, right);
  auto tabLeft = [&](int i) { return edges[static_cast<size_t>(i)]; };
  auto tabRight = [&](int i) { return edges[static_cast<size_t>(i) + 1]; };
  if (imagePass) {
    if (focused && current >= 0) MarkSelection(RECT{tabLeft(current), top, tabRight(current), bottom});
    return;
  }
  const bool hiRes = IsHiResScreen() != FALSE;
  HPEN pen = CreatePen(PS_SOLID, 1, m_lineColour);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  auto line = [&](int x0, int y0, int x1, int y1, bool vertical) {
    // On high-resolution screens each line is drawn twice, one pixel apart, to make it two pixels
    // thick.
    for (int d = 0; d <= (hiRes ? 1 : 0); ++d) {
      MoveToEx(dc, x0 + (vertical ? d : 0), y0 + (vertical ? 0 : d), nullptr);
      LineTo(dc, x1 + (vertical ? d : 0), y1 + (vertical ? 0 : d));
    }
  };
  // No line along the item's own left edge beside the Today icon: it showed as a light strip
  // between the icon and the screen's edge.
  const int innerY = HeaderAtBottom() ? top : bottom - ScreenMetric(2, 1, 1);
  // The Today icon is drawn over the top left corner: a header at the top keeps the first tab's
  // name clear of it.
  const bool iconOver = IconOverHeader();
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < count; ++i) {
    // A divider is drawn at the right edge of every tab except the last.
    if (i < count - 1) line(tabRight(i), top, tabRight(i), bottom, true);
    // Every tab but the current one gets the inner line, which leaves the current tab open toward
    // the rows.
    if (i != current) line(tabLeft(i), innerY, tabRight(i), innerY, false);
    CFavoriteCity* city = favourites.GetAt(i);
    if (!city) continue;
    HGDIOBJ oldFont = SelectObject(dc, i == current ? m_boldFont : m_normalFont);
    SetTextColor(dc, i == current && focused ? m_selectedTextColour : m_textColour);
    // When the icon covers the header, the first tab's text starts no further left than the icon
    // column, as TabEdges assumes.
    const int textLeft = i == 0 && iconOver ? std::max(tabLeft(i) + m, IconColumnWidth()) : tabLeft(i) + m;
    PlaceText(dc, city->GetDisplayName(), RECT{textLeft, top, tabRight(i) - m, bottom}, DT_CENTER | DT_VCENTER, -1, true);
    SelectObject(dc, oldFont);
  }
  // The pen is deselected before it is deleted.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}
