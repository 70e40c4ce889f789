// The caret's blink period is the device's, as a setting every program shares: a program that
// changes it changes it for the edit fields of every program from then on.
#include "shared_counters.h"

#include <win/controls.h>
#include <win/kernel.h>

namespace {
constexpr UINT kDefaultBlinkMs = 500;
}

UINT GetCaretBlinkTime() {
  const uint32_t set = qor::window::ReadSlot(qor::window::SharedSlot::CaretBlinkTime);
  return set == 0 ? kDefaultBlinkMs : set;
}

BOOL SetCaretBlinkTime(UINT milliseconds) {
  if (milliseconds == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  qor::window::ExchangeSlot(qor::window::SharedSlot::CaretBlinkTime, milliseconds);
  return TRUE;
}
