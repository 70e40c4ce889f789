// A second process for the hidden window tests: runs a CHiddenWindow of a given class whose
// copy-data callback answers with a hash of the bytes, first sending them back reversed to the
// sender when dwData is 1.
#include "window/hidden_window.h"

#include <sys/prctl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t Fnv1a(const unsigned char* bytes, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

LRESULT OnCopyData(HWND, const COPYDATASTRUCT* data, void* context) {
  auto* window = static_cast<CHiddenWindow*>(context);
  auto* bytes = static_cast<const unsigned char*>(data->lpData);
  if (data->dwData == 1) {
    std::vector<unsigned char> reversed(bytes, bytes + data->cbData);
    std::reverse(reversed.begin(), reversed.end());
    window->SendCopyData(2, reversed.data(), static_cast<DWORD>(reversed.size()));  // to the last sender
  }
  return static_cast<LRESULT>(Fnv1a(bytes, data->cbData));
}

}  // namespace

int main(int argc, char** argv) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (argc < 2) return 2;
  std::string name(argv[1]);
  std::u16string className(name.begin(), name.end());
  CHiddenWindow window;
  window.SetCopyDataCallback(OnCopyData, &window);
  if (!window.Create(className.c_str())) return 3;
  std::printf("ready %u\n", HandleToULong(window.GetWindowHandle()));
  std::fflush(stdout);
  for (;;) pause();
}
