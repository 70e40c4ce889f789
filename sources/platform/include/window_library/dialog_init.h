// A dialog's initialisation data (the RT_DLGINIT resource named like its template): strings
// added to its combo and list boxes when it starts.
#pragma once

#include <windows.h>

#include <cstddef>

namespace window_library {

#define RT_DLGINIT MAKEINTRESOURCE(240)

// Adds the strings of `data` to the dialog's controls; FALSE when the data is cut short or asks
// for something other than adding a string (what came before stays added).
BOOL ApplyDialogInit(HWND dialog, const BYTE* data, size_t size);
// The same with the resource of `instance`; TRUE when there is none.
BOOL ExecuteDialogInit(HWND dialog, HINSTANCE instance, int dialogId);

}  // namespace window_library
