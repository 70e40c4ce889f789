/*
 * Keeps name/value pairs in a vector in the order they were added. A null name or value is stored
 * as an empty string, and allocation or string failures are turned into FALSE instead of
 * propagating.
 */
#include "http/name_value_pairs.h"

#include <new>

BOOL AddNameValuePair(NAME_VALUE_LIST* list, LPCWSTR name, LPCWSTR value) {
  if (!list) return FALSE;
  try {
    list->push_back(NAME_VALUE_PAIR{CString(name ? name : u""), CString(value ? value : u"")});
  } catch (const std::bad_alloc&) {
    return FALSE;
  } catch (const qor::text::StringException&) {
    return FALSE;
  }
  return TRUE;
}

void ClearNameValuePairs(NAME_VALUE_LIST* list) {
  if (list) list->clear();
}

void FreeNameValuePairs(NAME_VALUE_LIST* list) {
  if (!list) return;
  list->clear();
  // Unlike ClearNameValuePairs, this also asks the vector to give its capacity back.
  list->shrink_to_fit();
}

void EnumNameValuePairs(const NAME_VALUE_LIST* list, NameValuePairCallback callback, void* context) {
  if (!list || !callback) return;
  for (const NAME_VALUE_PAIR& pair : *list) callback(&pair, context);
}
