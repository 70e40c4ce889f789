// A stand-in for the kernel refusing to watch one more descriptor (its epoll watches used up, or
// no memory for one), for this test program only.
#pragma once

namespace qor::test {

// While on, every attempt of this process to add a socket to an epoll set fails with ENOSPC;
// other descriptors are added as usual.
void RefuseSocketWatches(bool refuse);
// The additions refused so far.
long RefusedSocketWatches();

}  // namespace qor::test
