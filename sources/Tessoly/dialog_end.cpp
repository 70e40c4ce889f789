// Kept apart from the device's headers: the dialog manager's EndDialog is looked up at load
// time, so the item also loads on a device whose platform has none.
#include <cstdint>

extern "C" int EndDialog(void* dialog, intptr_t result) __attribute__((weak));

bool EndDialogIfPresent(void* dialog, intptr_t result) { return EndDialog ? EndDialog(dialog, result) != 0 : false; }
