// The exception of the system's own checks: one 32-bit code, thrown by value. Inside a program
// failures travel as CQorException; at a library boundary they become the HRESULT it carries.
#pragma once

#include <windows.h>

// Code of a failed internal check (a missing or malformed resource, a broken invariant).
#define QOR_E_CHECK_FAILED static_cast<HRESULT>(0x84000001L)

class CQorException {
 public:
  explicit CQorException(HRESULT code) noexcept : m_code(code) {}

  HRESULT GetCode() const noexcept { return m_code; }

  // A failed internal check.
  [[noreturn]] static void ThrowCheckFailed();
  // Exhausted memory (E_OUTOFMEMORY).
  [[noreturn]] static void ThrowOutOfMemory();
  // The HRESULT of a Win32 error code: values of 0 and below pass unchanged, others become
  // 0x8007xxxx with the low 16 bits.
  [[noreturn]] static void ThrowWin32Error(DWORD error);

 private:
  HRESULT m_code;
};
