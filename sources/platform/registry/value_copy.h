// Hands a stored value to a caller's buffers with the registry's buffer rules.
#pragma once

#include <win/types.h>

#include <cstddef>

namespace qor::registry {

// Sets *type when asked; with no data buffer reports the size only; a buffer smaller than the
// value gets ERROR_MORE_DATA and the size needed, and none of the bytes.
LONG CopyValueOut(DWORD storedType, const void* bytes, size_t size, LPDWORD type, LPBYTE data, LPDWORD cbData);

// Copies a name into a buffer of *cch characters (terminator included); on success *cch is
// the length without the terminator; ERROR_MORE_DATA when it does not fit.
LONG CopyNameOut(const char16_t* name, size_t length, LPWSTR buffer, LPDWORD cch);

}  // namespace qor::registry
