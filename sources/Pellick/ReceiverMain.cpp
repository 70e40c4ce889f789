// The receiver program: one window that performs HTTP requests for the other programs of the
// device and ends itself when it has nothing to do.
#include "ReceiverWindow.h"

#include <win/end_signals.h>
#include <win/kernel.h>

#include <malloc.h>

namespace {
HINSTANCE g_instance = nullptr;

// Every answer passes through a megabyte or more of buffers (the connection's, the answer kept
// for its requester, the copy sent to it). Left to its own measure, the allocator hands such
// memory back to the system when a transfer ends and has it faulted in page by page for the
// next, which costs more than the download itself; up to these sizes it is kept instead.
void KeepTransferMemory() {
  constexpr int kHeapBlockLimit = 4 << 20;  // larger blocks are mapped on their own
  constexpr int kKeptFreeBytes = 8 << 20;   // free memory at a heap's end beyond this goes back
  mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
  mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
}
}  // namespace

int ReceiverMain(HINSTANCE instance) {
  g_instance = instance;
  KeepTransferMemory();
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

int main() {
  qor::window::CloseOnEndSignals();
  return ReceiverMain(nullptr);
}
