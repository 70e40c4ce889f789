// Moving the selection: keys, the directional search, the wrap-around to the screen's edge, hit
// tests, clicks and activation.
#include "dialog_content.h"
#include "bitmap_buffer.h"

#include "com/qor_exception.h"

#include <cstdlib>
#include <limits>

namespace XmlLayouts {

// Moves and uses the selection among a dialog's entries: arrow keys, pen hits, clicks and
// activation. OnKey offers an arrow key to the selected plugin first, then to a neighbour named in
// the entry's data bag, then to SelectPluginInDirection's geometric search, then to the same
// search started past the opposite window edge; the last three select through SelectEntry, which
// lets the plugin refuse and scrolls the winner into view. HitTest selects the entry under a pen
// point, and SelectEdgePlugin picks an entry on the far edge. Click and ActivateSelected ask the
// dialog object first and the plugin only when the object does not answer S_OK.
bool CDialogContent::SelectEntry(int index, int key, const POINT* point, const RECT* previous) {
  if (index < 0 || index >= GetPluginCount()) return false;
  try {
    // Any answer but S_OK refuses the selection, and m_selected stays as it was.
    if (m_entries[index]->plugin->OnSelect(key, point, previous) != S_OK) return false;
  } catch (const CQorException&) {
    return false;
  }
  m_selected = index;
  RECT rect;
  if (GetEntryRect(index, SELECT_MODE_DIRECTION, 0, rect)) EnsureVisible(rect);
  return true;
}

bool CDialogContent::SelectPluginInDirection(const RECT& rect, int key, bool includeCurrent) {
  int dx = 0, dy = 0;
  switch (key) {
    case KEY_LEFT: dx = -1; break;
    case KEY_UP: dy = -1; break;
    case KEY_RIGHT: dx = 1; break;
    case KEY_DOWN: dy = 1; break;
    default: return false;
  }
  // The search starts at the rect's centre, walked out one pixel at a time to just past its far
  // edge: (0,0,100,40) with KEY_DOWN starts at (50,40).
  long long sx = (rect.left + rect.right) / 2, sy = (rect.top + rect.bottom) / 2;
  while (sx >= rect.left && sx < rect.right && sy >= rect.top && sy < rect.bottom) sx += dx, sy += dy;
  const long long w = rect.right - rect.left, h = rect.bottom - rect.top;
  // across is the rect's size across the direction and along its depth along it: for that example
  // across = 100 and along = 40.
  const long long across = std::llabs(dx * h + dy * w);  // P
  const long long along = std::llabs(dx * w + dy * h);   // A
  // ax2 and ay2 are twice a cone apex set (across - along)/2 behind the rect, so the cone's
  // 45-degree sides pass through its far corners: in the example the apex is (50,-10) and the
  // sides meet (0,40) and (100,40).
  const long long ax2 = rect.left + rect.right - (across - along) * dx;
  const long long ay2 = rect.top + rect.bottom - (across - along) * dy;

  int winner = -1;
  long long best = std::numeric_limits<long long>::max();
  // What scrolls with the content comes before what stays fixed to the window (a soft-key bar):
  // a row scrolled under the bar is the next one down, not the bar over it.
  constexpr long long kFixedToWindow = 1LL << 50;
  // Entries are scanned from last to first and a tie keeps the one found first, so the higher
  // index wins a tie.
  for (int i = GetPluginCount(); i-- > 0;) {
    if (i == m_selected && !includeCurrent) continue;
    if (!IsSelectable(i, SELECT_MODE_DIRECTION)) continue;
    RECT candidate;
    if (!GetEntryRect(i, 0, 1, candidate)) continue;
    const long long fixedPenalty = FixedToWindow(*m_entries[i]) ? kFixedToWindow : 0;
    // Each candidate is sampled on a 2-pixel grid, and its best sample is its score.
    for (long long x = candidate.left; x < candidate.right; x += 2) {
      for (long long y = candidate.top; y < candidate.bottom; y += 2) {
        const long long forward = (x - sx) * dx + (y - sy) * dy;
        const long long side = (x - sx) * dy + (y - sy) * dx;
        // Distance ahead outweighs sideways offset 640000 to 1, so the nearest entry ahead wins
        // and the offset breaks ties: from (50,40) going down, sample (60,50) scores 10*640000 +
        // 10 = 6400010.
        long long score = forward * 640000 + std::llabs(side);
        // A sample outside the rect's lane (x outside 0..100 in the example) costs 800 more, less
        // than one pixel of forward distance.
        if (std::llabs((ax2 - 2 * x) * dy + (ay2 - 2 * y) * dx) > across) score += 800;
        // Samples behind the start line score below zero and are skipped.
        if (score < 0) continue;
        const long long inCone = std::llabs(dy * (2 * y - ay2 + 1) + dx * (2 * x - ax2 + 1));
        const long long offCone = std::llabs(dx * (2 * y - ay2 + 1) + dy * (2 * x - ax2 + 1));
        // Samples outside the cone are skipped: their distance ahead of the apex must be at least
        // their distance to the side.
        if (inCone < offCone) continue;
        score += fixedPenalty;
        if (winner < 0 || score < best) {
          winner = i;
          best = score;
        }
      }
    }
  }
  if (winner < 0) return false;
  return SelectEntry(winner, key, nullptr, &rect);
}

bool CDialogContent::SelectEdgePlugin(int key) {
  // Each key looks for the entry flagged with the opposite edge, so Left wraps to one marked
  // IsRight and Down to one marked IsTop; the first flagged entry that can be selected for
  // wrapping wins.
  LPCWSTR property = key == KEY_LEFT ? u"IsRight" : key == KEY_UP ? u"IsBottom" : key == KEY_RIGHT ? u"IsLeft"
                     : key == KEY_DOWN ? u"IsTop" : nullptr;
  if (!property) return false;
  for (int i = 0; i < GetPluginCount(); ++i) {
    int flag = 0;
    if (GetDataBagInt(m_entries[i]->bag, property, flag) && flag != 0 && IsSelectable(i, SELECT_MODE_WRAP))
      return SelectEntry(i, key, nullptr, nullptr);
  }
  // With no flagged entry, the extreme entry by position is taken: the largest right or bottom for
  // Left and Up, where a later entry wins a tie, and the smallest left or top for Right and Down,
  // where the earlier wins.
  int chosen = -1;
  long long edge = 0;
  for (int i = 0; i < GetPluginCount(); ++i) {
    if (!IsSelectable(i, SELECT_MODE_HIT)) continue;
    RECT rect;
    if (!GetEntryRect(i, 0, 1, rect)) continue;
    bool better = false;
    switch (key) {
      case KEY_LEFT: better = chosen < 0 || rect.right >= edge; if (better) edge = rect.right; break;
      case KEY_UP: better = chosen < 0 || rect.bottom >= edge; if (better) edge = rect.bottom; break;
      case KEY_RIGHT: better = chosen < 0 || rect.left < edge; if (better) edge = rect.left; break;
      default: better = chosen < 0 || rect.top < edge; if (better) edge = rect.top; break;
    }
    if (better) chosen = i;
  }
  return chosen >= 0 && SelectEntry(chosen, key, nullptr, nullptr);
}

void CDialogContent::OnKey(int key, BOOL* handled, bool noWrap) {
  *handled = FALSE;
  // With nothing selected no key is handled, which leaves the manager to pick an edge entry.
  if (m_selected < 0 || m_selected >= GetPluginCount()) return;
  const CRefPtr<CDialogContent> keep(this);
  if (key == KEY_ENTER || key == KEY_ACTION) {
    if (m_manager) m_manager->Invalidate(FALSE);
    BOOL taken = FALSE;
    // The action key clicks with flag 1 and Enter with 0; activation follows only a taken click,
    // and with no point the selection stays for the next key.
    if (Click(nullptr, &taken, key == KEY_ACTION) && taken) ActivateSelected(nullptr);
    *handled = taken;
    return;
  }
  const int current = m_selected;
  RECT rect{0, 0, 0, 0};
  const bool known = GetEntryRect(current, 0, 0, rect);
  BOOL taken = FALSE;
  try {
    m_entries[current]->plugin->OnKey(key, &taken);
  } catch (const CQorException&) {
    taken = FALSE;
  }
  // The plugin took the key and may have moved within itself, so what is selected now is scrolled
  // into view.
  if (taken) {
    RECT visible;
    if (m_selected >= 0 && GetEntryRect(m_selected, SELECT_MODE_DIRECTION, 0, visible)) EnsureVisible(visible);
    *handled = TRUE;
    return;
  }
  if (key < KEY_LEFT || key > KEY_DOWN) return;
  // Indexed by key - KEY_LEFT, so the arrow keys must run Left, Up, Right, Down.
  static const LPCWSTR kNames[] = {u"Left", u"Up", u"Right", u"Down"};
  CString target;
  if (GetDataBagString(m_entries[current]->bag, kNames[key - KEY_LEFT], target)) {
    // An entry can name its neighbour for each arrow: an empty name deselects and leaves the key
    // unhandled, and an unknown name falls through to the geometric search.
    if (target.IsEmpty()) {
      m_selected = -1;
      return;
    }
    const int index = FindEntry(target);
    if (index >= 0) {
      *handled = SelectEntry(index, key, nullptr, known ? &rect : nullptr);
      return;
    }
  }
  if (known && SelectPluginInDirection(rect, key, false)) {
    *handled = TRUE;
    return;
  }
  if (known && !noWrap) {
    // The wrap moves the current rect just past the opposite window edge and searches again, the
    // current entry included: in a window 240 wide, KEY_LEFT moves 10..60 to 240..290 and finds
    // the rightmost entry in line with it.
    RECT shifted = rect;
    switch (key) {
      case KEY_LEFT: OffsetRect(&shifted, m_window.cx - rect.left, 0); break;
      case KEY_UP: OffsetRect(&shifted, 0, m_window.cy - rect.top); break;
      case KEY_RIGHT: OffsetRect(&shifted, -rect.right, 0); break;
      default: OffsetRect(&shifted, 0, -rect.bottom); break;
    }
    if (SelectPluginInDirection(shifted, key, true)) {
      *handled = TRUE;
      return;
    }
  }
  // Nothing found: the selection is dropped and the key stays unhandled.
  m_selected = -1;
}

bool CDialogContent::HitTest(int x, int y, BOOL* handled) {
  if (handled) *handled = FALSE;
  // Window point to content point: the scroll is added and the dialog's origin taken away.
  const POINT point{x + m_scroll.x - m_origin.x, y + m_scroll.y - m_origin.y};
  // Later entries are tested first, so where entries overlap the last one wins.
  for (int i = GetPluginCount(); i-- > 0;) {
    if (!IsSelectable(i, SELECT_MODE_HIT)) continue;
    RECT rect;
    void* image = nullptr;
    // the whole area a plugin takes (a list's or a form's, not only its selected part)
    if (!GetEntryRect(i, i == m_selected ? 1 : 0, 1, rect, &image)) continue;
    if (!PtInRect(&rect, point)) continue;
    // A shape image makes the hit pixel-exact: zero pixels are holes, a point past the image
    // misses, and depths other than 1, 4, 8 and 16 count as covered.
    if (image) {
      const CBitmapBuffer& shape = *static_cast<const CBitmapBuffer*>(image);
      const int px = point.x - rect.left, py = point.y - rect.top;
      if (px >= shape.GetWidth() || py >= shape.GetHeight()) continue;
      const BYTE* row = shape.Row(py);
      bool covered = false;
      switch (shape.GetBpp()) {
        case 8: covered = row[px] != 0; break;
        case 16: covered = reinterpret_cast<const WORD*>(row)[px] != 0; break;
        // At 4 bits per pixel the even pixel is the high nibble; at 1 bit per pixel the row starts
        // at the top bit.
        case 4: covered = ((row[px / 2] >> (px % 2 ? 0 : 4)) & 15) != 0; break;
        case 1: covered = (row[px / 8] >> (7 - px % 8) & 1) != 0; break;
        default: covered = true; break;
      }
      if (!covered) continue;
    }
    // An entry that refuses selection lets the test go on to the entries below it.
    if (!SelectEntry(i, 0, &point, nullptr)) continue;
    if (handled) *handled = TRUE;
    if (m_manager) m_manager->Invalidate(FALSE);
    return true;
  }
  return false;
}

bool CDialogContent::Click(const POINT* point, BOOL* handled, int flag) {
  *handled = FALSE;
  if (m_selected < 0) return false;
  const int index = m_selected;
  const CEntry& entry = *m_entries[index];
  try {
    // An entry with an id goes first to the dialog object; S_OK from it ends the click as handled
    // without the plugin.
    if (entry.id != -1 && m_object) {
      const DIALOG_OBJECT_INFO info = Info(index);
      BOOL objectHandled = FALSE;
      if (m_object->OnClick(&info, point, &objectHandled, flag) == S_OK) {
        *handled = TRUE;
        return true;
      }
    }
    *handled = entry.plugin->OnClick(point, flag) == S_OK;
  } catch (const CQorException&) {
    *handled = FALSE;
  }
  // The result only says a selection existed; whether the click was taken is in *handled, which is
  // also false after an exception.
  return true;
}

bool CDialogContent::ActivateSelected(const POINT* point) {
  if (m_selected < 0) return false;
  const CRefPtr<CDialogContent> keep(this);
  const int index = m_selected;
  const auto entry = m_entries[index];
  HRESULT hr = S_FALSE;
  try {
    if (entry->id != -1 && m_object) {
      const DIALOG_OBJECT_INFO info = Info(index);
      hr = m_object->OnActivate(&info, point);
    }
    // The plugin is asked only when there is no object or the object did not answer S_OK.
    if (hr != S_OK) hr = entry->plugin->OnActivate(point);
  } catch (const CQorException&) {
    return false;
  }
  // a tap leaves nothing selected; a key keeps its place for the next key
  if (hr == S_OK && point && m_selected == index) m_selected = -1;
  return hr == S_OK;
}

}  // namespace XmlLayouts
