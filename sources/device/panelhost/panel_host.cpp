#include "panel_host.h"

#include <windows.h>
#include <win/dialogs.h>
#include <win/modules.h>
#include <win/shell.h>
#include <win/text.h>

#include "window_object.h"

#include <algorithm>
#include <vector>

namespace {

constexpr LPCWSTR kHostClass = CPanelHost::kWindowClass;

template <typename T>
T Export(HMODULE library, int ordinal) {
  return reinterpret_cast<T>(GetProcAddressW(library, MAKEINTRESOURCEW(ordinal)));
}

// A small settings dialog with an OK button: the panel's procedure fills in the rest.
std::vector<WORD> SettingsTemplate(const CString& caption) {
  std::vector<WORD> words;
  auto dword = [&words](DWORD value) {
    words.push_back(static_cast<WORD>(value));
    words.push_back(static_cast<WORD>(value >> 16));
  };
  auto text = [&words](LPCWSTR value) {
    for (; *value != 0; ++value) words.push_back(*value);
    words.push_back(0);
  };
  dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME | DS_CENTER);
  dword(0);
  words.push_back(1);  // one item
  for (short value : {0, 0, 120, 60}) words.push_back(static_cast<WORD>(value));
  words.push_back(0);  // no menu
  words.push_back(0);  // the dialog class
  text(caption);
  words.push_back(8);
  text(u"Tahoma");
  if (words.size() % 2 != 0) words.push_back(0);  // items start on a DWORD
  dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
  dword(0);
  for (short value : {35, 35, 50, 14}) words.push_back(static_cast<WORD>(value));
  words.push_back(IDOK);
  words.push_back(0xFFFF);
  words.push_back(0x0080);  // button
  text(u"OK");
  words.push_back(0);  // no creation data
  return words;
}

}  // namespace

CPanelHost::~CPanelHost() {
  Close();
  if (m_library != nullptr) FreeLibrary(m_library);
}

bool CPanelHost::Open(LPCWSTR libraryPath, LPCWSTR panelName, const RECT& area) {
  m_library = LoadLibraryW(libraryPath);
  if (m_library == nullptr) return false;
  m_create = Export<qor::panels::CreatePanelWindowProc>(m_library, qor::panels::kCreatePanelWindow);
  m_settings = Export<qor::panels::PanelSettingsDlgProc>(m_library, qor::panels::kPanelSettingsDlgProc);
  m_destroy = Export<qor::panels::DestroyPanelWindowProc>(m_library, qor::panels::kDestroyPanelWindow);
  if (m_create == nullptr) return false;

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = qor::device::ObjectWindowProc<CPanelHost>;
  windowClass.lpszClassName = kHostClass;
  windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  RegisterClassW(&windowClass);
  m_name = panelName;
  m_window = CreateWindowExW(0, kHostClass, m_name, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, area.left, area.top,
                             area.right - area.left, area.bottom - area.top, nullptr, nullptr, nullptr, this);
  if (m_window == nullptr) return false;

  const int length = std::min(static_cast<int>(wcslen(panelName)), 37);
  std::copy(panelName, panelName + length, m_record.name);
  m_record.enabled = 1;
  m_record.version = qor::panels::kRecordVersion;
  if (auto info = Export<qor::panels::PanelGetInfoProc>(m_library, qor::panels::kPanelGetInfo)) info(&m_info);
  if (auto query = Export<qor::panels::PanelQueryProc>(m_library, qor::panels::kPanelQuery)) m_queryAnswer = query();

  m_panel = m_create(&m_record, m_window);
  if (m_panel != nullptr) {
    Notify(qor::panels::kPanelShown);
    SetFocus(m_panel);
  }
  SHDoneButton(m_window, SHDB_SHOW);  // "ok" in the task bar closes it
  InvalidateRect(m_window, nullptr, TRUE);
  return true;
}

INT_PTR CPanelHost::ShowSettings() {
  if (m_settings == nullptr || m_window == nullptr) return -1;
  const std::vector<WORD> dialog = SettingsTemplate(m_name + u" Settings");
  return DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(dialog.data()), m_window,
                                 reinterpret_cast<DLGPROC>(m_settings), 0);
}

void CPanelHost::Close() {
  if (m_window == nullptr || m_closing) return;
  m_closing = true;
  // Out of sight before the panel's program closes: the front then passes from the program to
  // what lies under the panel, not to this window, which is going and would leave nothing in
  // front (and an empty white page on the screen while the program takes its time to end).
  ShowWindow(m_window, SW_HIDE);
  Notify(qor::panels::kPanelClosing);
  if (m_destroy != nullptr) m_destroy(1, 0);
  m_panel = nullptr;
  DestroyWindow(m_window);
  m_window = nullptr;
}

void CPanelHost::Notify(UINT message) {
  if (m_panel != nullptr && IsWindow(m_panel)) SendMessageW(m_panel, message, 0, 0);
}

void CPanelHost::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_window, &paint);
  if (m_panel == nullptr) {
    RECT client;
    GetClientRect(m_window, &client);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const CString text = m_name + u": no panel";
    DrawTextW(dc, text, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  EndPaint(m_window, &paint);
}

LRESULT CPanelHost::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        Notify(qor::panels::kPanelHidden);
      } else if (m_panel != nullptr) {
        Notify(qor::panels::kPanelShown);
        SetFocus(m_panel);
      }
      return 0;
    case WM_SETTINGCHANGE:
    case WM_SIZE:
      Notify(qor::panels::kPanelScreenChanged);
      return 0;
    case WM_COMMAND:
      // The task bar's "ok" (a command from no control).
      if (LOWORD(wParam) == IDOK && lParam == 0) PostMessageW(m_window, WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE:
      Close();
      PostQuitMessage(0);
      return 0;
    case WM_DESTROY:
      // The panel is a child: destroyed with the host window when the library did not.
      m_panel = nullptr;
      return 0;
  }
  return DefWindowProcW(m_window, message, wParam, lParam);
}
