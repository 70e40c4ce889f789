// Holds a device file open for the cross-process sharing test:
//   files_share_holder <device path> <access> <share> <ready file>
// access and share are numbers (0x.. allowed). Once the file is open the ready file (a host
// path) is created; the program then waits to be killed.
#include <win/files.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <win/device_paths.h>

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  std::u16string path = qor::device::FromUtf8(argv[1]);
  DWORD access = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 0));
  DWORD share = static_cast<DWORD>(std::strtoul(argv[3], nullptr, 0));
  HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  if (FILE* ready = std::fopen(argv[4], "w")) std::fclose(ready);
  for (;;) ::pause();
}
