/*
 * Runs a staged device for end-to-end tests. Start creates the Windows and Setup folders under the
 * root, copies the built libraries and installer there, runs qorinstall on \Setup and then spawns
 * servicehost, waiting for its window. Client processes write to "<name>.out" under the root and
 * stay in m_clients until WaitClient reaps them or KillClient ends them. ClientLines and
 * WaitForLine reread that file on every poll. The destructor kills any remaining clients, stops
 * the host, and kills whatever other process still owns the receiver window.
 */
#include "device_session.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <windows.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "commands/CommandIds.h"
#include "interfaces/IWeatherSource.h"
#include "interfaces/IWeatherSourceManager.h"
#include "receiver/receiver_names.h"
#include "test_paths.h"
#include "wait_until.h"

// The test's environment, passed to every spawned child.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// argv[0] must be a full path, because posix_spawn does not search PATH; the argument strings
// outlive the call. Returns 0 on failure, which callers treat as "no process".
pid_t Spawn(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
  return pid;
}

using qor::test::WaitUntil;

// Polls with WNOHANG until the child is reaped. Returns -1 on timeout, leaving the child unreaped;
// a child ended by a signal gives 128 plus its number, so SIGKILL (9) gives 137.
int WaitExit(pid_t pid, int timeoutMs) {
  int status = 0;
  if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::milliseconds(timeoutMs))) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

CDeviceSession::CDeviceSession(const qor::test::TempDevice& device) : m_root(device.Root()) {}

CDeviceSession::~CDeviceSession() {
  for (pid_t client : m_clients) KillClient(client);
  if (m_host > 0) StopHost();
  if (HWND receiver = FindWindowW(RECEIVER_WINDOW_CLASS, nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(receiver, &pid);
    // The test's own process is skipped even when it owns the receiver window.
    if (pid != 0 && pid != GetCurrentProcessId()) kill(static_cast<pid_t>(pid), SIGKILL);
  }
}

bool CDeviceSession::Start() {
  fs::create_directories(m_root / "Windows");
  fs::create_directories(m_root / "Setup");
  fs::copy_file(qor::test::BuildOutput("Ambrel.dll"), m_root / "Windows/Ambrel.dll");
  fs::copy_file(qor::test::BuildOutput("coredll.dll"), m_root / "Windows/coredll.dll");
  fs::copy_file(qor::test::BuildOutput("Pellick.exe"), m_root / "Setup/Pellick.exe");
  // A failed install returns false without starting the host.
  if (RunInstaller({"\\Setup"}) != 0) return false;
  m_host = Spawn({qor::test::BuildOutput("servicehost").string()});
  if (m_host == 0) return false;
  // Success means only that the service window's class can be found within 15 seconds.
  return WaitUntil([] { return FindWindowW(kWeatherServiceClass, nullptr) != nullptr; }, std::chrono::seconds(15));
}

int CDeviceSession::RunInstaller(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{qor::test::BuildOutput("qorinstall").string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const pid_t installer = Spawn(command);
  return installer ? WaitExit(installer, 60000) : -1;
}

int CDeviceSession::StopHost() {
  if (m_host <= 0) return -1;
  kill(m_host, SIGTERM);
  int code = WaitExit(m_host, 20000);
  // On timeout the host is killed and reaped so that no zombie remains; the result is still -1.
  if (code < 0) {
    kill(m_host, SIGKILL);
    WaitExit(m_host, 5000);
  }
  // Cleared so that the destructor does not stop the host a second time.
  m_host = 0;
  return code;
}

pid_t CDeviceSession::StartClient(const std::string& name, const std::vector<std::string>& steps) {
  std::vector<std::string> command{qor::test::BuildOutput("weather_test_client").string(), name,
                                   (m_root / (name + ".out")).string()};
  command.insert(command.end(), steps.begin(), steps.end());
  const pid_t client = Spawn(command);
  if (client) m_clients.push_back(client);
  return client;
}

int CDeviceSession::WaitClient(pid_t client, int timeoutMs) {
  const int code = WaitExit(client, timeoutMs);
  // Only a reaped client leaves the list; one that times out is killed by the destructor.
  if (code >= 0) std::erase(m_clients, client);
  return code;
}

void CDeviceSession::KillClient(pid_t client) {
  kill(client, SIGKILL);
  // A blocking wait, so the killed client is reaped before this returns.
  waitpid(client, nullptr, 0);
  std::erase(m_clients, client);
}

std::vector<std::string> CDeviceSession::ClientLines(const std::string& name) const {
  std::vector<std::string> lines;
  // A missing output file yields an empty list.
  std::ifstream in(m_root / (name + ".out"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool CDeviceSession::WaitForLine(const std::string& name, const std::string& line, int timeoutMs) const {
  return WaitUntil(
      [&] {
        for (const std::string& seen : ClientLines(name))
          if (seen == line) return true;
        return false;
      },
      std::chrono::milliseconds(timeoutMs));
}

INT32 CDeviceSession::AddSource(const std::u16string& name, const std::u16string& file) {
  // The library is loaded on first use and then kept; the exports are looked up again on each
  // call.
  if (m_library == nullptr) m_library = LoadLibraryW(u"\\Windows\\Ambrel.dll");
  if (m_library == nullptr) return 0;
  auto module = static_cast<HMODULE>(m_library);
  auto sources = reinterpret_cast<IWeatherSourceManager* (*)()>(GetProcAddressW(module, u"CreateWeatherSourceManager"));
  auto create = reinterpret_cast<IWeatherSource* (*)()>(GetProcAddressW(module, u"CreateWeatherSource"));
  if (!sources || !create) return 0;
  IWeatherSource* source = create();
  source->AddRef();
  source->SetName(name.c_str());
  source->SetFile(file.c_str());
  // The result is 0 whenever the library, an export or AddSource fails.
  const INT32 id = SUCCEEDED(sources()->AddSource(source)) ? source->GetId() : 0;
  source->Release();
  return id;
}

bool CDeviceSession::KeyExists(const std::u16string& path) const {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool CDeviceSession::ValueExists(const std::u16string& path, const std::u16string& name) const {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD size = 0;
  // With no data buffer, this only asks whether the value exists.
  const LONG found = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
  RegCloseKey(key);
  return found == ERROR_SUCCESS;
}

// Lines starting with "request " are counted from 0, and the number after the 8-character prefix
// is parsed with atoi. For example, with "x", "request 5" and "request 9" and which = 1, the
// result is 9.
INT32 RequestIdIn(const std::vector<std::string>& lines, size_t which) {
  for (const std::string& line : lines) {
    if (line.rfind("request ", 0) != 0) continue;
    if (which-- == 0) return std::atoi(line.c_str() + 8);
  }
  return 0;
}
