// Name/value pairs: header lines and form fields of an HTTP request, kept in insertion order.
#pragma once

#include <win/cstring.h>
#include <win/types.h>

#include <vector>

struct NAME_VALUE_PAIR {
  CString name;
  CString value;
};

typedef std::vector<NAME_VALUE_PAIR> NAME_VALUE_LIST;

typedef void (*NameValuePairCallback)(const NAME_VALUE_PAIR* pair, void* context);

// Appends a pair (null texts count as empty). 0 when the list is null or memory is exhausted.
BOOL AddNameValuePair(NAME_VALUE_LIST* list, LPCWSTR name, LPCWSTR value);
// Deletes every pair.
void ClearNameValuePairs(NAME_VALUE_LIST* list);
// Deletes every pair and gives the list's storage back.
void FreeNameValuePairs(NAME_VALUE_LIST* list);
// Calls callback for each pair in order.
void EnumNameValuePairs(const NAME_VALUE_LIST* list, NameValuePairCallback callback, void* context);
