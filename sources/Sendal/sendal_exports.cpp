// The panel library's entry points, exported by ordinal only: the panel host finds them by
// number.
#include "proxy_panel_window.h"

#include <win/text.h>

#include <cstring>
#include <new>

#define SENDAL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr DWORD kHostEnabledOffset = 76;
constexpr DWORD kHostVersionOffset = 86;
constexpr WORD kHostVersion = 78;
constexpr DWORD kPanelInfo = 100;

// Reads the enabled flag and the version with memcpy since the offsets need not be aligned; the
// record must begin with a null-terminated UTF-16 string, which has to contain the product name.
bool IsOurPanelRecord(const BYTE* record) {
  DWORD enabled = 0;
  WORD version = 0;
  memcpy(&enabled, record + kHostEnabledOffset, sizeof(enabled));
  memcpy(&version, record + kHostVersionOffset, sizeof(version));
  if (enabled == 0) return false;
  if (wcsstr(reinterpret_cast<LPCWSTR>(record), u"QOR Weather") == nullptr) return false;
  return version == kHostVersion;
}

}  // namespace

// Stores the module handle in CLibraryModule at process attach; every other reason is accepted
// without work.
SENDAL_EXPORT BOOL DllMain(HANDLE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) CLibraryModule::SetModuleInstance(static_cast<HINSTANCE>(module));
  return TRUE;
}

// CreatePanelWindow(host record, parent).
SENDAL_EXPORT HWND Ordinal240(const void* host, HWND parent) {
  // A foreign or disabled record, or one whose version is not 78, gets no window.
  if (host == nullptr || !IsOurPanelRecord(static_cast<const BYTE*>(host))) return nullptr;
  // Any panel object that already exists has its window destroyed before a new one is made.
  if (CProxyPanelWnd* existing = CProxyPanelWnd::GetInstance()) {
    if (existing->m_hWnd != nullptr) ::DestroyWindow(existing->m_hWnd);
  }
  // Exceptions become a null window instead of leaving the export; when Create fails the new
  // object is deleted here.
  try {
    auto* panel = new CWindowGuard<CProxyPanelWnd>();
    const HWND window = panel->Create(parent);
    if (window == nullptr) delete panel;
    return window;
  } catch (const CQorException&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// PanelSettingsDlgProc.
SENDAL_EXPORT INT_PTR Ordinal241(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // TRUE from WM_INITDIALOG lets the system set the default focus; OK closes the dialog with IDOK.
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    ::EndDialog(dialog, IDOK);
    return TRUE;
  }
  return ::DefWindowProcW(dialog, message, wParam, lParam);
}

// DestroyPanelWindow(flag, unused).
SENDAL_EXPORT LRESULT Ordinal242(WPARAM flag, LPARAM) {
  CProxyPanelWnd* panel = CProxyPanelWnd::GetInstance();
  // A zero flag leaves the window alone.
  if (panel != nullptr && panel->m_hWnd != nullptr && flag != 0) ::DestroyWindow(panel->m_hWnd);
  return 0;
}

// PanelQuery.
SENDAL_EXPORT HRESULT Ordinal243() { return E_FAIL; }

// PanelGetInfo(info).
SENDAL_EXPORT LRESULT Ordinal244(DWORD* info) {
  // Writes 100 when given a pointer and returns 0 either way.
  if (info != nullptr) *info = kPanelInfo;
  return 0;
}
