// A whole small file as bytes with a terminating zero, for the 8-bit XML reader.
#pragma once

#include <win/types.h>

#include <vector>

// FALSE when the file can't be mapped (missing, empty, a folder, not a regular file) or holds
// more than `mostBytes` (*tooLarge then set); nothing is read then.
BOOL ReadFileWithZero(LPCWSTR path, std::vector<char>& bytes, DWORD mostBytes = 0xFFFFFFFF, BOOL* tooLarge = nullptr);
