// The private messages of a window class that must not come from another process.
#pragma once

#include <win/window.h>

namespace qor::window {

struct WindowClass;

// WM_USER to 0x7FFF and WM_APP to 0xBFFF: each window class's own.
bool IsPrivateMessage(UINT message);
// Whether the class declared the message to carry a pointer with these parameters.
bool ClassRefusesFromPeer(const WindowClass& windowClass, UINT message, LPARAM lParam);

}  // namespace qor::window
