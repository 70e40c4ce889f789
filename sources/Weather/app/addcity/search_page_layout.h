// The By Name and By Airport pages' layout: the search edit across the page and the result list
// under it, down to the page's bottom (the work area's: above the soft keys, or above the input
// panel while it is up), ending on a whole row. Where the title band, the edit and three rows do
// not all fit (a landscape screen with the panel up), the band is left out and the edit moves
// to the top, so that the list keeps its rows and its own scroll bar is the only one: the task
// bar names the sheet all the same. Only a page too short for the edit and one row scrolls.
#pragma once

#include <windows.h>

class CSearchPageLayout {
 public:
  // Lays the edit and the list out on the unscrolled page (CScrolledLayout); `hint` (or null)
  // takes the list's place. Returns whether the title band shows above the edit.
  bool Apply(HWND page, HWND edit, HWND list, HWND hint);
  // Whether the list's row height was measured yet (it has had a row): until then the list
  // reaches down to the margin, whole rows or not, and the page is laid out again once it has.
  bool KnowsRowHeight() const { return m_rowHeight > 0; }

 private:
  int m_bandEditTop = -1;  // the edit's top below the title band, as the page's template puts it
  int m_gap = 0;           // from the edit's bottom to the list's top, as the template has it
  int m_rowHeight = 0;
};
