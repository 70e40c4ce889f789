/*
 * Shows the applets' entries as a grid of icon cells in a popup window and opens them by tap or
 * keyboard. Create reads the screen DPI, registers the class with ObjectWindowProc, and creates
 * the window with this as its creation parameter. It then makes the font and loads the applets
 * with the window as their owner. Columns and CellRect derive the layout from the client width and
 * the DPI-scaled cell size. Paint and HitTest both use CellRect, so what is drawn and what is hit
 * agree.
 */
#include "control_panel_window.h"

#include <win/painting.h>
#include <win/resource_images.h>
#include <win/shell.h>
#include <win/text.h>

#include "window_object.h"

namespace {

constexpr LPCWSTR kWindowClass = CControlPanelWindow::kWindowClass;
constexpr int kCellWidth = 78;
constexpr int kCellHeight = 72;
constexpr int kIconSide = 32;
constexpr int kTopMargin = 8;

}  // namespace

CControlPanelWindow::~CControlPanelWindow() {
  // Unload may already have run on WM_CLOSE; then it finds nothing left to do.
  m_applets.Unload();
  // WM_DESTROY sets m_window to null, so a window that is already gone is not destroyed twice.
  if (m_window != nullptr) DestroyWindow(m_window);
  if (m_font != nullptr) DeleteObject(m_font);
}

// Adding 48, half of 96, rounds to nearest: at 120 dpi, 11 becomes (1320 + 48) / 96 = 14.
int CControlPanelWindow::Scaled(int pixels) const { return (pixels * m_dpi + 48) / 96; }

bool CControlPanelWindow::Create(const RECT& area) {
  if (HDC screen = GetDC(nullptr)) {
    m_dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = qor::device::ObjectWindowProc<CControlPanelWindow>;
  windowClass.lpszClassName = kWindowClass;
  windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  // The result is not checked; if the class already exists, CreateWindowExW uses the existing one.
  RegisterClassW(&windowClass);
  m_window = CreateWindowExW(0, kWindowClass, u"Settings", WS_POPUP | WS_VISIBLE, area.left, area.top,
                             area.right - area.left, area.bottom - area.top, nullptr, nullptr, nullptr, this);
  if (m_window == nullptr) return false;
  LOGFONTW font{};
  font.lfHeight = -Scaled(11);
  font.lfWeight = FW_NORMAL;
  wcscpy(font.lfFaceName, u"Tahoma");
  m_font = CreateFontIndirectW(&font);
  // The applets are loaded only after the window exists, because it is passed to them as their
  // owner.
  m_applets.Load(m_window);
  SetForegroundWindow(m_window);
  SHDoneButton(m_window, SHDB_SHOW);  // "ok" in the task bar closes it
  InvalidateRect(m_window, nullptr, TRUE);
  return true;
}

int CControlPanelWindow::Columns() const {
  RECT client{};
  GetClientRect(m_window, &client);
  // A 240-pixel width at 96 dpi gives 240 / 78 = 3 columns. A window narrower than one cell still
  // gets 1.
  const int columns = (client.right - client.left) / Scaled(kCellWidth);
  return columns > 0 ? columns : 1;
}

RECT CControlPanelWindow::CellRect(size_t entry) const {
  RECT client{};
  GetClientRect(m_window, &client);
  const int columns = Columns();
  // Cells stretch to share the whole width: 240 / 3 = 80 pixels. Entry 4 is then column 1, row 1,
  // with top 8 + 72 = 80.
  const int width = (client.right - client.left) / columns;
  const int column = static_cast<int>(entry % columns);
  const int row = static_cast<int>(entry / columns);
  const int top = Scaled(kTopMargin) + row * Scaled(kCellHeight);
  return RECT{column * width, top, (column + 1) * width, top + Scaled(kCellHeight)};
}

int CControlPanelWindow::HitTest(POINT point) const {
  for (size_t i = 0; i < m_applets.Entries().size(); ++i) {
    const RECT cell = CellRect(i);
    if (PtInRect(&cell, point)) return static_cast<int>(i);
  }
  return -1;
}

void CControlPanelWindow::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_window, &paint);
  HGDIOBJ oldFont = SelectObject(dc, m_font);
  SetBkMode(dc, TRANSPARENT);
  const auto& entries = m_applets.Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    RECT cell = CellRect(i);
    const bool selected = static_cast<int>(i) == m_selected;
    if (selected) {
      RECT band = cell;
      InflateRect(&band, -Scaled(2), -Scaled(2));
      FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    const int side = Scaled(kIconSide);
    if (entries[i].icon != nullptr)
      DrawIconEx(dc, (cell.left + cell.right - side) / 2, cell.top + Scaled(6), entries[i].icon, side, side, 0, nullptr,
                 DI_NORMAL);
    // The label starts 3 scaled pixels below the icon, which itself sits 6 below the cell's top.
    RECT label{cell.left + Scaled(3), cell.top + Scaled(6) + side + Scaled(3), cell.right - Scaled(3), cell.bottom - Scaled(2)};
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextW(dc, entries[i].name, -1, &label, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  if (entries.empty()) {
    RECT client;
    GetClientRect(m_window, &client);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, u"No settings", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(dc, oldFont);
  EndPaint(m_window, &paint);
}

LRESULT CControlPanelWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  const int count = static_cast<int>(m_applets.Entries().size());
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_LBUTTONDOWN: {
      const int hit = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (hit >= 0) {
        m_selected = hit;
        InvalidateRect(m_window, nullptr, TRUE);
        // UpdateWindow shows the new selection before Open hands control to the applet.
        UpdateWindow(m_window);
        m_applets.Open(static_cast<size_t>(hit));
      }
      return 0;
    }
    case WM_KEYDOWN: {
      int next = m_selected;
      if (wParam == VK_LEFT) next -= 1;
      if (wParam == VK_RIGHT) next += 1;
      if (wParam == VK_UP) next -= Columns();
      if (wParam == VK_DOWN) next += Columns();
      // With no entries, count is 0 and nothing opens, even though m_selected starts at 0.
      if (wParam == VK_RETURN && m_selected < count) m_applets.Open(static_cast<size_t>(m_selected));
      // A move outside 0 to count − 1 is ignored, such as Right on the last entry or Up in the top
      // row.
      if (next != m_selected && next >= 0 && next < count) {
        m_selected = next;
        InvalidateRect(m_window, nullptr, TRUE);
      }
      return 0;
    }
    case WM_COMMAND:
      // Only an IDOK without a control window closes the panel. It is posted, so the close runs
      // after this handler returns.
      if (LOWORD(wParam) == IDOK && lParam == 0) PostMessageW(m_window, WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE:
      // The applets are unloaded while their owner window still exists.
      m_applets.Unload();
      DestroyWindow(m_window);
      return 0;
    case WM_DESTROY:
      m_window = nullptr;
      // Ending the message loop here lets main return.
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(m_window, message, wParam, lParam);
}
