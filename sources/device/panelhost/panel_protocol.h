// What the panel host and a panel library agree on: the library's exports (by ordinal), the
// record the host hands to the panel's creation, and the messages the host sends the panel.
#pragma once

#include <win/types.h>
#include <win/window.h>

#include <cstddef>

namespace qor::panels {

// The panel's entry in the host, as the host passes it to CreatePanelWindow. The name is the
// panel's title (at most 37 characters, terminated); `enabled` is non-zero for a panel the user
// has switched on; `version` is the record's layout version.
struct PANEL_HOST_RECORD {
  WCHAR name[38];
  DWORD enabled;
  DWORD reserved1;
  WORD reserved2;
  WORD version;
};
static_assert(offsetof(PANEL_HOST_RECORD, enabled) == 76);
static_assert(offsetof(PANEL_HOST_RECORD, version) == 86);
static_assert(sizeof(PANEL_HOST_RECORD) == 88);

inline constexpr WORD kRecordVersion = 78;

// Exports of a panel library.
inline constexpr int kCreatePanelWindow = 240;    // HWND (PANEL_HOST_RECORD*, HWND parent)
inline constexpr int kPanelSettingsDlgProc = 241;  // the settings dialog's procedure
inline constexpr int kDestroyPanelWindow = 242;   // LRESULT (WPARAM flag, LPARAM)
inline constexpr int kPanelQuery = 243;           // HRESULT ()
inline constexpr int kPanelGetInfo = 244;         // LRESULT (DWORD* info)

typedef HWND (*CreatePanelWindowProc)(PANEL_HOST_RECORD* record, HWND parent);
typedef INT_PTR (*PanelSettingsDlgProc)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
typedef LRESULT (*DestroyPanelWindowProc)(WPARAM flag, LPARAM unused);
typedef HRESULT (*PanelQueryProc)();
typedef LRESULT (*PanelGetInfoProc)(DWORD* info);

// Messages the host sends the panel window; wParam and lParam are 0.
inline constexpr UINT kPanelShown = 6024;          // the panel became the one on the screen
inline constexpr UINT kPanelHidden = 6025;         // another window took the screen
inline constexpr UINT kPanelScreenChanged = 6026;  // the screen's size or orientation changed
inline constexpr UINT kPanelClosing = 6027;        // the host is about to destroy the panel

}  // namespace qor::panels
