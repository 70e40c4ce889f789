// The list view's rows and columns: what the control keeps, what it asks of the parent, and the
// LVM_ messages that read and change them.
#include "list_view_state.h"

#include <win/text.h>

#include <algorithm>

namespace qor::controls::list_view {
namespace {

// Room given to the parent for a requested text, including the terminator.
constexpr int kAskedTextLength = 260;
// A text the parent points at with its own string is read up to this many characters.
constexpr int kLongestParentText = 4096;

int BoundedLength(LPCWSTR text, int limit) {
  // Both null and the callback marker read as no text, so the marker is never read as characters.
  if (!text || text == LPSTR_TEXTCALLBACKW) return 0;
  int length = 0;
  while (length < limit && text[length]) ++length;
  return length;
}

std::u16string BoundedText(LPCWSTR text, int limit) {
  const int length = BoundedLength(text, limit);
  return length ? std::u16string(text, static_cast<size_t>(length)) : std::u16string();
}

// Asks the parent for a row's text and/or image.
void AskParent(const NotifyTarget& to, const State& s, int row, int column, UINT mask, std::u16string* text, int* image) {
  // The buffer lives only during this call, so any text in it is copied out before returning.
  WCHAR buffer[kAskedTextLength] = {};
  NMLVDISPINFOW info{};
  info.item.mask = mask;
  info.item.iItem = row;
  info.item.iSubItem = column;
  info.item.pszText = buffer;
  info.item.cchTextMax = kAskedTextLength;
  // Only rows the control keeps carry a param to the parent. Owner-data rows go out with 0.
  if (row < static_cast<int>(s.rows.size())) info.item.lParam = s.rows[row].param;
  to.Send(LVN_GETDISPINFOW, &info.hdr);
  // Into the caller's string, whose room a paint keeps from row to row.
  if (text)
    text->assign(info.item.pszText,
                 static_cast<size_t>(BoundedLength(info.item.pszText, info.item.pszText == buffer ? kAskedTextLength : kLongestParentText)));
  if (image) *image = info.item.iImage;
}

int CopyOut(const std::u16string& text, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Text is cut to fit with its terminator. For example, "abcdefg" into a size of 5 gives "abcd"
  // and returns 4. A null buffer or a size of 0 or less copies nothing.
  const int length = std::min(static_cast<int>(text.size()), size - 1);
  std::copy_n(text.data(), length, buffer);
  buffer[length] = 0;
  return length;
}

int TextWidth(const State& s, const std::u16string& text) { return FontTextWidth(s.font, text); }

void RowsChanged(HWND hwnd, State& s) {
  // A selection mark past the last row is dropped, and top is clamped so a full page stays in view
  // when possible.
  if (s.selectionMark >= RowCount(s)) s.selectionMark = -1;
  const int last = std::max(0, RowCount(s) - RowsPerPage(hwnd, s));
  s.top = std::clamp(s.top, 0, last);
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateScrollBar(hwnd, s);
}

void SetRowText(Row& row, int column, LPCWSTR text) {
  if (column < 0) return;
  // The texts and their callback flags grow together. New slots are empty and not callbacks, so
  // the two vectors always stay the same length.
  if (static_cast<int>(row.texts.size()) <= column) {
    row.texts.resize(column + 1);
    row.callback.resize(column + 1, false);
  }
  // A callback text stores only the flag and an empty string; the text is asked of the parent
  // whenever it is read.
  row.callback[column] = text == LPSTR_TEXTCALLBACKW;
  row.texts[column] = BoundedText(text, kLongestParentText);
}

int InsertRow(HWND hwnd, State& s, const LVITEMW* item) {
  // Owner-data lists keep no rows, and an insert must name subitem 0. Either case is refused with
  // -1.
  if (!item || s.ownerData || item->iSubItem != 0) return -1;
  // An index past the end appends and a negative one inserts at the top. The returned index is
  // where the row really went.
  const int index = std::clamp(item->iItem, 0, RowCount(s));
  Row row;
  SetRowText(row, 0, (item->mask & LVIF_TEXT) ? item->pszText : nullptr);
  if (item->mask & LVIF_IMAGE) row.image = item->iImage;
  if (item->mask & LVIF_PARAM) row.param = item->lParam;
  s.rows.insert(s.rows.begin() + index, std::move(row));
  // rowStates runs parallel to rows and must be inserted at the same index.
  s.rowStates.insert(s.rowStates.begin() + index, 0);
  if (s.selectionMark >= index) ++s.selectionMark;
  // The state is set after the row exists, so SetRowState sees the new index. LVN_INSERTITEM is
  // sent only once the state is in place.
  if (item->mask & LVIF_STATE) SetRowState(hwnd, s, index, item->state, item->stateMask);
  NotifyRow(hwnd, LVN_INSERTITEM, index);
  RowsChanged(hwnd, s);
  return index;
}

bool SetRow(HWND hwnd, State& s, const LVITEMW* item) {
  if (!item || item->iItem < 0 || item->iItem >= RowCount(s)) return false;
  // Owner-data lists store nothing for a row but its state, so only the state part of the request
  // applies to them.
  if (!s.ownerData) {
    Row& row = s.rows[item->iItem];
    if (item->mask & LVIF_TEXT) SetRowText(row, item->iSubItem, item->pszText);
    // The image and param belong to the row itself, so they change only through subitem 0.
    if (item->iSubItem == 0 && (item->mask & LVIF_IMAGE)) row.image = item->iImage;
    if (item->iSubItem == 0 && (item->mask & LVIF_PARAM)) row.param = item->lParam;
    InvalidateRow(hwnd, s, item->iItem);
  }
  if (item->mask & LVIF_STATE) return SetRowState(hwnd, s, item->iItem, item->state, item->stateMask);
  return true;
}

bool GetRow(HWND hwnd, const State& s, LVITEMW* item) {
  if (!item || item->iItem < 0 || item->iItem >= RowCount(s)) return false;
  if (item->mask & LVIF_TEXT) CopyOut(RowText(hwnd, s, item->iItem, item->iSubItem), item->pszText, item->cchTextMax);
  if (item->mask & LVIF_IMAGE) item->iImage = RowImage(hwnd, s, item->iItem);
  // Owner-data rows have no stored param, so it is left as the caller passed it.
  if ((item->mask & LVIF_PARAM) && !s.ownerData) item->lParam = s.rows[item->iItem].param;
  if (item->mask & LVIF_STATE) item->state = s.rowStates[item->iItem] & item->stateMask;
  return true;
}

bool DeleteRow(HWND hwnd, State& s, int index) {
  if (index < 0 || index >= RowCount(s)) return false;
  // The parent is told before anything is erased, so it can still read the row. The count is
  // checked again after, in case the parent changed the rows while answering.
  NotifyRow(hwnd, LVN_DELETEITEM, index);
  if (index >= RowCount(s)) return false;
  if (!s.ownerData) s.rows.erase(s.rows.begin() + index);
  s.rowStates.erase(s.rowStates.begin() + index);
  // The mark follows its row up when a row above it goes, and is cleared when its own row goes.
  if (s.selectionMark > index) --s.selectionMark;
  else if (s.selectionMark == index) s.selectionMark = -1;
  RowsChanged(hwnd, s);
  return true;
}

void DeleteAllRows(HWND hwnd, State& s) {
  // A nonzero reply to LVN_DELETEALLITEMS means the parent wants no LVN_DELETEITEM for each row.
  const bool quiet = NotifyRow(hwnd, LVN_DELETEALLITEMS, -1) != 0;
  if (!quiet && !s.ownerData)
    for (int r = 0; r < static_cast<int>(s.rows.size()); ++r) NotifyRow(hwnd, LVN_DELETEITEM, r);
  s.rows.clear();
  s.rowStates.clear();
  s.top = 0;
  RowsChanged(hwnd, s);
}

int AutoWidth(HWND hwnd, const State& s, int column, bool useHeader) {
  const int padding = ScaledPixels(12);
  if (useHeader && column == static_cast<int>(s.columns.size()) - 1) {
    // The last column takes what is left of the width.
    RECT client{};
    GetClientRect(hwnd, &client);
    // The last column, sized with its header, fills the rest of the client width but never gets
    // narrower than its header text plus padding. For example, a 300-pixel client with the column
    // starting at 220 and a 40-pixel header gives 80.
    return std::max(client.right - ColumnLeft(s, column), TextWidth(s, s.columns[column].text) + padding);
  }
  int widest = useHeader ? TextWidth(s, s.columns[column].text) : 0;
  // With owner data only the rows on the screen are known.
  const int first = s.ownerData ? s.top : 0;
  // For owner data the loop covers the page plus one more row. Otherwise it measures every row,
  // asking the parent for callback texts.
  const int end = std::min(RowCount(s), s.ownerData ? s.top + RowsPerPage(hwnd, s) + 1 : RowCount(s));
  for (int r = first; r < end; ++r) widest = std::max(widest, TextWidth(s, RowText(hwnd, s, r, column)));
  return widest + padding;
}

int InsertColumn(HWND hwnd, State& s, int index, const LVCOLUMNW* column) {
  if (!column) return -1;
  index = std::clamp(index, 0, static_cast<int>(s.columns.size()));
  Column c;
  if (column->mask & LVCF_TEXT) c.text = BoundedText(column->pszText, kLongestParentText);
  if (column->mask & LVCF_WIDTH) c.width = std::max(column->cx, 0);
  if (column->mask & LVCF_FMT) c.format = column->fmt;
  s.columns.insert(s.columns.begin() + index, std::move(c));
  for (Row& row : s.rows) {
    // Column 0 is the item's label and never shifts. A row is shifted only when its text at this
    // index or past it exists; shorter rows already read the new column as empty.
    if (index > 0 && static_cast<int>(row.texts.size()) >= index) {
      row.texts.insert(row.texts.begin() + index, std::u16string());
      row.callback.insert(row.callback.begin() + index, false);
    }
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return index;
}

}  // namespace

void RowText(HWND hwnd, const State& s, int row, int column, const NotifyTarget* parent, std::u16string* text) {
  // Any row, column or missing stored text leaves the string empty. Callback texts and owner-data
  // rows ask the parent.
  text->clear();
  if (row < 0 || row >= RowCount(s) || column < 0) return;
  if (!s.ownerData) {
    const Row& r = s.rows[row];
    if (column >= static_cast<int>(r.texts.size())) return;
    if (!r.callback[column]) {
      *text = r.texts[column];
      return;
    }
  }
  // Passing a NotifyTarget lets a caller reading many rows skip looking up the parent and ID each
  // time.
  AskParent(parent ? *parent : NotifyTarget::Of(hwnd), s, row, column, LVIF_TEXT, text, nullptr);
}

std::u16string RowText(HWND hwnd, const State& s, int row, int column, const NotifyTarget* parent) {
  std::u16string text;
  RowText(hwnd, s, row, column, parent, &text);
  return text;
}

int RowImage(HWND hwnd, const State& s, int row) {
  if (row < 0 || row >= RowCount(s)) return -1;
  // A stored image is used unless it is I_IMAGECALLBACK; owner-data rows always ask. A parent that
  // does not answer leaves -1.
  if (!s.ownerData && s.rows[row].image != I_IMAGECALLBACK) return s.rows[row].image;
  int image = -1;
  AskParent(NotifyTarget::Of(hwnd), s, row, 0, LVIF_IMAGE, nullptr, &image);
  return image;
}

LRESULT OnItemMessage(HWND hwnd, State& s, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = true;
  auto* item = reinterpret_cast<LVITEMW*>(lParam);
  switch (message) {
    case LVM_GETITEMCOUNT: return RowCount(s);
    case LVM_SETITEMCOUNT:
      if (s.ownerData) {
        // Only owner-data lists take a count. Their rowStates is resized, new rows start with no
        // state, and negative counts become 0. Other lists ignore the message but still return
        // TRUE.
        const int count = std::max(static_cast<int>(wParam), 0);
        s.rowStates.resize(count, 0);
        RowsChanged(hwnd, s);
      }
      return TRUE;
    case LVM_INSERTITEMW: return InsertRow(hwnd, s, item);
    case LVM_SETITEMW: return SetRow(hwnd, s, item);
    case LVM_GETITEMW: return GetRow(hwnd, s, item);
    case LVM_SETITEMTEXTW:
      // Owner-data lists keep no texts, so this message is refused for them.
      if (!item || s.ownerData || static_cast<int>(wParam) >= RowCount(s)) return FALSE;
      SetRowText(s.rows[wParam], item->iSubItem, item->pszText);
      InvalidateRow(hwnd, s, static_cast<int>(wParam));
      return TRUE;
    case LVM_GETITEMTEXTW:
      if (!item) return 0;
      return CopyOut(RowText(hwnd, s, static_cast<int>(wParam), item->iSubItem), item->pszText, item->cchTextMax);
    case LVM_DELETEITEM: return DeleteRow(hwnd, s, static_cast<int>(wParam));
    case LVM_DELETEALLITEMS: DeleteAllRows(hwnd, s); return TRUE;
    case LVM_INSERTCOLUMNW: return InsertColumn(hwnd, s, static_cast<int>(wParam), reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN:
      if (wParam >= s.columns.size()) return FALSE;
      s.columns.erase(s.columns.begin() + wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_SETCOLUMNWIDTH: {
      if (wParam >= s.columns.size()) return FALSE;
      const int column = static_cast<int>(wParam);
      // The low word is read as signed so that LVSCW_AUTOSIZE and LVSCW_AUTOSIZE_USEHEADER, which
      // are negative, are recognised. Any other negative width becomes 0.
      const int width = static_cast<short>(LOWORD(lParam));
      s.columns[column].width = width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER
                                    ? AutoWidth(hwnd, s, column, width == LVSCW_AUTOSIZE_USEHEADER)
                                    : std::max(width, 0);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: return wParam < s.columns.size() ? s.columns[wParam].width : 0;
    case LVM_GETCOLUMNW: {
      auto* column = reinterpret_cast<LVCOLUMNW*>(lParam);
      if (!column || wParam >= s.columns.size()) return FALSE;
      const Column& c = s.columns[wParam];
      if (column->mask & LVCF_TEXT) CopyOut(c.text, column->pszText, column->cchTextMax);
      if (column->mask & LVCF_WIDTH) column->cx = c.width;
      if (column->mask & LVCF_FMT) column->fmt = c.format;
      // The subitem reported is the column's current position.
      if (column->mask & LVCF_SUBITEM) column->iSubItem = static_cast<int>(wParam);
      return TRUE;
    }
    case LVM_SETCOLUMNW: {
      auto* column = reinterpret_cast<const LVCOLUMNW*>(lParam);
      if (!column || wParam >= s.columns.size()) return FALSE;
      Column& c = s.columns[wParam];
      if (column->mask & LVCF_TEXT) c.text = BoundedText(column->pszText, kLongestParentText);
      if (column->mask & LVCF_WIDTH) c.width = std::max(column->cx, 0);
      if (column->mask & LVCF_FMT) c.format = column->fmt;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_SETIMAGELIST: {
      // wParam picks one of the image list slots up to LVSIL_STATE, and the previous handle goes
      // back to the caller. Rows are then clamped and redrawn.
      if (wParam > LVSIL_STATE) return 0;
      HIMAGELIST old = s.images[wParam];
      s.images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
      RowsChanged(hwnd, s);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST: return wParam <= LVSIL_STATE ? reinterpret_cast<LRESULT>(s.images[wParam]) : 0;
    case LVM_GETSTRINGWIDTHW:
      // Measured with the list's font, reading at most kLongestParentText characters. Null or the
      // callback marker measures as an empty text.
      return TextWidth(s, BoundedText(reinterpret_cast<LPCWSTR>(lParam), kLongestParentText));
    default: *handled = false; return 0;
  }
}

}  // namespace qor::controls::list_view
