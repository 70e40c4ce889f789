// Window constants the item uses that this device's headers may not name yet.
#pragma once

#include <windows.h>

#ifndef SB_TOP
#define SB_TOP 6
#endif
#ifndef SB_ENDSCROLL
#define SB_ENDSCROLL 8
#endif
