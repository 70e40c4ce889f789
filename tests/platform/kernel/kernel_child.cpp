// A device program the kernel tests start. Its command line is "<verb> <arguments...>":
//   exit <code>                  ends with that exit code
//   write-cmdline <file>         writes its whole command line (UTF-8) to a device file, exits 7
//   write-tick <file>            writes GetTickCount to a device file, then exits 0
//   hold-mutex <name> <file>     takes the named mutex, creates the device file, then waits
//                                until it is killed
//   hold-mutex-for <name> <file> <ms>  takes the named mutex, creates the device file, holds
//                                it for <ms>, releases it and exits 0
//   count-under-mutex <name> <file> <n>  n times, under the named mutex: reads the number in
//                                the device file and writes it back plus one
//   try-mutex <name>             opens the named mutex and tries it once: exits 0 when refused
//                                with ERROR_INVALID_DATA, 10 when another holds it, 11 when taken
//   sleep <ms>                   sleeps, then exits 0
//   write-local-time <file>      writes "<local hour> <zone bias>" to a device file, exits 0
#include <win/kernel.h>

#include <win/device_paths.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

void WriteDeviceFile(const std::string& devicePath, const std::string& text) {
  std::ofstream out(qor::device::HostPath(qor::device::FromUtf8(devicePath)), std::ios::binary);
  out << text;
}

}  // namespace

int main() {
  std::string line = qor::device::ToUtf8(GetCommandLine());
  std::istringstream words(line);
  std::vector<std::string> args;
  for (std::string w; words >> w;) args.push_back(w);
  if (args.empty()) return 100;
  const std::string& verb = args[0];
  if (verb == "exit" && args.size() == 2) return std::stoi(args[1]);
  if (verb == "write-cmdline" && args.size() >= 2) {
    WriteDeviceFile(args[1], line);
    return 7;
  }
  if (verb == "write-tick" && args.size() == 2) {
    WriteDeviceFile(args[1], std::to_string(GetTickCount()));
    return 0;
  }
  if (verb == "hold-mutex" && args.size() == 3) {
    HANDLE mutex = CreateMutex(nullptr, FALSE, qor::device::FromUtf8(args[1]).c_str());
    if (!mutex || WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) return 101;
    WriteDeviceFile(args[2], "held");
    for (;;) Sleep(1000);
  }
  if (verb == "hold-mutex-for" && args.size() == 4) {
    HANDLE mutex = CreateMutex(nullptr, FALSE, qor::device::FromUtf8(args[1]).c_str());
    if (!mutex || WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) return 101;
    WriteDeviceFile(args[2], "held");
    Sleep(static_cast<DWORD>(std::stoul(args[3])));
    if (!ReleaseMutex(mutex)) return 102;
    CloseHandle(mutex);
    return 0;
  }
  if (verb == "count-under-mutex" && args.size() == 4) {
    HANDLE mutex = CreateMutex(nullptr, FALSE, qor::device::FromUtf8(args[1]).c_str());
    if (!mutex) return 101;
    auto path = qor::device::HostPath(qor::device::FromUtf8(args[2]));
    for (int i = std::stoi(args[3]); i > 0; --i) {
      if (WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) return 102;
      long value = 0;
      {
        std::ifstream in(path);
        in >> value;
      }
      Sleep(0);  // widen the window a missing exclusion would show in
      std::ofstream(path, std::ios::trunc) << value + 1;
      ReleaseMutex(mutex);
    }
    CloseHandle(mutex);
    return 0;
  }
  if (verb == "try-mutex" && args.size() == 2) {
    HANDLE mutex = CreateMutex(nullptr, FALSE, qor::device::FromUtf8(args[1]).c_str());
    if (!mutex) return GetLastError() == ERROR_INVALID_DATA ? 0 : 12;
    return WaitForSingleObject(mutex, 0) == WAIT_TIMEOUT ? 10 : 11;
  }
  if (verb == "write-local-time" && args.size() == 2) {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
    WriteDeviceFile(args[1], std::to_string(local.wHour) + " " + std::to_string(zone.Bias));
    return 0;
  }
  if (verb == "sleep" && args.size() == 2) {
    Sleep(static_cast<DWORD>(std::stoul(args[1])));
    return 0;
  }
  return 100;
}
