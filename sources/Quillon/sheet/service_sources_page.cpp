/*
 * Lists the sources of the component's weather source manager, which the page creates and holds
 * one reference to for its lifetime. The list keeps no texts: rows ask OnGetDispInfo for names, so
 * after a change ShowCount and a repaint are all it needs. Add creates a source, lets the
 * new-source dialog fill it and hands it to the manager; Remove refuses the default source and any
 * the weather server reports in use. After each change the page recounts, lays out again because
 * the widest name decides where the buttons go, and reselects a row.
 */
#include "sheet/service_sources_page.h"

#include "handset/screen_helpers.h"
#include "controls/service_controls.h"
#include "dialogs/new_source_dialog.h"
#include "interfaces/IWeatherSource.h"

#include <win/list_view.h>
#include <win/message_box.h>

#include <algorithm>

namespace {

constexpr LPCWSTR kCaption = u"Qor Weather Service";

// Rounds to nearest: at 192 dpi, 5 gives (960 + 48) / 96 = 10; at 96 dpi it stays 5.
int Scaled(int value, int dpi) { return (value * dpi + 48) / 96; }

// The control's screen rectangle mapped into the parent's client coordinates, the form MoveWindow
// takes.
void RectInParentOf(HWND control, HWND parent, RECT* r) {
  ::GetWindowRect(control, r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(r), 2);
}

}  // namespace

CServiceSourcesPage::CServiceSourcesPage() {
  SetTitle(LocalizeText(u"Sources"));
  // The reference taken here is held until the destructor; with no manager the page shows an empty
  // list and both buttons do nothing.
  m_manager = m_component.CreateObjectAs<IWeatherSourceManager>(u"WeatherSourceManager");
  if (m_manager != nullptr) {
    m_manager->AddRef();
    m_manager->Reload();
  }
}

CServiceSourcesPage::~CServiceSourcesPage() {
  if (m_manager != nullptr) m_manager->Release();
}

LRESULT CServiceSourcesPage::OnPageInit() {
  m_list = GetDlgItem(IDC_SOURCES);
  PrepareSingleColumnList(m_list, u"");
  ShowCount();
  // Selects the first row; Select does nothing on an empty list.
  Select(0);
  return TRUE;
}

void CServiceSourcesPage::ShowCount() {
  // Only the count is set; the repaint makes the list fetch each visible name again through
  // OnGetDispInfo.
  ListView_SetItemCountEx(m_list, m_manager != nullptr ? m_manager->GetCount() : 0, 0);
  ::InvalidateRect(m_list, nullptr, TRUE);
}

void CServiceSourcesPage::Select(int index) {
  const int count = m_manager != nullptr ? m_manager->GetCount() : 0;
  if (count <= 0) return;
  // An index past the end moves to the new last row: after removing row 4 of 5 the count is 4, so
  // row 3 is selected.
  if (index >= count) index = count - 1;
  ListView_SetItemState(m_list, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(m_list, index, FALSE);
}

void CServiceSourcesPage::SelectFocusedRow() {
  // A tap below the rows takes the selection away but leaves the focus: the row a button acts
  // on is shown chosen again first.
  ::SetFocus(m_list);
  const int focused = ListView_GetNextItem(m_list, -1, LVNI_FOCUSED);
  if (focused >= 0) ListView_SetItemState(m_list, focused, LVIS_SELECTED, LVIS_SELECTED);
}

int CServiceSourcesPage::Message(LPCWSTR text, UINT flags) {
  return ::MessageBoxW(m_hWnd, LocalizeText(text), LocalizeText(kCaption), flags);
}

LRESULT CServiceSourcesPage::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  Layout();
  return 0;
}

void CServiceSourcesPage::Layout() {
  // Before OnPageInit the list handle is unknown, so an early WM_SIZE is ignored.
  if (m_list == nullptr) return;
  const int dpiX = GetScreenDpiX(), dpiY = GetScreenDpiY();
  const int buttonWidth = ButtonWidth(Scaled(8, dpiX));
  const int margin = Scaled(5, dpiX), gap = Scaled(3, dpiX), bottomMargin = Scaled(5, dpiY);
  const HWND buttons[2] = {GetDlgItem(IDC_ADD_SOURCE), GetDlgItem(IDC_REMOVE_SOURCE)};
  RECT client{}, list{}, listClient{};
  ::GetClientRect(m_hWnd, &client);
  RectInParentOf(m_list, m_hWnd, &list);
  ::GetClientRect(m_list, &listClient);
  // Window width minus client width: the list's left and right borders together.
  const int listBorder = (list.right - list.left) - (listClient.right - listClient.left);
  RECT button[2]{};
  for (int i = 0; i < 2; ++i) {
    RectInParentOf(buttons[i], m_hWnd, &button[i]);
    // The template's button tops are read once, before any move, so a later layout can put the
    // buttons back beside the list after they were moved under it.
    if (m_templateButtonTop[i] < 0) m_templateButtonTop[i] = button[i].top;
  }
  const int buttonHeight = button[0].bottom - button[0].top;
  // Beside the buttons, as the page's template has it, while every name shows whole there (a
  // list's own scroll bar, when its rows overflow, takes its width from the rows too).
  const int besideRight = client.right - margin - buttonWidth - gap;
  const int scrollBar = ::GetSystemMetrics(SM_CXVSCROLL);
  // Example at 96 dpi with client width 240 and buttons 60 wide: margin 5 and gap 3 give
  // besideRight 172; with list.left 5, a 4-pixel border and a 13-pixel scroll bar, names up to 150
  // pixels keep the buttons beside the list.
  const bool beside = WidestRowText() <= besideRight - list.left - listBorder - scrollBar;
  if (beside) {
    for (int i = 0; i < 2; ++i)
      ::MoveWindow(buttons[i], client.right - margin - buttonWidth, m_templateButtonTop[i], buttonWidth, buttonHeight, TRUE);
    ::MoveWindow(m_list, list.left, list.top, std::max<int>(0, besideRight - list.left),
                 std::max<int>(0, client.bottom - bottomMargin - list.top), TRUE);
  } else {
    // The list takes the page's width, the buttons a row under it at the right.
    const int buttonTop = client.bottom - bottomMargin - buttonHeight;
    ::MoveWindow(buttons[1], client.right - margin - buttonWidth, buttonTop, buttonWidth, buttonHeight, TRUE);
    ::MoveWindow(buttons[0], client.right - margin - 2 * buttonWidth - gap, buttonTop, buttonWidth, buttonHeight, TRUE);
    ::MoveWindow(m_list, list.left, list.top, std::max<int>(0, client.right - margin - list.left),
                 std::max<int>(0, buttonTop - gap - list.top), TRUE);
  }
  ::GetClientRect(m_list, &listClient);
  // The single column is sized from the client width read after the move, so it spans the list's
  // inside.
  ListView_SetColumnWidth(m_list, 0, listClient.right - listClient.left);
}

int CServiceSourcesPage::WidestRowText() {
  if (m_manager == nullptr) return 0;
  HDC dc = ::CreateCompatibleDC(nullptr);
  // The list's own font, so the measured widths match what the rows draw.
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(m_list, WM_GETFONT, 0, 0)));
  int widest = 0;
  for (int i = 0; i < m_manager->GetCount(); ++i) {
    IWeatherSource* source = m_manager->GetSource(i);  // kept by the manager: no reference
    const LPCWSTR name = source != nullptr ? source->GetName() : nullptr;
    if (name == nullptr) continue;
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, name, static_cast<int>(wcslen(name)), &extent);
    widest = std::max<int>(widest, extent.cx);
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  // A row keeps 4 pixels at 96 dpi either side of its text.
  return widest > 0 ? widest + 2 * Scaled(4, GetScreenDpiX()) : 0;
}

int CServiceSourcesPage::ButtonWidth(int padding) {
  // As wide as the template made them, or wider where a text needs it ("Remove..." in the bold
  // button font), with room either side of the text.
  HDC dc = ::CreateCompatibleDC(nullptr);
  int width = 0;
  for (int id : {IDC_ADD_SOURCE, IDC_REMOVE_SOURCE}) {
    const HWND button = ::GetDlgItem(m_hWnd, id);
    // The template width is read from the first button before anything resizes it and kept; it is
    // the least width either button gets.
    if (m_templateButtonWidth == 0) {
      RECT r{};
      ::GetWindowRect(button, &r);
      m_templateButtonWidth = r.right - r.left;
    }
    WCHAR text[64] = {};
    const int length = ::GetWindowTextW(button, text, 64);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(button, WM_GETFONT, 0, 0)));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text, length, &extent);
    ::SelectObject(dc, old);
    // Example: a text 70 pixels wide with padding 8 needs 86; the result is the larger of that and
    // the template width.
    width = std::max<int>(width, extent.cx + 2 * padding);
  }
  ::DeleteDC(dc);
  return std::max(width, m_templateButtonWidth);
}

LRESULT CServiceSourcesPage::OnGetDispInfo(int, LPNMHDR header, BOOL&) {
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  // Nothing is written unless the list asked for text and gave a buffer to hold it.
  if (m_manager == nullptr || (info->item.mask & LVIF_TEXT) == 0 || info->item.pszText == nullptr ||
      info->item.cchTextMax <= 0)
    return 0;
  if (info->item.iItem < 0 || info->item.iItem >= m_manager->GetCount()) return 0;
  // The manager keeps its sources: no reference comes with them.
  IWeatherSource* source = m_manager->GetSource(info->item.iItem);
  if (source == nullptr) return 0;
  LPCWSTR name = source->GetName();
  int i = 0;
  // Copies at most cchTextMax - 1 characters and then a zero: with cchTextMax 5, "Sunshine"
  // becomes "Suns".
  for (; name != nullptr && name[i] != 0 && i + 1 < info->item.cchTextMax; ++i) info->item.pszText[i] = name[i];
  info->item.pszText[i] = 0;
  return 0;
}

LRESULT CServiceSourcesPage::OnAdd(WORD, WORD, HWND, BOOL&) {
  SelectFocusedRow();
  if (m_manager == nullptr) return 0;
  IWeatherSource* source = m_component.CreateObjectAs<IWeatherSource>(u"WeatherSource");
  if (source == nullptr) return 0;
  // The page's own reference keeps the source alive through the dialog; it is released at the end
  // whether or not the manager took the source.
  source->AddRef();
  CNewSourceDialog dialog(source, m_component);
  // The manager is offered the source only after OK, and only its S_OK refreshes the list; a
  // cancelled dialog or a refused add leaves the list as it was.
  if (dialog.DoModal(::GetActiveWindow()) == IDOK && m_manager->AddSource(source) == S_OK) {
    ShowCount();
    Layout();  // a longer name may want the list's width
    // The new row is looked up by the source's id rather than assumed to be last.
    Select(m_manager->FindSource(source->GetId()));
  }
  source->Release();
  return 0;
}

LRESULT CServiceSourcesPage::OnRemove(WORD, WORD, HWND, BOOL&) {
  SelectFocusedRow();
  if (m_manager == nullptr) return 0;
  // The focused row, which SelectFocusedRow has just shown selected, is the one removed.
  const int index = ListView_GetNextItem(m_list, -1, LVNI_FOCUSED);
  if (index < 0 || index >= m_manager->GetCount()) return 0;
  IWeatherSource* source = m_manager->GetSource(index);
  if (source == nullptr) return 0;
  const INT32 id = source->GetId();
  // Both refusals come before the question, so it is asked only about a source that can be
  // deleted.
  if (id == m_manager->GetDefaultSourceId()) {
    Message(u"Unable to delete the default weather source", MB_ICONERROR | MB_OK);
    return 0;
  }
  // Without a weather server the in-use check is skipped.
  if (IWeatherServer* server = m_component.GetWeatherServer()) {
    if (server->IsSourceInUse(id) != 0) {
      Message(u"The selected source is in use and cannot be deleted", MB_ICONERROR | MB_OK);
      return 0;
    }
  }
  if (Message(u"Are you sure you want to delete the selected source?", MB_ICONQUESTION | MB_YESNO) != IDYES) return 0;
  m_manager->DeleteSourceById(id);
  ShowCount();
  Layout();
  // The same index now names the row after the removed one, or, through Select's clamp, the new
  // last row.
  Select(index);
  return 0;
}
