// The object model, started once per process, and GUID texts for names that must be unique to
// one process start.
#pragma once

#include <win/cstring.h>
#include <win/types.h>

// CoInitializeEx (null, 0) on the first call of the process; CoUninitialize at process exit.
void InitCom();

// A fresh GUID in registry format with braces (38 characters), or the empty string when no GUID
// could be made.
CString CreateGuidString();
