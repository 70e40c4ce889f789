#include "addcity/search_page_layout.h"

#include "addcity/add_city_frame.h"
#include "addcity/screen_metrics.h"
#include "handset/screen_helpers.h"

#include <win/list_view.h>

#include <algorithm>

namespace {

// Rows the list keeps under the title band before the band gives its room to them.
constexpr int kRowsWithTheBand = 3;

int HeightOf(const RECT& r) { return static_cast<int>(r.bottom - r.top); }

// The list's height less its client height: its border, above and below.
int VerticalBorder(HWND list) {
  RECT window{}, client{};
  ::GetWindowRect(list, &window);
  ::GetClientRect(list, &client);
  return std::max(0, HeightOf(window) - HeightOf(client));
}

int MeasuredRowHeight(HWND list) {
  if (ListView_GetItemCount(list) <= 0) return 0;
  RECT row{};
  row.left = LVIR_BOUNDS;
  return ::SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)) ? std::max(0, HeightOf(row)) : 0;
}

}  // namespace

bool CSearchPageLayout::Apply(HWND page, HWND edit, HWND list, HWND hint) {
  if (!page || !edit || !list) return true;
  const RECT editRect = RectInParent(edit);
  if (m_bandEditTop < 0) {
    m_bandEditTop = editRect.top;
    m_gap = std::max(0, static_cast<int>(RectInParent(list).top - editRect.bottom));
  }
  if (const int measured = MeasuredRowHeight(list)) m_rowHeight = measured;

  RECT client{};
  ::GetClientRect(page, &client);
  const int margin = AddCityMargin();
  const int editHeight = HeightOf(editRect);
  const int border = VerticalBorder(list);
  const int width = std::max<int>(0, client.right - 2 * margin);
  // The room for rows under an edit at that top, down to the margin above the page's bottom.
  const auto roomUnder = [&](int editTop) { return client.bottom - margin - (editTop + editHeight + m_gap) - border; };
  // Until a row was measured, three rows of the list's smallest font stand for the rows.
  const int rowHeight = m_rowHeight > 0 ? m_rowHeight : ScaleY(16);

  const bool band = roomUnder(m_bandEditTop) / rowHeight >= kRowsWithTheBand;
  const int editTop = band ? m_bandEditTop : margin;
  const int listTop = editTop + editHeight + m_gap;
  const int room = roomUnder(editTop);
  // Whole rows where the row height is known, never less than one (the page then scrolls to it).
  const int rowsHeight = m_rowHeight > 0 ? std::max(room / m_rowHeight, 1) * m_rowHeight : std::max(room, rowHeight);
  ::MoveWindow(edit, margin, editTop, width, editHeight, TRUE);
  ::MoveWindow(list, margin, listTop, width, rowsHeight + border, TRUE);
  if (hint) ::MoveWindow(hint, margin, listTop, width, rowsHeight + border, TRUE);
  return band;
}
