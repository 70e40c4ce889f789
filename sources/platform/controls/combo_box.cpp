// The combo box: a list of texts with item data and one selection, whose window text is the
// selected item's text.
#include "control_base.h"

#include <win/text.h>

#include <string>
#include <vector>

namespace qor::controls {
namespace {

struct ComboItem {
  std::u16string text;
  LPARAM data = 0;
};

struct ComboState : ControlState {
  std::vector<ComboItem> items;
  int selection = CB_ERR;
  int fieldHeight = 0;  // 0: from the font
  int itemHeight = 0;
};

ControlState* MakeCombo() { return new ComboState; }

bool Sorted(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & CBS_SORT; }

bool Valid(const ComboState& s, WPARAM index) { return index < s.items.size(); }

void ShowSelection(HWND hwnd, const ComboState& s) {
  const WCHAR* text = s.selection >= 0 ? s.items[static_cast<size_t>(s.selection)].text.c_str() : u"";
  DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// Index of the first item from after `start` (wrapping) whose text equals the given one, or
// starts with it, ignoring case.
LRESULT FindItem(const ComboState& s, WPARAM start, const WCHAR* text, bool exact) {
  if (!text || s.items.empty()) return CB_ERR;
  size_t n = s.items.size();
  size_t first = (static_cast<LONG_PTR>(start) < 0 || start >= n) ? 0 : start + 1;
  size_t length = wcslen(text);
  for (size_t k = 0; k < n; ++k) {
    const std::u16string& item = s.items[(first + k) % n].text;
    bool match = exact ? _wcsicmp(item.c_str(), text) == 0
                       : item.size() >= length && _wcsnicmp(item.c_str(), text, length) == 0;
    if (match) return static_cast<LRESULT>((first + k) % n);
  }
  return CB_ERR;
}

LRESULT Insert(ComboState& s, size_t index, const WCHAR* text) {
  if (!text) text = u"";
  s.items.insert(s.items.begin() + static_cast<ptrdiff_t>(index), ComboItem{text, 0});
  if (s.selection >= static_cast<int>(index)) ++s.selection;
  return static_cast<LRESULT>(index);
}

}  // namespace

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = StateAs<ComboState>(hwnd);
  if (!s) return ControlDefault(hwnd, message, wParam, lParam, &MakeCombo);
  const auto* text = reinterpret_cast<const WCHAR*>(lParam);
  switch (message) {
    case CB_GETCOUNT: return static_cast<LRESULT>(s->items.size());
    case CB_ADDSTRING: {
      size_t index = s->items.size();
      if (Sorted(hwnd) && text) {
        index = 0;
        while (index < s->items.size() && _wcsicmp(s->items[index].text.c_str(), text) <= 0) ++index;
      }
      return Insert(*s, index, text);
    }
    case CB_INSERTSTRING: {
      auto index = static_cast<LONG_PTR>(wParam);
      if (index == -1) index = static_cast<LONG_PTR>(s->items.size());
      if (index < 0 || static_cast<size_t>(index) > s->items.size()) return CB_ERR;
      return Insert(*s, static_cast<size_t>(index), text);
    }
    case CB_DELETESTRING: {
      if (!Valid(*s, wParam)) return CB_ERR;
      s->items.erase(s->items.begin() + static_cast<ptrdiff_t>(wParam));
      if (s->selection == static_cast<int>(wParam)) {
        s->selection = CB_ERR;
        ShowSelection(hwnd, *s);
      } else if (s->selection > static_cast<int>(wParam)) {
        --s->selection;
      }
      return static_cast<LRESULT>(s->items.size());
    }
    case CB_RESETCONTENT:
      s->items.clear();
      s->selection = CB_ERR;
      ShowSelection(hwnd, *s);
      return CB_OKAY;
    case CB_GETLBTEXTLEN:
      return Valid(*s, wParam) ? static_cast<LRESULT>(s->items[wParam].text.size()) : CB_ERR;
    case CB_GETLBTEXT: {
      if (!Valid(*s, wParam) || !lParam) return CB_ERR;
      const std::u16string& t = s->items[wParam].text;
      auto* out = reinterpret_cast<WCHAR*>(lParam);
      t.copy(out, t.size());
      out[t.size()] = 0;
      return static_cast<LRESULT>(t.size());
    }
    case CB_GETITEMDATA: return Valid(*s, wParam) ? s->items[wParam].data : CB_ERR;
    case CB_SETITEMDATA:
      if (!Valid(*s, wParam)) return CB_ERR;
      s->items[wParam].data = lParam;
      return TRUE;
    case CB_GETCURSEL: return s->selection;
    case CB_SETCURSEL: {
      bool ok = Valid(*s, wParam);
      s->selection = ok ? static_cast<int>(wParam) : CB_ERR;
      ShowSelection(hwnd, *s);
      return ok ? static_cast<LRESULT>(wParam) : CB_ERR;
    }
    case CB_FINDSTRING: return FindItem(*s, wParam, text, false);
    case CB_FINDSTRINGEXACT: return FindItem(*s, wParam, text, true);
    case CB_SELECTSTRING: {
      LRESULT found = FindItem(*s, wParam, text, false);
      if (found != CB_ERR) {
        s->selection = static_cast<int>(found);
        ShowSelection(hwnd, *s);
      }
      return found;
    }
    case CB_GETITEMHEIGHT: {
      int line = FontLineHeight(s->font);
      if (static_cast<LONG_PTR>(wParam) == -1) return s->fieldHeight ? s->fieldHeight : line + 6;
      return s->itemHeight ? s->itemHeight : line;
    }
    case CB_SETITEMHEIGHT: {
      if (lParam <= 0 || lParam > 255) return CB_ERR;
      if (static_cast<LONG_PTR>(wParam) == -1) s->fieldHeight = static_cast<int>(lParam);
      else s->itemHeight = static_cast<int>(lParam);
      return CB_OKAY;
    }
    default: return ControlDefault(hwnd, message, wParam, lParam, &MakeCombo);
  }
}

}  // namespace qor::controls
