// Accelerator tables: keys that stand for commands.
#pragma once

#include <win/types.h>
#include <win/window.h>

QOR_DECLARE_HANDLE(HACCEL);

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
typedef ACCEL* LPACCEL;

// From an accelerator resource of the module; null when there is none or it is malformed.
HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
HACCEL CreateAcceleratorTableW(LPACCEL entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// A key message matching an entry becomes WM_COMMAND (high word 1, low word the command) sent
// to `hwnd`; TRUE then, and the caller does not dispatch the message. Virtual-key entries match
// WM_KEYDOWN with the shift, control and alt state they name; others match WM_CHAR.
int TranslateAcceleratorW(HWND hwnd, HACCEL table, LPMSG msg);

#define LoadAccelerators LoadAcceleratorsW
#define CreateAcceleratorTable CreateAcceleratorTableW
#define TranslateAccelerator TranslateAcceleratorW
