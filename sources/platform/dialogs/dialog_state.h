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

  // Scrolling controls that do not fit the dialog's height (see dialog_scrolling.cpp).
  enum class Scrolling { Automatic, Program, Off };
  Scrolling scrolling = Scrolling::Automatic;
  bool initialised = false;  // WM_INITDIALOG has run
  bool fitting = false;      // the bar is being fitted: a WM_SIZE it causes goes to the procedure only
  bool barShown = false;     // the dialog manager showed the vertical bar
  int givenMin = 0;          // the bar's range and page as the dialog manager last left them
  int givenMax = 0;
  UINT givenPage = 0;
};

// Where the state lives among the dialog's extra bytes (after DWLP_USER, inside DLGWINDOWEXTRA).
inline constexpr int kStateOffset = 24;

// Null for a window that is not a dialog of this process.
DialogState* StateOf(HWND dialog);

// Focuses a control of the dialog as the keyboard does: remembers it for the next activation,
// selects an edit's whole text, and shows a focused push button as the default one.
void FocusControl(HWND dialog, HWND control);

// A dialog whose controls run past its bottom (a landscape screen, the input panel up) gets a
// vertical scroll bar over them, as long as the dialog leaves its bar to the dialog manager: one
// that sets a range of its own, or takes the bar away, scrolls (or not) by itself.
// Notes the bar as the dialog is made, before its procedure can change it.
void RememberBar(HWND dialog);
// Fits the bar to the controls; run once WM_INITDIALOG is done and after each WM_SIZE.
void FitScrollBar(HWND dialog);
// Before a WM_SIZE reaches the dialog's procedure: the controls go back to the top so that a
// dialog laying them out again lays them out unscrolled. Answers the position to scroll back to.
int UnscrollForLayout(HWND dialog);
// After the WM_SIZE: the range fitted again and the position restored as far as it allows.
void RescrollAfterLayout(HWND dialog, int position);
// WM_VSCROLL of the dialog's own bar that the dialog's procedure left.
void ScrollByRequest(HWND dialog, WPARAM request);
// Scrolls the dialog, as far as its bar goes, so that the control holding `focus` shows whole.
void ScrollIntoView(HWND dialog, HWND focus);

// A dialog with a vertical bar shows each control whole or not at all: a shown control that an
// edge of the dialog would cut is kept out of sight until a scroll brings it whole into view. Run
// before the dialog paints: whatever moved its controls (the dialog manager's scrolling or the
// dialog's own, a new size) made the dialog paint again.
void KeepCutControlsOutOfSight(HWND dialog);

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
