// Drives the screen program of a running device through its control socket.
//   screenctl [--device <root>] screenshot <file.png> [<hwnd>]   the screen (or one window) as a PNG
//   screenctl [--device <root>] <command> [<argument>...]         any control command, e.g.
//       tap 100 200 | drag 10 300 400 300 | key down action | text 'São Paulo' | idle 500
// The device is QOR_DEVICE_ROOT unless --device names one.
#include "control_client.h"

#include <win/device.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: screenctl [--device <root>] screenshot <file.png> [<hwnd>]\n"
               "       screenctl [--device <root>] <command> [<argument>...]\n"
               "commands: screen, window <hwnd>, tap <x> <y>, drag <x1> <y1> <x2> <y2> [steps],\n"
               "          pen down|move|up <x> <y>, wheel <x> <y> <notches>,\n"
               "          key <name>..., keydown <name>, keyup <name>,\n"
               "          text <text> (typed as characters, any UTF-8),\n"
               "          idle <quiet ms> [<most ms>], size\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--device") == 0) {
    qor::device::SetRoot(argv[2]);
    first = 3;
  }
  if (first >= argc) return Usage();
  std::string command;
  std::string pngFile;
  if (std::strcmp(argv[first], "screenshot") == 0) {
    if (argc - first < 2 || argc - first > 3) return Usage();
    pngFile = argv[first + 1];
    command = argc - first == 3 ? std::string("window ") + argv[first + 2] : "screen";
  } else {
    for (int i = first; i < argc; ++i) command += (i > first ? " " : "") + std::string(argv[i]);
  }

  qor::screen::ControlClient client;
  std::string text;
  if (!client.Connect(qor::screen::ControlSocketPath(), 0, &text)) {
    std::fprintf(stderr, "screenctl: %s\n", text.c_str());
    return 1;
  }
  std::vector<uint8_t> png;
  if (!client.Call(command, &text, &png)) {
    std::fprintf(stderr, "screenctl: %s\n", text.c_str());
    return 1;
  }
  if (!png.empty()) {
    if (pngFile.empty()) {
      std::fprintf(stderr, "screenctl: a picture came back; use screenshot <file.png> to keep it\n");
      return 1;
    }
    std::ofstream out(pngFile, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) {
      std::fprintf(stderr, "screenctl: can't write %s\n", pngFile.c_str());
      return 1;
    }
    std::printf("%s\n", pngFile.c_str());
  } else if (!text.empty()) {
    std::printf("%s\n", text.c_str());
  }
  return 0;
}
