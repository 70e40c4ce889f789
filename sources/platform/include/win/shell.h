// The shell's calls for dialogs and full-screen windows: SHInitDialog and the task bar's Done
// button, the input panel, activation and setting changes, file icons, special folders, and the
// device state values under HKEY_LOCAL_MACHINE "\System\State".
#pragma once

#include <win/types.h>
#include <win/window.h>

// ---- SHInitDialog ----------------------------------------------------------------------------
#define SHIDIM_FLAGS 0x0001
#define SHIDIF_DONEBUTTON 0x0001
#define SHIDIF_SIZEDLG 0x0002
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004
#define SHIDIF_SIPDOWN 0x0008
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010
#define SHIDIF_EMPTYMENU 0x0020
#define SHIDIF_WANTSCROLLBAR 0x0040
#define SHIDIF_CANCELBUTTON 0x0080

struct SHINITDLGINFO {
  DWORD dwMask;
  HWND hDlg;
  DWORD dwFlags;
};
typedef SHINITDLGINFO* PSHINITDLGINFO;

// Sizes the dialog to the work area (full screen: the screen below the task bar, above the input
// panel when it is up), shows the task bar's Done button for it and lowers the input panel, as
// the flags ask. FALSE for no dialog or no SHIDIM_FLAGS.
BOOL SHInitDialog(PSHINITDLGINFO info);

// ---- the task bar's Done button --------------------------------------------------------------
// While the window is in front the task bar shows "ok" (or "X" with SHDB_SHOWCANCEL) at its right;
// a tap on it posts WM_COMMAND IDOK (IDCANCEL) to the window.
#define SHDB_SHOW 0x0001
#define SHDB_HIDE 0x0002
#define SHDB_SHOWCANCEL 0x0004
BOOL SHDoneButton(HWND window, DWORD state);

// The window-state bits the screen program reads for the Done button (beside the SHFS_HIDE*
// bits of SHFullScreen).
#define QOR_SHELL_DONEBUTTON 0x00010000u
#define QOR_SHELL_CANCELBUTTON 0x00020000u

// ---- the input panel -------------------------------------------------------------------------
#define SIP_UP 0
#define SIP_DOWN 1
#define SIP_FORCEDOWN 2
#define SIP_UNCHANGED 3
#define SIP_INPUTDIALOG 4
typedef int SIPSTATE;
#define SPI_SETSIPINFO 224
#define SPI_GETSIPINFO 225
// WM_SETTINGCHANGE's wParam asking a window to fit itself to the screen again (a dialog sends it
// to a page after setting it up).
#define SETTINGCHANGE_RESET 0x3002

// Raises or lowers the device's input panel. When that changes the work area, every top-level
// window is sent WM_SETTINGCHANGE with SPI_SETSIPINFO.
BOOL SHSipPreference(HWND window, SIPSTATE state);

// What a window remembers of the input panel between activations. The device's structure is 12
// bytes; cbSize may give that or this structure's size.
struct SHACTIVATEINFO {
  DWORD cbSize;
  HWND hwndLastFocus;
  UINT fSipUp : 1;
  UINT fSipOnDeactivation : 1;
  UINT fActive : 1;
  UINT fReserved : 29;
};
typedef SHACTIVATEINFO* PSHACTIVATEINFO;
#define SHA_INPUTDIALOG 0x00000001

// On activation the panel comes back as the window left it; on deactivation the window's panel
// state is kept. FALSE for a structure of unknown size.
BOOL SHHandleWMActivate(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info, DWORD flags);
// On SPI_SETSIPINFO a window sized to the work area follows it. FALSE for a structure of unknown
// size.
BOOL SHHandleWMSettingChange(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);

// ---- file icons ------------------------------------------------------------------------------
#define SHGFI_ICON 0x000000100u
#define SHGFI_DISPLAYNAME 0x000000200u
#define SHGFI_TYPENAME 0x000000400u
#define SHGFI_ATTRIBUTES 0x000000800u
#define SHGFI_SYSICONINDEX 0x000004000u
#define SHGFI_SMALLICON 0x000000001u
#define SHGFI_USEFILEATTRIBUTES 0x000000010u

struct SHFILEINFOW {
  HICON hIcon;
  int iIcon;
  DWORD dwAttributes;
  WCHAR szDisplayName[260];
  WCHAR szTypeName[80];
};
typedef SHFILEINFOW SHFILEINFO;

// With SHGFI_SYSICONINDEX: the shell's small-icon image list (shared, never destroyed by the
// caller) and the item's index in it; with SHGFI_ICON: a new icon the caller destroys. A folder,
// and a file by its extension, get their own pictures. 0 when the path names nothing (unless
// SHGFI_USEFILEATTRIBUTES says what it is).
DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD fileAttributes, SHFILEINFOW* info, UINT infoSize, UINT flags);
#define SHGetFileInfo SHGetFileInfoW

// ---- special folders -------------------------------------------------------------------------
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_STARTUP 0x0007
#define CSIDL_WINDOWS 0x0024
#define CSIDL_PROGRAM_FILES 0x0026

// The device path of the folder ("\My Documents" for CSIDL_PERSONAL); with `create` the folder
// is made when missing. FALSE for a folder the device does not have.
BOOL SHGetSpecialFolderPath(HWND owner, LPWSTR path, int folder, BOOL create);

// ---- device state, as the device's notifications keep it ------------------------------------
namespace qor::shell {

// HKLM "\System\State" value "Lock": non-zero while the device is locked.
bool SetDeviceLocked(bool locked);
// HKLM "\System\State\Hardware" value "Cradled".
bool SetCradled(bool cradled);
// HKLM "\System\State\Phone" value "Status": the phone status bits.
bool SetPhoneStatus(DWORD status);

}  // namespace qor::shell
