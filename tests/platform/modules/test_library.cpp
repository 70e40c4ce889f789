// A small library for the loader tests: named and ordinal exports, an entry point that counts
// how it was told of attach and detach, and resources (fixtures/test_library.qrc).
#include <win/modules.h>

namespace {
HANDLE g_instance = nullptr;
}

extern "C" {

// Attach and detach counters kept by the test program, so they outlive the library; absent
// when another program loads it.
__attribute__((weak)) int* QorModuleTestEvents();

BOOL DllMain(HANDLE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_instance = instance;
    if (QorModuleTestEvents) ++QorModuleTestEvents()[0];
  } else if (reason == DLL_PROCESS_DETACH) {
    if (QorModuleTestEvents) ++QorModuleTestEvents()[1];
    g_instance = nullptr;
  }
  return TRUE;
}

int TestValue() { return 42; }
int Ordinal7() { return 7; }
HANDLE TestInstance() { return g_instance; }

}  // extern "C"
