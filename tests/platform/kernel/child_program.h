// The kernel tests' device program (kernel_child.cpp) and small helpers around it.
#pragma once

#include <win/kernel.h>

#include "temp_device.h"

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

}  // namespace qor::test
