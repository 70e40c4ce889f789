// The screen program's control socket: a local stream socket "<device root>/run/screen.sock"
// (in the device's short socket folder when that path is too long: <win/device_sockets.h>),
// open to the device's own user only. A client sends one command per line (UTF-8, at most
// kMostLineBytes) and reads one reply per command:
//   "ok[ text]\n"                      done
//   "error text\n"                     not done, and why
//   "png <bytes>\n" followed by bytes  a picture
// Commands (coordinates in screen pixels):
//   screen                    PNG of the composed screen
//   window <hwnd>             PNG of one visible top-level window (decimal or 0x hex handle)
//   tap <x> <y>               pen down and up at a point
//   drag <x1> <y1> <x2> <y2> [steps]   pen down, moves along the line, up at the end
//   pen down|move|up <x> <y>  one pen event
//   wheel <x> <y> <notches>   the mouse wheel turned over a point: more than 0 away from the
//                             user (up), a notch being WHEEL_DELTA
//   key <name>...             each key pressed and released (names: see key_names.h)
//   keydown <name> / keyup <name>
//   text <text>               types the rest of the line (UTF-8, blanks included), each
//                             character as WM_CHAR, as a keyboard's text input does
//   help                      asks the program in front for help (WM_HELP), as the Start
//                             menu's Help does
//   idle <quiet ms> [<most ms>]   waits until the screen has not changed for <quiet ms>, every
//                             shown window has drawn, and the pen and keys delivered have been
//                             handled by their programs ("error busy..." when that did not
//                             happen within <most ms>, 10 s by default)
//   size                      "ok <width> <height>"
#pragma once

#include <sys/un.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace qor::screen {

inline constexpr size_t kMostLineBytes = 4096;

// The control socket of the current device.
std::filesystem::path ControlSocketPath();
// The socket address of a socket file; false (with the reason) when the path is too long.
bool SocketAddressOf(const std::filesystem::path& socket, sockaddr_un* address, std::string* error);

}  // namespace qor::screen
