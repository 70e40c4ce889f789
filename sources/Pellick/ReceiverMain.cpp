// The receiver program: one window that performs HTTP requests for the other programs of the
// device and ends itself when it has nothing to do.
#include "ReceiverWindow.h"

#include <win/kernel.h>

namespace {
HINSTANCE g_instance = nullptr;
}

int ReceiverMain(HINSTANCE instance) {
  g_instance = instance;
  int code = 0;
  {
    CReceiverWindow window;
    if (window.Open())
      window.RunUntilClosed();
    else
      code = 1;
    window.Close();
  }
  return code;
}

int main() { return ReceiverMain(nullptr); }
