// The owner window of the sample dialog: it fills the work area in a plain colour and says what
// it is, so that screenshots show where the dialog stands.
#pragma once

#include <windows.h>

namespace sample_dialog {

inline constexpr COLORREF kOwnerColour = RGB(0xD8, 0xE4, 0xF0);

HWND MakeOwner();

}  // namespace sample_dialog
