// Map front for 32-bit numbers, characters and pointers: a key hashes to its own value.
#pragma once

#include "maps/generic_map.h"

#include <cstdint>
#include <type_traits>

template <class K, class V>
class CScalarMap : public CGenericMap<K, V> {
 public:
  explicit CScalarMap(int initialExponent = 5) : CGenericMap<K, V>(&Hash, &Equal, initialExponent) {}

 private:
  static DWORD Hash(const K* key) {
    if constexpr (std::is_pointer_v<K>)
      return static_cast<DWORD>(reinterpret_cast<uintptr_t>(*key));
    else
      return static_cast<DWORD>(*key);
  }
  static BOOL Equal(const K* a, const K* b) { return *a == *b; }
};
