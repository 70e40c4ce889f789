/*
 * Text and number helpers of the string-to-string map: values converted to and from unsigned
 * numbers, and the whole content written to and read back from one separated text.
 */
#include "maps/string_map.h"

#include <win/text.h>

namespace qor::maps {
BOOL EqualStringKey(const CString* a, const CString* b) {
  return wcscmp(static_cast<LPCWSTR>(*a), static_cast<LPCWSTR>(*b)) == 0;
}
}  // namespace qor::maps

bool CStringMap::GetUInt(const CString& key, DWORD& number) const {
  const CString* value = LookupPtr(key);
  if (!value) return false;
  unsigned int parsed = 0;
  // The first number is taken and anything after it is ignored, so "12abc" gives 12.
  if (swscanf(static_cast<LPCWSTR>(*value), u"%u", &parsed) != 1) return false;
  number = parsed;
  return true;
}

BOOL CStringMap::SetUInt(const CString& key, DWORD number) {
  CString text;
  text.Format(u"%u", number);
  return SetAt(key, text);
}

CString CStringMap::ToString(WCHAR pairSep, WCHAR keySep) const {
  CString text;
  DWORD cursor = GetStartPosition();
  bool first = true;
  while (const CEntry* entry = NextEntry(cursor)) {
    if (!first) text += pairSep;
    first = false;
    text += entry->key;
    text += keySep;
    text += entry->value;
  }
  return text;
}

void CStringMap::FromString(LPCWSTR text, WCHAR pairSep, WCHAR keySep) {
  // Emptied first, so text that stops early leaves only its leading pairs.
  RemoveAll();
  if (!text) return;
  const int length = static_cast<int>(wcslen(text));
  for (int cursor = 0; cursor < length;) {
    const WCHAR* pair = text + cursor;
    int pairLength = 0;
    while (cursor + pairLength < length && pair[pairLength] != pairSep) ++pairLength;
    cursor += pairLength;
    if (cursor < length) ++cursor;  // past the separator
    int split = 0;
    while (split < pairLength && pair[split] != keySep) ++split;
    if (split == pairLength) return;
    // "a=1;b=x=y;c" stores a→1 and b→"x=y", then the pair "c" ends the parse.
    SetAt(CString(pair, split), CString(pair + split + 1, pairLength - split - 1));
  }
}
