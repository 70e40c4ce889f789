/*
 * Helpers for the kernel tests: they copy the built child program into a device, start it with
 * CreateProcess, and wait up to 10 s for its exit code. They also read device files through their
 * host paths and run a body in a forked process so that a crash shows up as a number. RunChild
 * uses StartChild and CloseProcessInformation, returning 0xFFFFFFFF when the child cannot be
 * started or its code cannot be read.
 */
#include "child_program.h"

#include "test_paths.h"
#include "wait_until.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qor::test {

void InstallKernelChild(const TempDevice& device) {
  std::filesystem::copy_file(BuildOutput("kernel_test_child"), device.HostPath("\\Windows\\KernelChild.exe"),
                             std::filesystem::copy_options::overwrite_existing);
}

PROCESS_INFORMATION StartChild(const std::u16string& commandLine) {
  PROCESS_INFORMATION pi{};
  // A copy is made because CreateProcess takes a writable command-line buffer.
  std::u16string line = commandLine;
  EXPECT_TRUE(CreateProcess(kChildProgram, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi))
      << "error " << GetLastError();
  return pi;
}

DWORD RunChild(const std::u16string& commandLine) {
  PROCESS_INFORMATION pi = StartChild(commandLine);
  if (!pi.hProcess) return 0xFFFFFFFF;
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 0xFFFFFFFF;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  CloseProcessInformation(pi);
  return code;
}

std::string ReadDeviceFile(const TempDevice& device, const std::string& devicePath) {
  std::ifstream in(device.HostPath(devicePath), std::ios::binary);
  // A missing file leaves the stream failed, so the result is an empty string.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WaitForDeviceFile(const TempDevice& device, const std::string& devicePath, int ms) {
  return WaitUntil([&] { return std::filesystem::exists(device.HostPath(devicePath)); }, std::chrono::milliseconds(ms));
}

void CloseProcessInformation(const PROCESS_INFORMATION& pi) {
  if (pi.hProcess) CloseHandle(pi.hProcess);
  if (pi.hThread) CloseHandle(pi.hThread);
}

int RunForked(const std::function<int()>& body, int ms) {
  const pid_t child = fork();
  if (child < 0) return -2;
  // The child leaves through _exit, so it skips atexit handlers; only the low 8 bits of the body's
  // value survive, so 256 reads as 0.
  if (child == 0) _exit(body());
  int status = 0;
  // Polls every 2 ms; waitpid with WNOHANG returns 0 while the child runs.
  if (!WaitUntil([&] { return waitpid(child, &status, WNOHANG) != 0; }, std::chrono::milliseconds(ms), 2ms)) {
    kill(child, SIGKILL);
    // The killed child is reaped so it does not stay a zombie.
    waitpid(child, &status, 0);
    return -1;
  }
  // A child killed by SIGSEGV (11) gives 128 + 11 = 139.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace qor::test
