// Map fronts keyed by reference-counted strings. CStringMap maps strings to strings and has a
// text form ("key=value;key=value", separators chosen by the caller) that several settings are
// stored in; CStringMapOf<V> maps strings to other values (numbers).
#pragma once

#include "maps/generic_map.h"
#include "maps/map_hashes.h"

#include <win/cstring.h>

namespace qor::maps {
// Over the string's length in characters, no case folding.
inline DWORD HashStringKey(const CString* key) {
  return HashWideChars(static_cast<LPCWSTR>(*key), static_cast<DWORD>(key->GetLength()));
}
BOOL EqualStringKey(const CString* a, const CString* b);
}  // namespace qor::maps

template <class V>
class CStringMapOf : public CGenericMap<CString, V> {
 public:
  explicit CStringMapOf(int initialExponent = 5)
      : CGenericMap<CString, V>(&qor::maps::HashStringKey, &qor::maps::EqualStringKey, initialExponent) {}
};

class CStringMap : public CStringMapOf<CString> {
 public:
  explicit CStringMap(int initialExponent = 5) : CStringMapOf<CString>(initialExponent) {}

  // The value read as "%u"; false unless one number was read.
  bool GetUInt(const CString& key, DWORD& number) const;
  BOOL SetUInt(const CString& key, DWORD number);

  // Every entry in slot order as key, keySep, value, with pairSep between entries.
  CString ToString(WCHAR pairSep, WCHAR keySep) const;
  // Replaces the content with the pairs of text. A pair without keySep (an empty one too) ends
  // the parse; the pairs before it stay. The first keySep splits key from value; later ones
  // belong to the value. A later duplicate key wins.
  void FromString(LPCWSTR text, WCHAR pairSep, WCHAR keySep);
};
