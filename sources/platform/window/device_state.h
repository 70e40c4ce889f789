// The device this process currently works on. Everything the window area caches per device
// (counters mapping, socket listener, outgoing connections, registered message ids) compares
// the generation and starts afresh when the device root changed.
#pragma once

#include <filesystem>
#include <string>

namespace qor::window {

unsigned CurrentGeneration();
// "<run folder>/<name>".
std::filesystem::path RunPath(const std::string& name);
// Folder of the shared window table, created on first use.
std::filesystem::path WindowTableFolder();
// "%08x" of a window handle: the name of its record and of its surface.
std::string WindowFileName(uint32_t hwnd);
// The shared pixels of a top-level window: "<run folder>/surfaces/<WindowFileName>"; the folder
// is created on first use.
std::filesystem::path SurfacePath(uint32_t hwnd);

}  // namespace qor::window
