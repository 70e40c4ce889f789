// The message box drawn on the screen: a modal box with a caption strip, an icon, the text and
// the style's buttons.
#pragma once

#include <win/message_box.h>

namespace qor::dialogs {

// Runs the box modally over `owner` (its top-level window is disabled meanwhile) and returns the
// id of the button chosen.
int ShowMessageBoxWindow(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

}  // namespace qor::dialogs
