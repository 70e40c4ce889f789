#include "device_state.h"

#include "run_entries.h"

#include <win/device.h>

#include <mutex>

namespace qor::window {
namespace {

// "<root>/run/windows/" and "<root>/run/surfaces/" of the current device, kept while the device
// stays the same: a window's record is read at every look at another process's window, and
// joining the root's path anew each time cost more than reading the record's bytes.
struct RunEntryPrefixes {
  std::mutex lock;
  unsigned generation = 0;
  std::string windows;
  std::string surfaces;
};

// "<prefix of `folder`><WindowFileName(hwnd)>", made by nobody: the run folder and its folders
// are made by those that write in them.
std::string RunEntryPath(std::string RunEntryPrefixes::*folder, uint32_t hwnd) {
  static auto* prefixes = new RunEntryPrefixes;  // outlives static destructors of other modules
  std::string path;
  {
    std::lock_guard<std::mutex> guard(prefixes->lock);
    const unsigned generation = CurrentGeneration();
    if (prefixes->generation != generation) {
      const std::string run = (qor::device::Root() / "run").string();
      prefixes->windows = run + "/windows/";
      prefixes->surfaces = run + "/surfaces/";
      prefixes->generation = generation;
    }
    path.reserve((prefixes->*folder).size() + 8);
    path = prefixes->*folder;
  }
  path += WindowFileName(hwnd);
  return path;
}

}  // namespace

unsigned CurrentGeneration() { return qor::device::RootGeneration(); }

std::filesystem::path RunPath(const std::string& name) { return qor::device::RunFolder() / name; }

std::string WindowFileName(uint32_t hwnd) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name(8, '0');
  for (int i = 7; i >= 0; --i, hwnd >>= 4) name[static_cast<size_t>(i)] = kDigits[hwnd & 0xF];
  return name;
}

std::filesystem::path WindowTableFolder() { return qor::device::Root() / "run" / "windows"; }

std::string WindowRecordPath(uint32_t hwnd) { return RunEntryPath(&RunEntryPrefixes::windows, hwnd); }

std::filesystem::path MakeWindowTableFolder() {
  auto folder = RunPath("windows");
  PrivateRunFolder(folder);
  return folder;
}

std::string SurfacePath(uint32_t hwnd) { return RunEntryPath(&RunEntryPrefixes::surfaces, hwnd); }

void MakeSurfaceFolder() { PrivateRunFolder(RunPath("surfaces")); }

}  // namespace qor::window
