// "Corvale.exe": the weather program's options. Started without a command line by the weather
// program and the home-screen item.
#include "program/options_app.h"

#include <win/end_signals.h>

namespace {

CQorOrvandOptionsApp application;

}  // namespace

int main() {
  qor::window::CloseOnEndSignals();
  return AfxWinMain();
}
