// The private messages a window class declared to carry pointers (see <win/class_messages.h>),
// asked by the listener for each message another process sends or posts to a window.
#include "class_messages.h"

#include "local_windows.h"

#include <win/class_messages.h>
#include <win/kernel.h>

#include <algorithm>

namespace qor::window {

bool IsPrivateMessage(UINT message) { return (message >= WM_USER && message <= 0x7FFF) || (message >= WM_APP && message <= 0xBFFF); }

bool ClassRefusesFromPeer(const WindowClass& windowClass, UINT message, LPARAM lParam) {
  const auto it = std::find_if(windowClass.messageKinds.begin(), windowClass.messageKinds.end(),
                               [message](const auto& declared) { return declared.first == message; });
  if (it == windowClass.messageKinds.end()) return false;
  return it->second == CMK_POINTERS || (it->second == CMK_POINTER_UNLESS_ZERO && lParam != 0);
}

}  // namespace qor::window

using namespace qor::window;

BOOL DeclareClassMessages(LPCWSTR className, const CLASSMESSAGEKIND* kinds, UINT count) {
  if (!className || IS_INTRESOURCE(className) || (count && !kinds)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (UINT i = 0; i < count; ++i) {
    if (!IsPrivateMessage(kinds[i].message) || (kinds[i].kind != CMK_POINTERS && kinds[i].kind != CMK_POINTER_UNLESS_ZERO)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  std::lock_guard<std::mutex> guard(LocalLock());
  auto windowClass = FindClassLocked(className);
  if (!windowClass) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  for (UINT i = 0; i < count; ++i) {
    auto& declared = windowClass->messageKinds;
    std::erase_if(declared, [&](const auto& d) { return d.first == kinds[i].message; });
    declared.emplace_back(kinds[i].message, kinds[i].kind);
  }
  return TRUE;
}
