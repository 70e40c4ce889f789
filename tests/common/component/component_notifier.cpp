// Broadcasts the registered message named by argv[1] with wParam argv[2] to every top-level
// window of the device, returning once every window has handled it.
#include <win/window.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string name(argv[1]);
  std::u16string wide(name.begin(), name.end());
  const UINT message = RegisterWindowMessageW(wide.c_str());
  if (message == 0) return 3;
  SendMessageW(HWND_BROADCAST, message, static_cast<WPARAM>(std::strtoul(argv[2], nullptr, 10)), 0);
  return 0;
}
