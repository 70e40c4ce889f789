// What the dialog manager keeps for each dialog window of this process, and the order it walks
// a dialog's controls in.
#pragma once

#include <win/dialogs.h>
#include <win/gdi.h>

#include <vector>

namespace qor::dialogs {

struct DialogState {
  HFONT font = nullptr;       // the font the dialog and its controls use
  HFONT ownedFont = nullptr;  // made from the template; deleted with the dialog
  SIZE baseUnits{4, 8};  // average character width and height of the font, in pixels
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  int defaultId = 0;  // set by DM_SETDEFID; 0: the template's default push button
  HWND savedFocus = nullptr;  // the control to focus again when the dialog is activated
};

// Where the state lives among the dialog's extra bytes (after DWLP_USER, inside DLGWINDOWEXTRA).
inline constexpr int kStateOffset = 24;

// Null for a window that is not a dialog of this process.
DialogState* StateOf(HWND dialog);

// Focuses a control of the dialog as the keyboard does: remembers it for the next activation,
// selects an edit's whole text, and shows a focused push button as the default one.
void FocusControl(HWND dialog, HWND control);

// Registers the dialog class in this process (idempotent).
void RegisterDialogClass();

// The controls of a dialog in tab order: its children as they were made, with the children of a
// WS_EX_CONTROLPARENT child in its place.
std::vector<HWND> ControlsInOrder(HWND dialog);
// True when `window` is `ancestor` or lies inside it.
bool IsInside(HWND ancestor, HWND window);
// The control's WM_GETDLGCODE answer for the message.
UINT DialogCodeOf(HWND control, const MSG* msg);

// Base units of a font: average character width and line height.
SIZE FontBaseUnits(HFONT font);
// A rectangle in dialog units of those base units, in pixels.
RECT DialogUnitsToPixels(const RECT& units, SIZE baseUnits);

}  // namespace qor::dialogs
