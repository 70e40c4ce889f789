// The kernel tests' device program (kernel_child.cpp) and small helpers around it.
#pragma once

#include <win/kernel.h>

#include "temp_device.h"

#include <functional>
#include <string>

namespace qor::test {

inline constexpr char16_t kChildProgram[] = u"\\Windows\\KernelChild.exe";

// Copies the built child program into the device.
void InstallKernelChild(const TempDevice& device);

// Starts the child with a command line; fails the test (and returns zeros) when it can't.
PROCESS_INFORMATION StartChild(const std::u16string& commandLine);

// Starts the child, waits up to 10 s for it and returns its exit code (closing its handles).
DWORD RunChild(const std::u16string& commandLine);

// Contents of a device file ("" when missing).
std::string ReadDeviceFile(const TempDevice& device, const std::string& devicePath);

// Waits up to `ms` for a device file to exist.
bool WaitForDeviceFile(const TempDevice& device, const std::string& devicePath, int ms);

void CloseProcessInformation(const PROCESS_INFORMATION& pi);

// Runs `body` in a forked copy of this process and tells how it ended: its exit code (the
// body's return value), 128 + the signal that killed it, or -1 when it was still running after
// `ms` (it is then killed). A fault that would kill a process fails a test this way instead of
// ending the test program.
int RunForked(const std::function<int()>& body, int ms = 10000);

}  // namespace qor::test
