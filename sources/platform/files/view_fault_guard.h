// Views of files that never fault when their file is shortened under them.
//
// A view maps its file as it was when the view was made. When the file is later cut short (a
// program outside the device rewrites it in place: `cp` over it truncates it first), touching a
// page of the view past the file's new end raises SIGBUS, which ends the process. On the device a
// mapped file cannot be shortened at all. Here a fault in a guarded view is caught instead: the
// view's pages from the faulting one to its end are replaced by zero pages, and the read goes on
// and finds zeros. Readers check what they read from a file anyway; a reader that must know the
// file changed asks the file (its size and time).
#pragma once

#include <cstddef>

namespace qor::files {

// Guards [base, base + length) until it is let go; false when no more views can be guarded (the
// view then faults as any mapping does).
bool GuardView(const void* base, size_t length);
// Before the view is unmapped.
void ReleaseViewGuard(const void* base);

}  // namespace qor::files
