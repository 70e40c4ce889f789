/*
 * Supports the component tests by copying build outputs into the temporary device, naming the
 * probe library as a component's DLL in the device registry, running build programs as child
 * processes, and reading the probe's detach counter. Broadcast is RunProgram applied to the
 * notifier program. InstallProbeAs calls Install first, so the registry value always names a file
 * that exists.
 */
#include "component_fixture.h"

#include "component/component_library.h"
#include "registry/vo_registry.h"
#include "test_paths.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <vector>

// posix_spawn receives this process's environment, so each child runs with the same settings as
// the test.
extern char** environ;

namespace qor::test {

void ComponentTest::Install(const std::string& buildName, const std::string& devicePath) {
  const std::filesystem::path target = device_.HostPath(devicePath);
  // copy_file fails when the target folder is missing, so the folders are created first.
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::copy_file(BuildOutput(buildName), target, std::filesystem::copy_options::overwrite_existing);
}

void ComponentTest::InstallProbeAs(LPCWSTR component) {
  Install("ProbeComponent.dll", "\\Windows\\ProbeComponent.dll");
  CVORegistry key(HKEY_LOCAL_MACHINE, CString(QOR_COMPONENTS_KEY u"\\") + component, TRUE, TRUE);
  ASSERT_TRUE(key.SetString(u"DLL", kProbeLibrary));
}

int ComponentTest::RunProgram(const std::string& buildName, std::vector<std::string> arguments) {
  std::string program = BuildOutput(buildName).string();
  // argv[0] is the program path. The pointers point into program and arguments, which both live
  // until waitpid returns.
  std::vector<char*> argv{program.data()};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // A child ended by a signal has no exit code, so it yields -1, the same as a failed spawn.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool ComponentTest::Broadcast(const std::string& component, unsigned wParam) {
  return RunProgram("component_notifier", {component, std::to_string(wParam)}) == 0;
}

DWORD ComponentTest::DetachCount() {
  CVORegistry key(HKEY_LOCAL_MACHINE, u"Software\\Qor Tests\\Probe", FALSE, FALSE);
  DWORD count = 0;
  // A missing key or value reads as 0, so a fresh device reports no detaches.
  return key.GetKey() && key.QueryDWORD(u"Detached", &count) ? count : 0;
}

}  // namespace qor::test
