// Selection, keys and taps: the Today screen hands the item the selection and the navigation
// keys; a tap opens a day in the weather program, a tap-and-hold the context menu.
#include "today_view.h"

#include "cities/favorites_list.h"
#include "config/client_config.h"
#include "today_globals.h"

#include <win/gesture.h>
#include <win/today.h>

#include <algorithm>

// Asks the shell's gesture recogniser about a press at `point` in the item window; SHRG_RETURNCMD
// makes it return the recognised command, such as GN_CONTEXTMENU, instead of notifying the window.
DWORD CTodayView::RecognizeGesture(POINT point) const {
  SHRGINFO info{};
  info.cbSize = 20;  // the device's size of the structure
  info.hwndClient = m_window;
  info.ptDown = point;
  info.dwFlags = SHRG_RETURNCMD;
  return SHRecognizeGesture(&info);
}

// The entry key decides where the selection lands. In multiline, VK_UP lands on the last visible
// row and any other key on the first. With a header, the header is focused when the key arrives
// from its side: down with the header on top, up with it at the bottom.
void CTodayView::OnReceivedSelection(UINT key) {
  m_selected = true;
  if (IsMultiline()) {
    m_headerFocused = true;
    m_selectedRow = key == VK_UP ? VisibleRows() - 1 : 0;
  } else if (HeaderHeight() == 0) {
    m_headerFocused = false;
  } else {
    m_headerFocused = (key == VK_DOWN) == !HeaderAtBottom();
    if (m_headerFocused) m_selectedRow = 0;
  }
  m_selectedDay = 0;
  RepaintNow();
}

void CTodayView::OnLostSelection() {
  m_selected = false;
  m_selectedRow = -1;
  m_selectedDay = 0;
  RepaintNow();
}

// Returns nonzero when the item keeps the key, 0 when it passes it on.
BOOL CTodayView::OnUserNavigation(UINT key) {
  if (!m_selected) return 0;
  const int count = Favorites().GetCount();
  // Without a visible header the header kind counts as HEADER_NONE whatever is configured.
  const DWORD header = HeaderHeight() > 0 ? GetClientConfig().m_dwTodayHeader : static_cast<DWORD>(HEADER_NONE);
  if (key == VK_LEFT || key == VK_RIGHT) {
    const bool left = key == VK_LEFT;
    if (m_headerFocused) {
      // Left and right on a header with no cities to switch are kept by a standalone item and
      // passed on when embedded.
      if (header == HEADER_NONE || IsMultiline()) return m_embedded ? FALSE : TRUE;
      int city = CurrentCity() + (left ? -1 : 1);
      // Past either end a standalone item wraps, so left from city 0 goes to the last city; an
      // embedded one passes the key on.
      if (city < 0 || city >= count) {
        if (m_embedded) return 0;
        city = city < 0 ? count - 1 : 0;
      }
      SelectCity(city);
      return 1;
    }
    int day = m_selectedDay + (left ? -1 : 1);
    // Day columns wrap the same way when standalone; with no columns the key is passed on.
    if (day < 0 || day >= m_dayColumns) {
      if (m_embedded || m_dayColumns <= 0) return 0;
      day = day < 0 ? m_dayColumns - 1 : 0;
    }
    m_selectedDay = day;
    RepaintNow();
    return 1;
  }
  if (key != VK_UP && key != VK_DOWN) return 0;
  if (count == 0) return 0;
  if (IsMultiline()) {
    // The selected row moves within the visible rows; at the first or last row the key leaves the
    // item.
    if (key == VK_UP && m_selectedRow > 0) {
      --m_selectedRow;
    } else if (key == VK_DOWN && m_selectedRow < VisibleRows() - 1) {
      ++m_selectedRow;
    } else {
      return 0;
    }
    RepaintNow();
    return 1;
  }
  // Toggles when the key points from the focused part to the other. With the header on top, down
  // leaves it and up reaches it from the days; with it at the bottom, the reverse. Otherwise the
  // key is passed on.
  if (HeaderHeight() > 0 && ((key == VK_DOWN) != !m_headerFocused) == !HeaderAtBottom()) {
    m_headerFocused = !m_headerFocused;
    RepaintNow();
    return 1;
  }
  return 0;
}

void CTodayView::OnAction() {
  if (!m_selected) return;
  // With a selection rectangle, the Action key goes through gesture recognition at its centre, so
  // a hold opens the menu there.
  if (!IsRectEmpty(&m_selectionRect)) {
    const POINT centre{(m_selectionRect.left + m_selectionRect.right) / 2, (m_selectionRect.top + m_selectionRect.bottom) / 2};
    m_menuShown = RecognizeGesture(centre) == GN_CONTEXTMENU;
    if (m_menuShown) {
      ShowMenu(centre);
      return;
    }
  }
  // With no favourites, any action just starts the weather program.
  if (Favorites().GetCount() == 0) {
    LaunchMainProgram(nullptr);
    return;
  }
  // Multiline opens the selected row's city, else the current city; a negative city opens nothing.
  const int city = IsMultiline() ? RowCity(m_selectedRow) : CurrentCity();
  if (city >= 0) ShowDetailedWeather(m_selectedDay, Favorites().GetAt(city));
}

void CTodayView::OnPress(POINT point) {
  if (Favorites().GetCount() == 0) {
    LaunchMainProgram(nullptr);
    return;
  }
  // A press on the icon square at the top left (40, 26 or 20 pixels by screen class) starts the
  // program, unless the view is detailed or no icon is drawn.
  const int icon = ScreenMetric(40, 26, 20);
  if (ViewMode() != VIEW_DETAILED && IsIconDrawn() && point.x >= 0 && point.x < icon && point.y >= 0 && point.y < icon) {
    LaunchMainProgram(nullptr);
    return;
  }
  // Cleared before each recognition: OnTap, which follows the press, ignores the tap while it is
  // set.
  m_menuShown = false;
  if (RecognizeGesture(point) == GN_CONTEXTMENU) {
    m_menuShown = true;
    ShowMenu(point);
  }
}

void CTodayView::OnTap(POINT point) {
  const int count = Favorites().GetCount();
  if (m_menuShown || count == 0) return;
  // A hit on a day opens it in the weather program; in the detailed view the first tap on another
  // day only moves the selection there.
  int day = -1;
  const int city = DayAt(point, day);
  if (city >= 0 && day >= 0) {
    if (ViewMode() != VIEW_DETAILED || day == m_selectedDay) {
      ShowDetailedWeather(day, Favorites().GetAt(city));
    } else {
      m_selectedDay = day;
      RepaintNow();
    }
    return;
  }
  if (!IsMultiline()) {
    // In the one-line view a tap on a header tab selects that tab's city. With the selected-city
    // header the tab stands for the current city, so the tap advances to the next one, wrapping at
    // the count.
    const DWORD header = GetClientConfig().m_dwTodayHeader;
    if (header == HEADER_NONE) return;
    int n = HeaderTabAt(point);
    if (n < 0) return;
    if (header == HEADER_SELECTED_CITY) n = (n + 1) % count;
    SelectCity(n);
    return;
  }
  // In multiline, a tap on the city column's top row selects the previous city and on its bottom
  // row the next, both wrapping; elsewhere it selects the current city, which SelectCity ignores.
  const int column = IconColumnWidth(), rowHeight = ScreenMetric(44, 29, 22);
  if (point.x < column || point.x >= column + ScreenMetric(120, 80, 60)) return;
  const int current = CurrentCity();
  if (point.y >= 0 && point.y < rowHeight) SelectCity(current > 0 ? current - 1 : count - 1);
  else if (point.y >= m_itemHeight - rowHeight && point.y < m_itemHeight) SelectCity(current + 1 < count ? current + 1 : 0);
  else SelectCity(current);
}

// Taps left of the icon column or on the header band hit no row. The one-line view has only row 0;
// multiline rows are 44, 29 or 22 pixels tall by screen class.
int CTodayView::RowAt(POINT point) const {
  if (GetFavoritesList().GetCount() == 0 || point.x < IconColumnWidth()) return -1;
  const int header = HeaderHeight();
  if (HeaderAtBottom() ? point.y >= m_itemHeight - header : point.y < header) return -1;
  if (!IsMultiline()) return RowCity(0);
  return RowCity(point.y / ScreenMetric(44, 29, 22));
}

// Day columns start after the icon column, the clock and, in multiline, the city column: icon 40,
// clock 60, width 50 and x 215 give day (215 - 100) / 50 = 2. The index is clamped into the
// columns; with no column layout the city comes back with day -1.
int CTodayView::DayAt(POINT point, int& day) const {
  day = -1;
  const int city = RowAt(point);
  if (city < 0) return -1;
  const int icon = IconColumnWidth(), clock = ClockWidth();
  if (m_columnWidth <= 0 || m_dayColumns <= 0) return city;
  if (IsMultiline()) {
    const int cityColumn = ScreenMetric(120, 80, 60);
    if (point.x < icon + cityColumn + clock) return -1;
    day = (point.x - cityColumn - icon - clock) / m_columnWidth;
  } else {
    // In the detailed view the top band (80, 53 or 40 pixels plus the header) lies outside the day
    // columns.
    if (ViewMode() == VIEW_DETAILED && point.y < ScreenMetric(80, 53, 40) + HeaderHeight()) return -1;
    if (point.x < icon + clock) return -1;
    day = (point.x - icon - clock) / m_columnWidth;
  }
  if (day >= m_dayColumns) day = m_dayColumns - 1;
  if (day < 0) day = 0;
  return city;
}

int CTodayView::HeaderTabAt(POINT point) const {
  const int count = GetFavoritesList().GetCount();
  const int header = HeaderHeight();
  const DWORD kind = GetClientConfig().m_dwTodayHeader;
  // Tabs are hit-tested where they are painted: from the item's left edge across its visible
  // width (the width less a parent's scroll bar), the last tab taking what the division leaves.
  const int left = kind == HEADER_TABS ? 0 : IconColumnWidth();
  if (count == 0 || point.x < left || header == 0) return -1;
  const bool inBand = HeaderAtBottom() ? point.y >= m_itemHeight - header && point.y < m_itemHeight
                                       : point.y >= 0 && point.y < header;
  if (!inBand) return -1;
  // A single city owns the whole band.
  if (count == 1) return 0;
  if (kind == HEADER_TABS) {
    const HWND parent = GetParent(m_window);
    const int scroll = parent && (GetWindowLongW(parent, GWL_STYLE) & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    const int visible = ItemWidth() - scroll;
    if (point.x >= visible) return -1;
    const std::vector<int> edges = TabEdges(0, visible);
    // Scanning from the last tab, the first one starting at or left of x with a non-zero width
    // wins, so empty tabs never take a tap.
    for (int i = count - 1; i >= 0; --i)
      if (point.x >= edges[static_cast<size_t>(i)] && edges[static_cast<size_t>(i) + 1] > edges[static_cast<size_t>(i)])
        return i;
    return -1;
  }
  // With the selected-city header the band stands for the current city; other kinds have no tabs.
  return kind == HEADER_SELECTED_CITY ? CurrentCity() : -1;
}

void CTodayView::SelectCity(int index) {
  if (index < 0 || index == CurrentCity()) return;
  CClientConfig& config = GetClientConfig();
  // The current city index is kept in bits 8 to 15 of m_dwViewsOptions, so index 3 sets them to
  // 0x0300; they are rewritten and saved only when they differ.
  if (static_cast<DWORD>(index) != ((config.m_dwViewsOptions >> 8) & 0xFF)) {
    config.m_dwViewsOptions = (config.m_dwViewsOptions & ~0xFF00u) | (static_cast<DWORD>(index & 0xFF) << 8);
    config.SaveViewSettings();
  }
  // Broadcast and repaint happen even when the stored index already matched.
  BroadcastTodayUpdated();
  RepaintNow();
}
