// A running device for end-to-end tests: the service library, coredll.dll and the receiver
// staged and installed by the installer step, the service host started, client programs started
// and ended, and the service's registry read. Everything ends with the session.
#pragma once

#include <sys/types.h>

#include <win/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_device.h"

class CDeviceSession {
 public:
  explicit CDeviceSession(const qor::test::TempDevice& device);
  ~CDeviceSession();
  CDeviceSession(const CDeviceSession&) = delete;
  CDeviceSession& operator=(const CDeviceSession&) = delete;

  // Stages and installs (qorinstall), then starts the host; false when the service window did
  // not appear.
  bool Start();
  // The installer step with these arguments; its exit code.
  int RunInstaller(const std::vector<std::string>& arguments);
  // Ends the host with SIGTERM; its exit code, -1 when it did not end in time.
  int StopHost();
  pid_t HostProcess() const { return m_host; }

  // A client program run as weather_test_client <name> <its output> <steps>.
  pid_t StartClient(const std::string& name, const std::vector<std::string>& steps);
  // Waits for the client's exit code (-1 after the time limit).
  int WaitClient(pid_t client, int timeoutMs = 90000);
  void KillClient(pid_t client);
  std::vector<std::string> ClientLines(const std::string& name) const;
  // True once the client's output holds the line.
  bool WaitForLine(const std::string& name, const std::string& line, int timeoutMs = 60000) const;

  // A source added to the device's list through the library, as the options program does.
  INT32 AddSource(const std::u16string& name, const std::u16string& file);

  bool KeyExists(const std::u16string& path) const;
  bool ValueExists(const std::u16string& path, const std::u16string& name) const;
  const std::filesystem::path& Root() const { return m_root; }

 private:
  std::filesystem::path m_root;
  pid_t m_host = 0;
  std::vector<pid_t> m_clients;
  void* m_library = nullptr;
};

// The request id written on the client's "request N" line, 0 when there is none.
INT32 RequestIdIn(const std::vector<std::string>& lines, size_t which = 0);
