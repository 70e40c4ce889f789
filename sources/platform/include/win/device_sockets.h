// Where the local sockets of a device live: each process's ("sockets/<pid>") and the screen
// program's control socket ("screen.sock"), all under the device's run folder.
//
// A socket address holds at most 107 bytes of path. A device whose folder lies so deep that
// "<root>/run/<place>" does not fit keeps its sockets in a short folder of this user's instead,
// named after the root: "<base>/qor-<uid>/<16 hex digits>", where <base> is $XDG_RUNTIME_DIR
// when that is an absolute path shorter than 40 bytes, else /tmp. That folder holds a file
// "root" naming the device (its root as one line), so whoever stops or removes the device can
// find it and remove it too: it outlives the device otherwise, outside the device's folder.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace qor::device {

// The socket at `place` ("sockets/4711", "screen.sock") of the device at `root`:
// "<root>/run/<place>" while that fits a socket address, else "<short folder>/<file name of
// place>". Nothing is made. Empty when neither fits.
std::filesystem::path SocketPath(const std::filesystem::path& root, const std::filesystem::path& place);
// The socket on which process `pid` of the device at `root` takes messages from the device's
// other processes.
std::filesystem::path ProcessSocketPath(const std::filesystem::path& root, pid_t pid);

// Makes the folder that holds `socket` (a path SocketPath gave for the device at `root`) the
// user's alone, made when missing; for a short folder its parent too, and the note naming the
// device. False when it exists as something else (a link, a file, another user's folder).
bool MakeSocketFolder(const std::filesystem::path& root, const std::filesystem::path& socket);

// The short folder for the device at `root`, whether or not it is used.
std::filesystem::path ShortSocketFolder(const std::filesystem::path& root);
// Removes the short socket folders of the device at `root` and of every device inside its
// folder, found by the notes they hold; the number removed.
int RemoveShortSocketFolders(const std::filesystem::path& root);

}  // namespace qor::device
