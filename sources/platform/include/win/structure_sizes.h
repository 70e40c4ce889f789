// Records the platform shares with code written from the device's public definitions (Today
// items, Control Panel applets, panel libraries, the shell's records and notifications, the GPS
// position, property sheets) and how their layout is kept.
//
// Every such record declares the device's fields, in the device's order, with the device's types
// and array lengths, at their natural alignment. On a 32-bit build that is the device's own
// layout, byte for byte. On our 64-bit build a field before the first pointer or handle sits at
// the device's offset; pointers, handles and pointer-sized integers are 8 bytes, and the fields
// after them move to their natural alignment, exactly as a 64-bit compile of the device's own
// definitions places them. A pointer cannot be kept in 4 bytes, so no narrower layout could serve
// code that stores one; code built for the platform from the device's definitions gets this
// layout and reads the same fields.
//
// Each record is pinned field by field (tests/platform/records/device_records.cpp, the Today item
// and Control Panel records also after their declarations): QOR_PIN_OFFSET / QOR_PIN_SIZE give
// the device's 32-bit number and the 64-bit number, and the build fails when the one for this
// build is not the record's; a test compiles the pins for 32 bits. One exception: TBBUTTON keeps
// the 64-bit definition's six reserved bytes, so only its 64-bit layout is the device's.
//
// Structures that carry their own size (cbSize, dwSize): callers written for the device pass
// the device's 32-bit size, which is smaller than ours where the structure holds pointers or
// handles. Both are accepted; the fields are always read at our own layout.
#pragma once

#include <win/types.h>

#include <cstddef>

#if __SIZEOF_POINTER__ == 4
#define QOR_LAYOUT(device32, ours64) (device32)
#else
#define QOR_LAYOUT(device32, ours64) (ours64)
#endif
#define QOR_PIN_OFFSET(record, field, device32, ours64) \
  static_assert(offsetof(record, field) == QOR_LAYOUT(device32, ours64), #record "::" #field " at the device's place")
#define QOR_PIN_SIZE(record, device32, ours64) \
  static_assert(sizeof(record) == QOR_LAYOUT(device32, ours64), #record "'s size as the device's definition gives it")

namespace qor::sizes {

// The structures' sizes on the device.
constexpr DWORD kMenuItemInfo = 44;
constexpr DWORD kTbButtonInfo = 32;
constexpr DWORD kShMenuBarInfo = 36;
constexpr DWORD kShRgInfo = 20;
constexpr DWORD kShActivateInfo = 12;
constexpr DWORD kShInitDlgInfo = 12;
constexpr DWORD kPropSheetHeader = 40;
constexpr DWORD kPropSheetPage = 40;

// True for the device's size or at least ours.
constexpr bool Accepted(DWORD given, DWORD deviceSize, size_t ourSize) {
  return given == deviceSize || given >= ourSize;
}

}  // namespace qor::sizes
