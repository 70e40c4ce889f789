// A device of a fuzz target's own: a fresh folder under the temporary folder (TMPDIR), made on
// first use and removed when the program ends, so that a replay of the corpus on every test run
// (or a fuzzing session) leaves nothing behind, and two runs at once never share one.
#pragma once

#include <win/device.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qor::fuzz {

// The root of the target's device, named "<prefix>-XXXXXX"; this process's device from the first call.
inline const std::filesystem::path& FuzzDeviceRoot(const char* prefix) {
  struct Folder {
    explicit Folder(const char* prefix) {
      std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
      if (!mkdtemp(pattern.data())) std::abort();
      root = pattern;
      qor::device::SetRoot(root);
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
  };
  static const Folder folder(prefix);
  return folder.root;
}

}  // namespace qor::fuzz
