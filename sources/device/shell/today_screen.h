// The Today screen: the "Worker" window over the desktop that shows the Today items one under
// the other by the heights they ask for, answers their colour and background questions, moves
// the selection through them with the navigation keys, and scrolls when they overflow.
#pragma once

#include "front_watch.h"
#include "today_items.h"

#include <windows.h>

#include <string>

#define TODAY_SCREEN_CLASS u"Worker"
// Asks the screen to show the options dialog of its item at index wParam (in the screen's
// order); answered with the dialog's result, -1 when the item has no options.
#define TODAY_SCREEN_SHOW_OPTIONS (WM_APP + 1)

class CTodayScreen {
 public:
  // The window at the rectangle (screen coordinates) on the background colour, the items loaded.
  bool Create(const RECT& rect, COLORREF background);
  HWND Window() const { return m_window; }
  // The desktop came to the front: the screen is shown over it and takes the keys.
  void ComeForward();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Reload();
  // Whether the registry's list of items differs from the one loaded. The list is read again
  // only when the registry was written since the last look: the look runs every two seconds.
  bool ItemListChanged();
  // Another program's window `front`, in front, covers the whole screen: nothing of it can be
  // seen. `frontProcess` is the process of the window in front when that is another program's
  // (0 when none is in front, or it is this process's own).
  bool Covered(HWND front, DWORD* frontProcess) const;
  // Hidden while covered, so that its items draw nothing nobody sees; shown again when not.
  void FollowCover();
  // Asks each item its height; lays them out again when one changed.
  void PollHeights(bool force);
  void Layout();
  int ContentHeight() const;
  void ScrollTo(int offset);
  void OnKey(UINT key);
  void Select(int index, UINT key);
  // The screen's background in the rectangle of a DC whose origin lies `originY` below the
  // screen's top.
  void PaintBackground(HDC dc, const RECT& rect, int originY) const;
  void PaintScrollBar(HDC dc) const;
  void DrawWatermark(const TODAYDRAWWATERMARKINFO* info) const;
  int ScrollBarWidth() const;
  INT_PTR ShowItemOptions(int index);
  static INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_window = nullptr;
  CTodayItems m_items;
  CFrontWatch m_front;
  std::u16string m_signature;
  uint64_t m_registryStamp = 0;  // the registry's change stamp when the list was last read
  int m_selected = -1;
  int m_scroll = 0;
  bool m_scrollBar = false;
  COLORREF m_background = 0;
};
