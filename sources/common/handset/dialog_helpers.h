// Dialog and control helpers: fonts and sizes per control class, anchoring children in their
// parent, the separator line and the dialog title strip, help.
#pragma once

#include "handset/dialog_fonts.h"

#include <windows.h>

void ClampComboHeight(HWND combo, int minHeight, int maxHeight);
void LimitWindowHeight(HWND window, int height);
void DrawSeparatorLine(HDC dc, int y, int width);
HWND CreateSipPref(HWND dialog);
void InitDialogControls(DIALOG_FONTS* fonts, HWND dialog, BOOL useListFont);
// Gives every tab control child of the window the default font again (the shared dialog font it
// was given stays alive for the next dialog).
void ResetTabControlFonts(HWND window);

// Anchor flags of AnchorChildWindow.
#define ANCHOR_LEFT 0x01
#define ANCHOR_TOP 0x02
#define ANCHOR_RIGHT 0x04
#define ANCHOR_BOTTOM 0x08
#define ANCHOR_KEEP_WIDTH 0x10
#define ANCHOR_KEEP_HEIGHT 0x20
#define ANCHOR_HCENTER 0x40
#define ANCHOR_VCENTER 0x80

// Positions a child in its parent's client area; 1 when it moved.
int AnchorChildWindow(HWND child, DWORD flags, int left, int top, int right, int bottom);
// The rectangle AnchorChildWindow gives a child rectangle `r` in a client area of the given size.
RECT AnchorRect(RECT r, int clientWidth, int clientHeight, DWORD flags, int left, int top, int right, int bottom);

// Moves a full-screen window onto the work area: below the task bar, above a soft-key bar
// made after the window and above the input panel when it is up.
void FitToWorkArea(HWND window);

// Gives a dialog the device's full-screen shape: an empty soft-key bar, the task bar's Done
// button, the dialog sized to the screen with the input panel lowered; a title that is not
// empty becomes its text.
void StartFullScreenDialog(HWND dialog, LPCWSTR title);

void DrawDialogTitle(HDC dc, LPCWSTR text, int height, int y, BOOL bold);
// Before a window scrolls to `position`: the strip of the title band (drawn at minus the scroll
// position) that either place covers is drawn again.
void InvalidateTitleOnScroll(HWND window, int height, int position);
// Starts the help viewer on the topic of a program's help file; the weather program's file
// unless another is named.
void ShowHelp(LPCWSTR topic, LPCWSTR helpFile = u"Nimbra.htm");
