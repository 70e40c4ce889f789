// The device-service entries through which the service host runs this library as the service
// "QSW". The service has no stream interface: opening, reading, writing and seeking do nothing.
#include "objects/Exports.h"

namespace {
// One body for every stream entry.
constexpr DWORD kNothingDone = 0;
}  // namespace

// The service object and its windows come with the service host's side of the library; until
// then the service starts empty and Deinit has nothing to stop.
DWORD_PTR QSW_Init(DWORD_PTR /*context*/) { return 1; }

BOOL QSW_Deinit(DWORD_PTR /*deviceContext*/) { return 0; }

DWORD_PTR QSW_Open(DWORD_PTR, DWORD, DWORD) { return kNothingDone; }

BOOL QSW_Close(DWORD_PTR) { return kNothingDone; }

DWORD QSW_Read(DWORD_PTR, LPVOID, DWORD) { return kNothingDone; }

DWORD QSW_Write(DWORD_PTR, LPCVOID, DWORD) { return kNothingDone; }

DWORD QSW_Seek(DWORD_PTR, LONG, WORD) { return kNothingDone; }

BOOL QSW_IOControl(DWORD_PTR, DWORD, PBYTE, DWORD, PBYTE, DWORD, PDWORD) { return 1; }
