// "\Windows\Quillon.exe": the weather service's options. The command line (the page the
// service asks for, say) is not looked at: the sheet always opens on its first page.
#include "program/service_options_module.h"

#include <win/end_signals.h>

int main() {
  qor::window::CloseOnEndSignals();
  return GetServiceOptionsModule().WinMain(SW_SHOW);
}
