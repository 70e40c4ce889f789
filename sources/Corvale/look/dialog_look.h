// The look every dialog of the options program shares, as a record that sees each of the
// dialog's messages before and after the dialog's own handling: the controls' fonts, a title
// strip over the content that scrolls with it, the input panel's preference, menu item states
// asked of the dialog's map, background taps swallowed, and the vertical scroll bar removed.
#pragma once

#include <app_framework.h>

struct DialogLookOptions {
  bool controlFonts = false;
  bool inputPanelPreference = false;
  bool popupCommandState = false;
  bool swallowBackgroundTaps = false;
  bool removeScrollBar = false;
};

class CDialogLook {
 public:
  // `titleId`: a string shown as the title when no title text is set.
  explicit CDialogLook(DialogLookOptions options, UINT titleId = 0);

  void SetTitle(LPCWSTR text) { m_title = text ? text : u""; }
  const CString& Title() const { return m_title; }
  int Width() const { return m_width; }
  int ScrollOffset() const { return m_scrollOffset; }

  // TRUE when the record consumed the message (`*result` is its answer).
  BOOL Before(CWnd& dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  void After(CWnd& dialog, UINT message, WPARAM wParam, LPARAM lParam);

  // A dialog's WindowProc with the record around `handle`.
  template <class Handle>
  LRESULT Run(CWnd& dialog, UINT message, WPARAM wParam, LPARAM lParam, Handle handle) {
    LRESULT result = 0;
    if (Before(dialog, message, wParam, lParam, &result)) return result;
    result = handle(message, wParam, lParam);
    After(dialog, message, wParam, lParam);
    return result;
  }

 private:
  void PaintTitle(HWND dialog, HDC dc) const;

  DialogLookOptions m_options;
  UINT m_titleId;
  CString m_title;
  UINT m_disableScrollBarMessage = 0;
  int m_width = -1;
  int m_scrollOffset = 0;
  PAINTSTRUCT m_paint{};
  HDC m_paintDc = nullptr;
};

// The program's dialog fonts: Tahoma 13 pixels (14 in large-fonts mode) scaled to the screen,
// bold 700 (400 in large-fonts mode) or normal 400.
HFONT GetOptionsFont(bool bold);
// Gives every window below `dialog` (and the dialog) the normal dialog font, push buttons the
// bold one.
void SetDialogFonts(HWND dialog);

// Takes over a control so that taps reach its framework object's default handling directly;
// FALSE when the control was already taken over.
BOOL SubclassControl(HWND control);
