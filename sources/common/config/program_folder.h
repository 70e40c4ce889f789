// The folder of the running program: the device path of its executable's folder.
#pragma once

#include <win/cstring.h>

// Ends with '\'; the data files of the program ("data\Weather.db") hang off it.
CString GetProgramFolder();
