#include <win/device_sockets.h>

#include <win/run_files.h>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace qor::device {
namespace {

constexpr size_t kMostPathBytes = sizeof(sockaddr_un{}.sun_path) - 1;
constexpr size_t kMostNoteBytes = 4096;

// The spelling Root() gives a root (absolute, normal, no trailing separator): every process of
// the device names its short folder after that string.
std::string Spelled(const std::filesystem::path& root) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(root, ec);
  std::filesystem::path p = (ec ? root : absolute).lexically_normal();
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return p.string();
}

std::string Hex(uint64_t value) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) out[static_cast<size_t>(i)] = kDigits[value & 15];
  return out;
}

// The same for every process of the device, whatever library built it.
uint64_t Fnv1a64(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

std::string UserFolder(const std::string& base) { return base + "/qor-" + std::to_string(geteuid()); }

// The user's runtime folder when it is short enough, else /tmp.
std::string ShortBase() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && runtime[0] == '/' && std::strlen(runtime) < 40 ? runtime : "/tmp";
}

bool IsFolder(const std::filesystem::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::filesystem::path ShortSocketFolder(const std::filesystem::path& root) {
  return UserFolder(ShortBase()) + "/" + Hex(Fnv1a64(Spelled(root)));
}

std::filesystem::path SocketPath(const std::filesystem::path& root, const std::filesystem::path& place) {
  const std::filesystem::path inRun = std::filesystem::path(Spelled(root)) / "run" / place;
  if (inRun.native().size() <= kMostPathBytes) return inRun;
  const std::filesystem::path inShort = ShortSocketFolder(root) / place.filename();
  if (inShort.native().size() <= kMostPathBytes) return inShort;
  return {};
}

std::filesystem::path ProcessSocketPath(const std::filesystem::path& root, pid_t pid) {
  return SocketPath(root, std::filesystem::path("sockets") / std::to_string(pid));
}

bool MakeSocketFolder(const std::filesystem::path& root, const std::filesystem::path& socket) {
  const std::filesystem::path folder = socket.parent_path();
  const std::string spelled = Spelled(root);
  // The run folder too: a process's first window may start its listener before anything else
  // of the device made it. Never the device's folder itself (a removed device stays removed).
  if (folder != ShortSocketFolder(root)) return PrivateRunFolder(folder.parent_path()) && PrivateRunFolder(folder);
  // A device that was removed stays removed: a program that outlived it makes no folder for it
  // outside it.
  if (!IsFolder(spelled)) return false;
  if (!PrivateRunFolder(folder.parent_path()) || !PrivateRunFolder(folder)) return false;
  const std::filesystem::path note = folder / "root";
  struct stat st {};
  if (lstat(note.c_str(), &st) != 0) {
    const std::string line = spelled + "\n";
    ReplaceRunFile(note, line.data(), line.size());
  }
  // Whoever removes the device removes its folder first, then the short folders its notes name:
  // a folder made while the device went, after that look, is taken away here.
  if (!IsFolder(spelled)) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return false;
  }
  return true;
}

int RemoveShortSocketFolders(const std::filesystem::path& root) {
  const std::string spelled = Spelled(root);
  std::vector<std::string> bases{"/tmp"};
  if (ShortBase() != "/tmp") bases.push_back(ShortBase());
  int removed = 0;
  for (const std::string& base : bases) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(UserFolder(base), ec)) {
      std::string note;
      if (!ReadRunFile(entry.path() / "root", kMostNoteBytes, &note)) continue;
      if (!note.empty() && note.back() == '\n') note.pop_back();
      const bool inside = note == spelled || (note.size() > spelled.size() && note.compare(0, spelled.size(), spelled) == 0 &&
                                              note[spelled.size()] == '/');
      if (!inside) continue;
      // A process of the device that binds its socket while the folder is emptied keeps the
      // folder from going: emptied again, a few times.
      std::error_code removeError;
      for (int attempt = 0; attempt < 5 && std::filesystem::exists(entry.path(), removeError); ++attempt)
        std::filesystem::remove_all(entry.path(), removeError);
      ++removed;
    }
  }
  return removed;
}

}  // namespace qor::device
