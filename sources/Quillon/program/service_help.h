// The service options program's help: its own file beside the weather program's.
#pragma once

#include <windows.h>

inline constexpr LPCWSTR kServiceHelpFile = u"NimbraService.htm";
