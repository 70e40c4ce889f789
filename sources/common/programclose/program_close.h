#pragma once

#include <win/types.h>

namespace qor::ambrel {

// Ends the program that owns the window: politely first (WM_CLOSE, then WM_QUIT, each given
// three waits of 1700 ms), then by terminating its process. TRUE when the window is gone or
// there was none; FALSE for a window of the calling process, which is left alone.
BOOL CloseProgramByWindow(HWND window, BOOL polite);

// Ends the receiver program under its mutex, so that no client starts it meanwhile.
void StopReceiver();

inline constexpr DWORD kCloseWaitMs = 1700;
inline constexpr int kCloseWaits = 3;

}  // namespace qor::ambrel
