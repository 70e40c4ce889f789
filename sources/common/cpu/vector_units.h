// Which wider vector instructions the processor offers, as the C library's loader found them when
// the process started. Asking the processor itself (cpuid) traps to the hypervisor in a virtual
// machine, some 10 us a question, and the compiler's own check (__builtin_cpu_supports and
// target_clones) brings an initialiser into every program and library that uses it which asks a
// dozen such questions at load time, whether or not the wide code ever runs.
#pragma once

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define QOR_KNOWS_VECTOR_UNITS 1
#else
#define QOR_KNOWS_VECTOR_UNITS 0
#endif

namespace qor::cpu {

// 256-bit integer vectors usable by this process (the processor has them and the system saves
// their registers).
inline bool HasAvx2() {
#if QOR_KNOWS_VECTOR_UNITS
  static const bool has = CPU_FEATURE_ACTIVE(AVX2);
  return has;
#else
  return false;
#endif
}

// Carry-less multiplication with the SSE4.1 extracts a folded CRC needs.
inline bool HasCarrylessMultiply() {
#if QOR_KNOWS_VECTOR_UNITS
  static const bool has = CPU_FEATURE_ACTIVE(PCLMULQDQ) && CPU_FEATURE_ACTIVE(SSE4_1);
  return has;
#else
  return false;
#endif
}

}  // namespace qor::cpu
