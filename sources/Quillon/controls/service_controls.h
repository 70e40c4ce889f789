// The program's own controls over the device's: a label with its own background, the file list
// that shows a text when it is empty and hands Enter and the arrows at its ends to the dialog,
// an edit field that takes file-name characters only, and a control that wants every key.
#pragma once

#include <window_library.h>

#include <win/list_view.h>

#include <string>

class CLabelCtrl : public CWindowImpl<CLabelCtrl> {
 public:
  CLabelCtrl();
  ~CLabelCtrl() override;

  BEGIN_MSG_MAP(CLabelCtrl)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
  END_MSG_MAP()

  void SetText(LPCWSTR text);
  LPCWSTR Text() const { return m_text; }

 private:
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);

  CString m_text;
  HBRUSH m_brush = nullptr;
};

class CFileListCtrl : public CWindowImpl<CFileListCtrl> {
 public:
  BEGIN_MSG_MAP(CFileListCtrl)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
  END_MSG_MAP()

  void SetEmptyText(LPCWSTR text) { m_emptyText = text; }

 private:
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL& handled);
  LRESULT OnKeyDown(UINT, WPARAM key, LPARAM, BOOL& handled);
  LRESULT OnGetDlgCode(UINT message, WPARAM wParam, LPARAM lParam, BOOL&);

  CString m_emptyText;
};

class CFileNameEdit : public CWindowImpl<CFileNameEdit> {
 public:
  BEGIN_MSG_MAP(CFileNameEdit)
    MESSAGE_HANDLER(WM_CHAR, OnChar)
  END_MSG_MAP()

 private:
  LRESULT OnChar(UINT, WPARAM character, LPARAM, BOOL& handled);
};

// Makes the window answer WM_GETDLGCODE with DLGC_WANTALLKEYS; false when it is no window.
bool SubclassActionKey(HWND window);

// Full-row selection and one left-aligned column of 100 pixels with the title given: the
// program's lists of one thing each (sources, files).
void PrepareSingleColumnList(HWND list, LPCWSTR title);

// The end of `text` that fits in `room` pixels in the window's font, cut from the left (the last
// character at least): the end of a path says the most.
std::u16string TailThatFits(HWND window, const std::u16string& text, int room);
// A folder's path that fits in `room` pixels in the window's font, shortened from the left by
// whole folder names with "..." in their place ("...\Documents\Work"); when not even the last
// name fits after "...\", the end of that name after "...".
std::u16string PathEndThatFits(HWND window, const std::u16string& path, int room);
