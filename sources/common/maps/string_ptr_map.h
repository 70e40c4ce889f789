// Map front for C-string keys (8-bit or wide), case-sensitive or not. Only the pointer is
// stored: the caller keeps the text alive and unchanged while it is a key.
#pragma once

#include "maps/generic_map.h"
#include "maps/map_hashes.h"

#include <type_traits>

template <class CharT, class V>
class CStringPtrMap : public CGenericMap<const CharT*, V> {
  static_assert(std::is_same_v<CharT, char> || std::is_same_v<CharT, WCHAR>,
                "keys are 8-bit or wide C strings");
  using Base = CGenericMap<const CharT*, V>;

 public:
  explicit CStringPtrMap(BOOL caseSensitive = TRUE, int initialExponent = 5)
      : Base(caseSensitive ? &HashExact : &HashFolded, caseSensitive ? &EqualExact : &EqualFolded,
             initialExponent) {}

 private:
  static DWORD HashExact(const CharT* const* key) { return Hash(*key, TRUE); }
  static DWORD HashFolded(const CharT* const* key) { return Hash(*key, FALSE); }
  static BOOL EqualExact(const CharT* const* a, const CharT* const* b) { return Equal(*a, *b, TRUE); }
  static BOOL EqualFolded(const CharT* const* a, const CharT* const* b) { return Equal(*a, *b, FALSE); }

  static DWORD Hash(const CharT* text, BOOL caseSensitive) {
    if constexpr (std::is_same_v<CharT, char>)
      return qor::maps::HashString(text, caseSensitive);
    else
      return qor::maps::HashWideString(text, caseSensitive);
  }
  static BOOL Equal(const CharT* a, const CharT* b, BOOL caseSensitive) {
    if constexpr (std::is_same_v<CharT, char>)
      return qor::maps::EqualString(a, b, caseSensitive);
    else
      return qor::maps::EqualWideString(a, b, caseSensitive);
  }
};
