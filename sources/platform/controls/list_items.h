// The items of a list box or a combo box's list: texts with one value of item data each, kept
// in order or sorted without regard to case, and searched from after a given item round to it.
#pragma once

#include <win/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace qor::controls {

struct ListItem {
  std::u16string text;
  LPARAM data = 0;
};

class ListItems {
 public:
  size_t Count() const { return items_.size(); }
  bool Valid(WPARAM index) const { return index < items_.size(); }
  ListItem& operator[](size_t index) { return items_[index]; }
  const ListItem& operator[](size_t index) const { return items_[index]; }

  // Where a text goes: the end, or its place in case-insensitive order.
  size_t PlaceFor(std::u16string_view text, bool sorted) const;
  void Insert(size_t index, std::u16string_view text);
  void Erase(size_t index);
  void Clear() { items_.clear(); }
  // The first item after `start` (wrapping; a negative start searches from the top) whose text
  // equals `text`, or begins with it, ignoring case; -1 when none.
  long Find(LONG_PTR start, std::u16string_view text, bool exact) const;
  // Copies an item's text with a terminator into a caller's buffer; its length, or -1.
  long CopyText(WPARAM index, WCHAR* out) const;

 private:
  std::vector<ListItem> items_;
};

// Letters typed one after another within a moment, read together as the start of an item's text
// ("swi" finds Switzerland, "united s" the United States); the same letter typed again goes on to
// the next item it begins. A space only continues a text: alone it selects nothing.
class TypeAhead {
 public:
  // How long after a letter the next one still continues the text.
  static constexpr DWORD kMomentMs = 1000;
  // The item to select for a letter typed at `time` (the message's time), -1 for none.
  long Next(const ListItems& items, int selection, char16_t letter, DWORD time);

 private:
  std::u16string typed_;
  DWORD at_ = 0;
};

// The item messages that list boxes (LB_) and combo boxes (CB_) share, by what they do.
enum class ItemOp { Add, Insert, Delete, Reset, Count, GetText, GetTextLength, GetData, SetData, Find, FindExact };

// Answers an item message as both controls do (-1 for an error, the same for LB_ERR and CB_ERR);
// `selection` keeps pointing at its item, and is -1 when its item went. `sorted`: Add puts the
// text at its place in case-insensitive order.
LRESULT AnswerItemMessage(ListItems& items, int* selection, bool sorted, ItemOp op, WPARAM wParam, LPARAM lParam);

}  // namespace qor::controls
