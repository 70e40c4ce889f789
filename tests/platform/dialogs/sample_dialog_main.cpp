// Shows the sample dialog over its owner on the device's screen, for looking at it by hand:
// start the screen program, then this; the dialog's answer ends it.
#include "sample_dialog.h"
#include "sample_owner.h"

#include <cstdio>

int main() {
  HWND owner = sample_dialog::MakeOwner();
  if (!owner) return 1;
  sample_dialog::Result result;
  INT_PTR ended = sample_dialog::Run(owner, &result);
  std::printf("dialog ended with %ld\n", static_cast<long>(ended));
  DestroyWindow(owner);
  return ended == IDOK ? 0 : 2;
}
