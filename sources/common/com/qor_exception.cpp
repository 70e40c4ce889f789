/*
 * Out-of-line throw helpers: each throws a CQorException carrying its cause's HRESULT code.
 */
#include "com/qor_exception.h"

void CQorException::ThrowCheckFailed() { throw CQorException(QOR_E_CHECK_FAILED); }

void CQorException::ThrowOutOfMemory() { throw CQorException(E_OUTOFMEMORY); }

void CQorException::ThrowWin32Error(DWORD error) { throw CQorException(HRESULT_FROM_WIN32(error)); }
