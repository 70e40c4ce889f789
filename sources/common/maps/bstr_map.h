// Map front for BSTR keys and values. The map stores the pointers only: whoever fills it owns
// the strings and frees them (walk the map before RemoveAll). Keys hash over their characters
// and compare case-sensitively.
#pragma once

#include "maps/generic_map.h"
#include "maps/map_hashes.h"

class CBSTRMap : public CGenericMap<BSTR, BSTR> {
 public:
  explicit CBSTRMap(int initialExponent = 5) : CGenericMap<BSTR, BSTR>(&Hash, &Equal, initialExponent) {}

 private:
  static DWORD Hash(const BSTR* key) { return qor::maps::HashWideString(*key, TRUE); }
  static BOOL Equal(const BSTR* a, const BSTR* b) {
    // An empty BSTR may be null; both spellings of "empty" are one key.
    const WCHAR empty[] = {0};
    return qor::maps::EqualWideString(*a ? *a : empty, *b ? *b : empty, TRUE);
  }
};
