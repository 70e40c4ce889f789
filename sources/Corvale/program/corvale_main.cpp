// "Corvale.exe": the weather program's options. Started without a command line by the weather
// program and the home-screen item.
#include "program/options_app.h"

namespace {

CQorOrvandOptionsApp application;

}  // namespace

int main() { return AfxWinMain(); }
