// Where pen and key input from the screen goes, and the device-wide cursor state.
#pragma once

#include <win/screen_link.h>

namespace qor::window {

bool RoutePen(POINT screenPoint, qor::screen_link::PenAction action, DWORD time);
bool RouteWheel(POINT screenPoint, int delta, DWORD time);
// A key message whose lParam has this bit (one the device leaves reserved) types no character
// through TranslateMessage: the keyboard delivers its characters apart, as WM_CHAR.
constexpr LPARAM kCharactersApart = LPARAM{1} << 25;
bool RouteKey(UINT vk, bool down, DWORD time, bool charactersApart = false);
bool RouteCharacter(char16_t character, DWORD time);
// The device asks the window in front (or the top-level window given) for help: WM_HELP to that
// window's thread.
bool RouteHelp(DWORD time, HWND target = nullptr);
bool BusyCursorShown();
// Brings a top-level window to the front and makes it the foreground window, telling the window
// that loses it and the one that gains it (WM_ACTIVATE). Any thread or process may ask; the
// owner's thread does it.
bool ActivateWindow(HWND topLevel, WORD how);
// After the window in front went away or out of sight: the highest visible top-level window
// that can take the front (enabled, not one that never activates, not owned by the one that
// went) comes forward, as on the device. Its owner does it when it next looks at its queue, and
// only if no other window came to the front meanwhile, so a stalled peer holds up nobody.
void BringNextForward(HWND gone);

}  // namespace qor::window
