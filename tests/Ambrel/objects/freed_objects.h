// Watches one allocation and tells whether it was given back. The test program replaces the
// global allocation functions (and exports them), so objects deleted inside a dlopen'ed library
// are seen as well.
#pragma once

namespace qor::test {

void WatchForFree(const void* address);
bool WatchedWasFreed();

}  // namespace qor::test
