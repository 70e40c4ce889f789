// The table slot that a virtual member function occupies, read from its member-function
// pointer: under the Itanium C++ ABI (g++ and clang on Linux) a pointer to a virtual function
// holds 1 + its byte offset in the table. Tests use it to pin the slot order of interfaces that
// separately built modules call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace qor::test {

template <class MemberFunction>
std::optional<std::size_t> SlotOf(MemberFunction function) {
  struct Representation {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  };
  static_assert(sizeof(MemberFunction) == sizeof(Representation));
  Representation r;
  std::memcpy(&r, &function, sizeof r);
  if ((r.pointer & 1u) == 0) return std::nullopt;  // not a virtual function
  return (r.pointer - 1) / sizeof(void*);
}

}  // namespace qor::test
