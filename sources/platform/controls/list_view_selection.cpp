// Row states (selected, focused) and the notifications that go with their changes.
#include "list_view_state.h"

namespace qor::controls::list_view {

LRESULT NotifyRow(HWND hwnd, UINT code, int row, UINT newState, UINT oldState, UINT changed, POINT point) {
  NMLISTVIEW info{};
  info.iItem = row;
  info.uNewState = newState;
  info.uOldState = oldState;
  info.uChanged = changed;
  info.ptAction = point;
  if (State* s = StateFor(hwnd); s && row >= 0 && row < static_cast<int>(s->rows.size())) info.lParam = s->rows[row].param;
  return SendNotify(hwnd, code, &info.hdr);
}

namespace {

bool SingleSelection(HWND hwnd) { return (Style(hwnd) & LVS_SINGLESEL) != 0; }

// Changes one row, without touching the others.
bool ChangeOne(HWND hwnd, State& s, int row, UINT state, UINT mask) {
  const UINT old = s.rowStates[row];
  const UINT now = (old & ~mask) | (state & mask);
  if (now == old) return true;
  if (NotifyRow(hwnd, LVN_ITEMCHANGING, row, now, old, LVIF_STATE)) return false;
  if (row >= RowCount(s)) return false;  // the parent emptied the list meanwhile
  s.rowStates[row] = now;
  InvalidateRow(hwnd, s, row);
  NotifyRow(hwnd, LVN_ITEMCHANGED, row, now, old, LVIF_STATE);
  return true;
}

// Clears `bits` on every row but `keep`; false when a row kept one (its parent refused).
bool ClearOthers(HWND hwnd, State& s, int keep, UINT bits) {
  bool cleared = true;
  for (int r = 0; r < RowCount(s); ++r)
    if (r != keep && (s.rowStates[r] & bits)) cleared = ChangeOne(hwnd, s, r, 0, bits) && cleared;
  return cleared;
}

}  // namespace

bool SetRowState(HWND hwnd, State& s, int row, UINT state, UINT mask) {
  mask &= LVIS_FOCUSED | LVIS_SELECTED | LVIS_CUT | LVIS_DROPHILITED;
  if (row == -1) {
    // Every row: one selection and one focus at most, so only clearing applies to all.
    UINT allMask = mask & ~LVIS_FOCUSED;
    if (SingleSelection(hwnd)) allMask &= ~(state & LVIS_SELECTED);
    bool changed = false;
    for (int r = 0; r < RowCount(s); ++r) {
      const UINT now = (s.rowStates[r] & ~allMask) | (state & allMask);
      if (now != s.rowStates[r]) {
        s.rowStates[r] = now;
        changed = true;
      }
    }
    if (changed) {
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyRow(hwnd, LVN_ITEMCHANGED, -1, state & allMask, 0, LVIF_STATE);
    }
    if ((mask & LVIS_FOCUSED) && !(state & LVIS_FOCUSED)) ClearOthers(hwnd, s, -1, LVIS_FOCUSED);
    return true;
  }
  if (row < 0 || row >= RowCount(s)) return false;
  // A row the parent would not let go keeps the one selection a single-selection list holds.
  if ((mask & state & LVIS_SELECTED) && SingleSelection(hwnd) && !ClearOthers(hwnd, s, row, LVIS_SELECTED)) return false;
  if (mask & state & LVIS_FOCUSED) ClearOthers(hwnd, s, row, LVIS_FOCUSED);
  if (row >= RowCount(s)) return false;
  if (!ChangeOne(hwnd, s, row, state, mask)) return false;
  if (mask & state & LVIS_SELECTED) s.selectionMark = row;
  return true;
}

void SelectRow(HWND hwnd, State& s, int row) {
  if (row < 0 || row >= RowCount(s)) return;
  if (!SingleSelection(hwnd)) ClearOthers(hwnd, s, row, LVIS_SELECTED);
  SetRowState(hwnd, s, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EnsureVisible(hwnd, s, row);
}

int NextRow(const State& s, int start, UINT flags) {
  const UINT wanted = flags & (LVNI_SELECTED | LVNI_FOCUSED);
  const int count = RowCount(s);
  const bool upwards = (flags & LVNI_ABOVE) != 0;
  int row = start < 0 ? (upwards ? count - 1 : 0) : (upwards ? start - 1 : start + 1);
  for (; row >= 0 && row < count; row += upwards ? -1 : 1)
    if ((s.rowStates[row] & wanted) == wanted) return row;
  return -1;
}

int SelectedCount(const State& s) {
  int count = 0;
  for (UINT state : s.rowStates) count += (state & LVIS_SELECTED) ? 1 : 0;
  return count;
}

}  // namespace qor::controls::list_view
