// The device C library's random generator. Defining the C names here makes every program and
// module linked with this area use it in place of glibc's: code written for the device scales
// rand() by 32767 (shuffling servers, for one), and glibc's range of 0..2^31-1 would send such
// indexes far outside their lists.
#include <win/text.h>

#include <cstdlib>

namespace {
// Each thread has its own generator, starting from seed 1, as the device's C library keeps it.
thread_local unsigned t_seed = 1;
}  // namespace

extern "C" int rand() noexcept {
  t_seed = t_seed * 214013u + 2531011u;
  return static_cast<int>((t_seed >> 16) & DEVICE_RAND_MAX);
}

extern "C" void srand(unsigned seed) noexcept { t_seed = seed; }
