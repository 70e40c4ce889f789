// LoadString: string tables are stored as the device stores them, blocks of 16 strings (block
// n + 1 holds the ids 16n to 16n + 15), each string a 16-bit length followed by its UTF-16
// characters, without terminator.
#include "resource_lookup.h"

#include <win/kernel.h>
#include <win/modules.h>

#include <cstring>

extern "C" int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  lpBuffer[0] = 0;
  const auto* block = qor::resources::Find(hInstance, MAKEINTRESOURCE((uID >> 4) + 1), RT_STRING);
  if (!block) return 0;
  const unsigned char* p = block->data;
  const unsigned char* end = block->data + block->size;
  WORD length = 0;
  for (UINT index = 0;; ++index) {
    // A block shorter than its strings say holds no more strings.
    if (end - p < 2) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return 0;
    }
    std::memcpy(&length, p, 2);
    p += 2;
    if (static_cast<size_t>(end - p) < length * sizeof(WCHAR)) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return 0;
    }
    if (index == (uID & 15)) break;
    p += length * sizeof(WCHAR);
  }
  if (length == 0) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  int copied = length < cchBufferMax ? length : cchBufferMax - 1;
  std::memcpy(lpBuffer, p, static_cast<size_t>(copied) * sizeof(WCHAR));
  lpBuffer[copied] = 0;
  return copied;
}
