// Stands at \Windows\Quillon.exe in the command tests: notes the command line it was started
// with in "options_started.txt" at the device root, and ends.
#include <win/device.h>
#include <win/device_paths.h>
#include <win/kernel.h>
#include <win/text.h>

#include <fstream>

int main() {
  const LPCWSTR line = GetCommandLineW();
  std::ofstream out(qor::device::Root() / "options_started.txt.part", std::ios::binary);
  out << qor::device::ToUtf8(line != nullptr ? line : u"");
  out.close();
  // Renamed whole, so a reader never sees half a line.
  std::filesystem::rename(qor::device::Root() / "options_started.txt.part", qor::device::Root() / "options_started.txt");
  return 0;
}
