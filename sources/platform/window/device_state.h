// The device this process currently works on. Everything the window area caches per device
// (counters mapping, socket listener, outgoing connections, registered message ids) compares
// the generation and starts afresh when the device root changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace qor::window {

unsigned CurrentGeneration();
// "<run folder>/<name>", the run folder made when missing: for those that make entries in it.
std::filesystem::path RunPath(const std::string& name);
// "%08x" of a window handle: the name of its record and of its surface.
std::string WindowFileName(uint32_t hwnd);

// The shared window table's folder and a window's record in it ("<run folder>/windows/<name>").
// Nothing is made: a reader that finds no folder finds no window, and removing a record needs
// none. Only writers make the folders (MakeWindowTableFolder).
std::filesystem::path WindowTableFolder();
std::string WindowRecordPath(uint32_t hwnd);
// The window table's folder for a writer, made (the device user's alone) when missing.
std::filesystem::path MakeWindowTableFolder();

// The note naming a top-level window's shared pixels: "<run folder>/surfaces/<name>". Nothing is
// made; the owner that names a surface makes the folder (MakeSurfaceFolder).
std::string SurfacePath(uint32_t hwnd);
void MakeSurfaceFolder();

}  // namespace qor::window
