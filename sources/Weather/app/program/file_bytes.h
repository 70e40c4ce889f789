// A whole small file as bytes with a terminating zero, for the 8-bit XML reader.
#pragma once

#include <win/types.h>

#include <vector>

// FALSE when the file can't be mapped (missing, empty, a folder).
BOOL ReadFileWithZero(LPCWSTR path, std::vector<char>& bytes);
