// Records that the dialog runtime hands to plugins and dialog objects: paint, layout, pen drag,
// window message and the information about the plugin a dialog object is asked about.
#pragma once

#include <windows.h>

struct IDialogManager;
struct IDialogSite;
struct IDialogPlugin;
struct IDialogPluginCtx;

// Paint modes.
enum : int {
  DIALOG_PAINT_PLAIN = 0,     // no selection shown
  DIALOG_PAINT_SELECTED = 1,  // the selection is shown
  DIALOG_PAINT_PEN_HELD = 2,  // the selection is shown while the pen holds the window
};

// What a plugin paints into. Beside the target and the mode, a plugin learns where the content
// stands: plugins that scroll with the content draw at their rectangle moved by origin - scroll.
struct DIALOG_PAINT {
  HDC dc = nullptr;           // memory DC with the 16-bit image selected
  void* bits = nullptr;       // the image's pixels
  int mode = DIALOG_PAINT_PLAIN;
  SIZE window{0, 0};          // size of the painted area
  RECT clip{0, 0, 0, 0};      // window coordinates
  POINT origin{0, 0};         // window position of the content's (0, 0)
  POINT scroll{0, 0};         // the content's scroll position
  RECT content{0, 0, 0, 0};   // the content bounds
};

struct DIALOG_LAYOUT {
  SIZE size{0, 0};      // window size; after the pass the content size
  POINT origin{0, 0};   // window position of the content's (0, 0)
  HDC dc = nullptr;
};

// Event 8 (pen drag) record: sent on every pen move and at the release.
struct DIALOG_DRAG {
  POINT down{0, 0};
  POINT previous{0, 0};
  POINT current{0, 0};
  int velocityX = 0;  // pixels per second, smoothed
  int velocityY = 0;
  BOOL released = FALSE;
  BOOL cancelClick = FALSE;  // a receiver sets it to keep the tap from counting as a click
};

// Event 21 record.
struct DIALOG_WINDOW_MESSAGE {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// First argument of every IDialogObject call. For dialog-wide calls the plugin fields are
// id -1 and null.
struct DIALOG_OBJECT_INFO {
  IDialogManager* manager = nullptr;
  IDialogSite* site = nullptr;
  int id = -1;
  LPCWSTR name = nullptr;
  LPCWSTR className = nullptr;
  IDialogPluginCtx* context = nullptr;
  IDialogPlugin* plugin = nullptr;
};

// Dialog events (codes of IDialogSite::SendEvent). A WM_COMMAND of the host window arrives as
// its identifier shifted left by 16 bits.
enum : int {
  DIALOG_EVENT_ATTACHED = 1,
  DIALOG_EVENT_TOP = 2,
  DIALOG_EVENT_CLOSED = 3,
  DIALOG_EVENT_UNCOVERED = 4,
  DIALOG_EVENT_ACTIVE_AGAIN = 5,
  DIALOG_EVENT_COVERED = 6,
  DIALOG_EVENT_OVERLAID = 7,
  DIALOG_EVENT_PEN_DRAG = 8,
  DIALOG_EVENT_PEN_DRAG_END = 9,
  DIALOG_EVENT_REPAINT_ALL = 10,
  DIALOG_EVENT_LEFT_SOFT_DOWN = 11,
  DIALOG_EVENT_LEFT_SOFT_UP = 12,
  DIALOG_EVENT_RIGHT_SOFT_DOWN = 13,
  DIALOG_EVENT_RIGHT_SOFT_UP = 14,
  DIALOG_EVENT_DONE = 15,
  DIALOG_EVENT_KEY_DOWN = 17,
  DIALOG_EVENT_KEY_UP = 18,
  DIALOG_EVENT_CHARACTER = 19,
  DIALOG_EVENT_WINDOW_ACTIVATED = 20,
  DIALOG_EVENT_WINDOW_MESSAGE = 21,
  DIALOG_EVENT_COMMAND = 22,
  DIALOG_EVENT_OPENED = 23,
  DIALOG_EVENT_CLOSED_ABOVE = 24,
};
