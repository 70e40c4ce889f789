// A stand-in for the device's dial-lookup library, for the host window's tests: it tells the test
// program of each call it gets, through a function the program exports, and answers a
// registration as the program says. Built once with both entry points and once without the
// second one.
#include <windows.h>

extern "C" {

// Kept by the test program, so that what it records outlives the library.
__attribute__((weak)) BOOL QorDialLookupCall(const char* what, HWND window, UINT upMessage, UINT key, UINT downMessage);

BOOL DllMain(HANDLE, DWORD reason, LPVOID) {
  if (QorDialLookupCall && (reason == DLL_PROCESS_ATTACH || reason == DLL_PROCESS_DETACH))
    QorDialLookupCall(reason == DLL_PROCESS_ATTACH ? "attach" : "detach", nullptr, 0, 0, 0);
  return TRUE;
}

BOOL DialLookUpRegKeyMsg(HWND window, UINT upMessage, UINT key, UINT downMessage) {
  return QorDialLookupCall ? QorDialLookupCall("register", window, upMessage, key, downMessage) : TRUE;
}

#ifndef DIAL_LOOKUP_WITHOUT_UNREGISTER
BOOL DialLookUpUnRegKeyMsg(HWND window, UINT upMessage, UINT key, UINT downMessage) {
  return QorDialLookupCall ? QorDialLookupCall("unregister", window, upMessage, key, downMessage) : TRUE;
}
#endif

}  // extern "C"
