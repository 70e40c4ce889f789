// Structures that carry their own size (cbSize, dwSize): callers written for the device pass
// the device's 32-bit size, which is smaller than ours where the structure holds pointers or
// handles. Both are accepted; the fields are always read at our own layout.
#pragma once

#include <win/types.h>

#include <cstddef>

namespace qor::sizes {

// The structures' sizes on the device.
constexpr DWORD kMenuItemInfo = 44;
constexpr DWORD kTbButtonInfo = 32;
constexpr DWORD kShMenuBarInfo = 36;
constexpr DWORD kShRgInfo = 20;
constexpr DWORD kShActivateInfo = 12;
constexpr DWORD kShInitDlgInfo = 16;
constexpr DWORD kPropSheetHeader = 40;
constexpr DWORD kPropSheetPage = 40;

// True for the device's size or at least ours.
constexpr bool Accepted(DWORD given, DWORD deviceSize, size_t ourSize) {
  return given == deviceSize || given >= ourSize;
}

}  // namespace qor::sizes
