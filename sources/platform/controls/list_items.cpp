/*
 * Keeps item texts with their data in a vector and puts a new text either at the end or after
 * every item that compares equal or lower without case. It searches the items round from a start
 * for a whole text or a prefix. AnswerItemMessage turns the item messages list and combo boxes
 * share into these calls, moving the caller's selection index along with inserts, deletes and
 * resets. TypeAhead gathers letters arriving within kMomentMs of each other into a prefix and
 * turns it into a Find that starts from the selection.
 */
#include "list_items.h"

#include <win/text.h>

namespace qor::controls {
namespace {

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  // Lengths are compared first, so the case-insensitive compare only ever sees texts of equal
  // length. Two empty texts match without it.
  return a.empty() || _wcsnicmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

size_t ListItems::PlaceFor(std::u16string_view text, bool sorted) const {
  if (!sorted) return items_.size();
  const std::u16string key(text);
  size_t index = 0;
  while (index < items_.size() && _wcsicmp(items_[index].text.c_str(), key.c_str()) <= 0) ++index;
  return index;
}

void ListItems::Insert(size_t index, std::u16string_view text) {
  items_.insert(items_.begin() + static_cast<ptrdiff_t>(index), ListItem{std::u16string(text), 0});
}

void ListItems::Erase(size_t index) { items_.erase(items_.begin() + static_cast<ptrdiff_t>(index)); }

long ListItems::Find(LONG_PTR start, std::u16string_view text, bool exact) const {
  const size_t n = items_.size();
  if (n == 0) return -1;
  // The search starts one past `start` and wraps. For example, with 5 items and start 3 it checks
  // 4, 0, 1, 2 and lastly 3 itself. A negative or out-of-range start begins at item 0.
  const size_t first = (start < 0 || static_cast<size_t>(start) >= n) ? 0 : static_cast<size_t>(start) + 1;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = (first + k) % n;
    const std::u16string_view item = items_[i].text;
    if (exact ? EqualNoCase(item, text) : (item.size() >= text.size() && EqualNoCase(item.substr(0, text.size()), text)))
      return static_cast<long>(i);
  }
  return -1;
}

long TypeAhead::Next(const ListItems& items, int selection, char16_t letter, DWORD time) {
  // A pause longer than kMomentMs starts a new text. The unsigned subtraction still gives the
  // right gap when the message time wraps round.
  if (typed_.empty() || time - at_ > kMomentMs) typed_.clear();
  // A space is part of a name ("united s", "new z"), never the start of one.
  if (letter == u' ' && typed_.empty()) return -1;
  at_ = time;
  typed_ += letter;
  // True when every typed character is this letter, as in "sss", so repeating a letter steps
  // through items instead of narrowing the match.
  const bool oneLetter = typed_.find_first_not_of(letter) == std::u16string::npos;
  // One letter, or the same one again: the next item it begins, after the selected one. More:
  // the first item from the selected one on that begins with them all.
  if (oneLetter) return items.Find(selection, std::u16string_view(&letter, 1), false);
  // Starting one before the selection makes the selected item the first one checked. So typing
  // "sw" with a selected "Switzerland" keeps it instead of moving on.
  return items.Find(selection > 0 ? selection - 1 : -1, typed_, false);
}

long ListItems::CopyText(WPARAM index, WCHAR* out) const {
  if (!Valid(index) || !out) return -1;
  const std::u16string& t = items_[index].text;
  // The caller's buffer must hold the text's length plus one for the terminator; its size is not
  // known here.
  t.copy(out, t.size());
  out[t.size()] = 0;
  return static_cast<long>(t.size());
}

LRESULT AnswerItemMessage(ListItems& items, int* selection, bool sorted, ItemOp op, WPARAM wParam, LPARAM lParam) {
  const auto* text = reinterpret_cast<const WCHAR*>(lParam);
  auto insert = [&](size_t index) {
    items.Insert(index, text ? text : u"");
    // An insert at or before the selected index pushes it down, so selection 2 with an insert at 2
    // becomes 3. A selection of -1 stays -1.
    if (*selection >= static_cast<int>(index)) ++*selection;
    return static_cast<LRESULT>(index);
  };
  switch (op) {
    case ItemOp::Add: return insert(items.PlaceFor(text ? text : u"", sorted));
    case ItemOp::Insert: {
      const auto index = static_cast<LONG_PTR>(wParam);
      // -1 and the count both append, and 0 inserts at the top. Anything outside -1 to the count
      // is refused.
      if (index < -1 || index > static_cast<LONG_PTR>(items.Count())) return -1;
      return insert(index == -1 ? items.Count() : static_cast<size_t>(index));
    }
    case ItemOp::Delete:
      if (!items.Valid(wParam)) return -1;
      items.Erase(wParam);
      // Deleting the selected item clears the selection. Deleting one above it moves the selection
      // up by one, so it keeps pointing at the same text.
      if (*selection == static_cast<int>(wParam)) *selection = -1;
      else if (*selection > static_cast<int>(wParam)) --*selection;
      return static_cast<LRESULT>(items.Count());
    case ItemOp::Reset:
      items.Clear();
      *selection = -1;
      return 0;
    case ItemOp::Count: return static_cast<LRESULT>(items.Count());
    case ItemOp::GetText: return items.CopyText(wParam, reinterpret_cast<WCHAR*>(lParam));
    case ItemOp::GetTextLength: return items.Valid(wParam) ? static_cast<LRESULT>(items[wParam].text.size()) : -1;
    case ItemOp::GetData: return items.Valid(wParam) ? items[wParam].data : -1;
    case ItemOp::SetData:
      if (!items.Valid(wParam)) return -1;
      items[wParam].data = lParam;
      return TRUE;
    case ItemOp::Find:
    // Both finds share Find's wrapping search from wParam. FindExact asks for the whole text and
    // Find only a prefix, both ignoring case. A null text finds nothing.
    case ItemOp::FindExact: return text ? items.Find(static_cast<LONG_PTR>(wParam), text, op == ItemOp::FindExact) : -1;
  }
  return -1;
}

}  // namespace qor::controls
