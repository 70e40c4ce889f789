// BSTR: characters preceded by their length in bytes (4 bytes) and followed by a zero.
#include <win/com.h>
#include <win/text.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kPrefix = sizeof(uint32_t);

// A block for byteLength bytes of text and a zero character; the returned BSTR points past
// the prefix. Null when the length cannot be represented or memory is exhausted.
BSTR AllocateBytes(const void* bytes, UINT byteLength) {
  size_t total = kPrefix + static_cast<size_t>(byteLength) + sizeof(OLECHAR);
  if (byteLength > UINT32_MAX - kPrefix - sizeof(OLECHAR)) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(total));
  if (!block) return nullptr;
  uint32_t prefix = byteLength;
  std::memcpy(block, &prefix, kPrefix);
  if (bytes)
    std::memcpy(block + kPrefix, bytes, byteLength);
  else
    std::memset(block + kPrefix, 0, byteLength);
  std::memset(block + kPrefix + byteLength, 0, sizeof(OLECHAR));
  return reinterpret_cast<BSTR>(block + kPrefix);
}

uint32_t ByteLength(BSTR text) {
  uint32_t prefix;
  std::memcpy(&prefix, reinterpret_cast<const unsigned char*>(text) - kPrefix, kPrefix);
  return prefix;
}

}  // namespace

BSTR SysAllocString(LPCOLESTR text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(wcslen(text)));
}

BSTR SysAllocStringLen(LPCOLESTR text, UINT length) {
  if (length > (UINT32_MAX - kPrefix - sizeof(OLECHAR)) / sizeof(OLECHAR)) return nullptr;
  return AllocateBytes(text, length * static_cast<UINT>(sizeof(OLECHAR)));
}

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length) { return AllocateBytes(bytes, length); }

BOOL SysReAllocStringLen(BSTR* target, LPCOLESTR text, UINT length) {
  if (!target) return FALSE;
  BSTR copy = SysAllocStringLen(text, length);  // before freeing: text may point into *target
  if (!copy) return FALSE;
  SysFreeString(*target);
  *target = copy;
  return TRUE;
}

BOOL SysReAllocString(BSTR* target, LPCOLESTR text) {
  return SysReAllocStringLen(target, text, text ? static_cast<UINT>(wcslen(text)) : 0);
}

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
}

UINT SysStringLen(BSTR text) { return text ? ByteLength(text) / sizeof(OLECHAR) : 0; }

UINT SysStringByteLen(BSTR text) { return text ? ByteLength(text) : 0; }
