// The device keys by name, as the control socket and the screen tool take them: "left",
// "right", "up", "down", "action" (Return), "softkey1"/"softkey2" (F1/F2), "back" (Escape),
// "backspace", "space", "shift", "ctrl", a letter or digit, or a virtual-key number ("0x70", "112").
#pragma once

#include <string>

namespace qor::screen {

// The virtual key, or 0 for a name that is no key.
unsigned VirtualKeyByName(const std::string& name);

}  // namespace qor::screen
