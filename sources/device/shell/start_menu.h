// The shell's Start menu, opened below the task bar's start icon: the home screen (the Today
// screen comes to the front), the device's weather panel (the panel host with the weather
// program's panel library) and its Settings (the Control Panel).
#pragma once

#include <windows.h>

void ShowStartMenu(HWND desktop);
