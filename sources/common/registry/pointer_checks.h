// Checks that a pointer handed in by a caller may be read (or written) before the registry
// wrapper touches it, so that a bad pointer gives a failed call instead of a crash.
#pragma once

#include <win/types.h>

#include <cstddef>

// Not null, readable for size bytes and, when asked, writable too. Size 0 only needs a pointer.
BOOL IsValidMemory(const void* pointer, size_t size, BOOL writable = FALSE);

// Not null and readable from its start up to its terminator, or up to max characters when it
// has none before them.
BOOL IsValidString(LPCWSTR text, size_t max = static_cast<size_t>(-1) / 2);
