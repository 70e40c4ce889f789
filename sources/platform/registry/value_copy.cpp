/*
 * Copies a stored value and a name into caller buffers; sizes are reported even when nothing is
 * copied, and a short buffer gets ERROR_MORE_DATA.
 */
#include "value_copy.h"

#include <cstring>

namespace qor::registry {

LONG CopyValueOut(DWORD storedType, const void* bytes, size_t size, LPDWORD type, LPBYTE data, LPDWORD cbData) {
  if (type) *type = storedType;
  if (!cbData) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  // A size past 32 bits cannot be reported through *cbData.
  if (size > 0xFFFFFFFFu) return ERROR_INVALID_DATA;
  const DWORD room = *cbData;
  *cbData = static_cast<DWORD>(size);
  if (!data) return ERROR_SUCCESS;
  if (room < size) return ERROR_MORE_DATA;
  if (size) std::memcpy(data, bytes, size);
  return ERROR_SUCCESS;
}

LONG CopyNameOut(const char16_t* name, size_t length, LPWSTR buffer, LPDWORD cch) {
  if (!buffer || !cch) return ERROR_INVALID_PARAMETER;
  // length + 1 counts the terminator, so a 5-character name needs *cch of 6; on failure *cch is
  // left unchanged.
  if (static_cast<size_t>(*cch) < length + 1) {
    return ERROR_MORE_DATA;
  }
  if (length) std::memcpy(buffer, name, length * sizeof(char16_t));
  buffer[length] = 0;
  *cch = static_cast<DWORD>(length);
  return ERROR_SUCCESS;
}

}  // namespace qor::registry
