// The shell's gesture recogniser: tap and hold asks for an item's context menu.
#pragma once

#include <win/notify.h>
#include <win/types.h>

#define SHRG_RETURNCMD 0x00000001u
#define SHRG_NOTIFYPARENT 0x00000002u
#define SHRG_LONGDELAY 0x00000008u
#define SHRG_NOANIMATION 0x00000010u

// A list view held by the pen asks its parent first (NM_RECOGNIZEGESTURE: a non-zero answer
// refuses, and the pen goes on as a tap or drag); when the hold is recognised the parent is told
// GN_CONTEXTMENU. Both carry an NMRGINFO: the query the point in the list's client
// coordinates, the menu the same point on the screen; dwItemSpec is the row.
#define GN_CONTEXTMENU 1000
#define NM_RECOGNIZEGESTURE (NM_FIRST - 50)

struct NMRGINFO {
  NMHDR hdr;
  POINT ptAction;
  DWORD dwItemSpec;
};
typedef NMRGINFO* PNMRGINFO;

struct SHRGINFO {
  DWORD cbSize;  // the device's 20 or ours
  HWND hwndClient;
  POINT ptDown;  // where the pen went down, in hwndClient's client coordinates
  DWORD dwFlags;
};
typedef SHRGINFO* PSHRGINFO;

// Called when the pen has gone down: watches the pen on the calling thread until it is held
// still for the device's hold time (half a second, a second with SHRG_LONGDELAY) and answers
// GN_CONTEXTMENU, or until it is lifted or moves more than a few pixels from where it went
// down and answers 0, leaving that pen message queued for the window. With the pen up already
// and no pen-up arriving within a fifth of a second (the action key asking for the menu) the
// answer is GN_CONTEXTMENU. Messages that are not input are handled meanwhile. 0 for a bad
// structure or window.
DWORD SHRecognizeGesture(PSHRGINFO info);
