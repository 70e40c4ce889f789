// A device on which a provider plug-in runs as the service runs it: the service library
// registered under its component name, the receiver program, the plug-in in \Windows, and a
// local server standing in for the outside service (its host set in the plug-in's setting).
#pragma once

#include "interfaces/ambrel_exports.h"
#include "providerframe/plugin_settings.h"
#include "receiver/receiver_names.h"
#include "receiver_device.h"
#include "test_paths.h"
#include "wait_until.h"

#include <win/kernel.h>
#include <win/modules.h>
#include <win/registry.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace plugin_test {

inline void SetString(LPCWSTR keyName, LPCWSTR valueName, const std::u16string& value) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
}

// Threads of this process, as the kernel counts them.
inline size_t ThreadCount() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// Names of this process's threads, for a failure message that says which one stayed.
inline std::string ThreadNames() {
  std::string names;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names += (names.empty() ? "" : ", ") + entry.path().filename().string() + ":" + name;
  }
  if (FindWindowW(RECEIVER_WINDOW_CLASS, nullptr) != nullptr) names += "; the receiver still runs";
  return names;
}

// How many of this process's threads carry `name`.
inline size_t ThreadsNamed(const std::string& name) {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string each;
    std::getline(comm, each);
    if (each == name) ++count;
  }
  return count;
}

// Waits until the platform threads left by earlier devices of this process have ended: the
// listener of an earlier device root and the waiter for a receiver ended at an earlier test's
// tear-down stop on their own, a moment later. Counted before that, they would end inside the
// next count and leave it short.
inline bool WaitForEarlierDevicesThreadsToEnd(int ms) {
  return qor::test::WaitUntil([] { return ThreadsNamed("qor-child-wait") == 0 && ThreadsNamed("qor-listener") <= 1; },
                               std::chrono::milliseconds(ms), std::chrono::milliseconds(20));
}

// Waits until the process has `count` threads: threads that the platform keeps for a child
// process (the receiver) end only when that child ends after its idle time, which on a loaded
// machine can take well beyond the idle time itself.
inline bool WaitForThreadCount(size_t count, int ms) {
  return qor::test::WaitUntil([&] { return ThreadCount() == count; }, std::chrono::milliseconds(ms),
                               std::chrono::milliseconds(50));
}

class PluginDeviceTest : public qor::test::ReceiverDeviceTest {
 protected:
  // `plugin` is the file name in the build output ("Drisken.dll"); `hostValue` its setting.
  void Install(const char* plugin, LPCWSTR hostValue) {
    ReceiverDeviceTest::SetUp();
    std::filesystem::path windows = device_.Root() / "Windows";
    std::filesystem::copy_file(qor::test::BuildOutput("Ambrel.dll"), windows / "Ambrel.dll");
    std::filesystem::copy_file(qor::test::BuildOutput(plugin), windows / plugin);
    SetString(u"Software\\Qor Software House\\Shared\\Components\\Ambrel", u"DLL", u"\\Windows\\Ambrel.dll");
    ASSERT_TRUE(server_.Start());
    std::u16string host = server_.WideUrl("");
    SetString(qor::plugin::kProviderSettingsKey, hostValue, host);

    service_ = LoadLibraryW(u"\\Windows\\Ambrel.dll");
    ASSERT_NE(service_, nullptr);
    pluginPath_ = u"\\Windows\\";
    for (const char* c = plugin; *c; ++c) pluginPath_ += static_cast<char16_t>(*c);
  }

  void TearDown() override {
    if (plugin_) FreeLibrary(plugin_);
    if (service_) FreeLibrary(service_);
    ReceiverDeviceTest::TearDown();
  }

  IWeatherProvider* LoadProvider() {
    plugin_ = LoadLibraryW(pluginPath_.c_str());
    if (!plugin_) return nullptr;
    auto create = reinterpret_cast<PFN_CREATE_WEATHER_PROVIDER>(GetProcAddress(plugin_, u"CreateWeatherProvider"));
    return create ? create() : nullptr;
  }

  void UnloadPlugin() {
    if (plugin_) FreeLibrary(plugin_);
    plugin_ = nullptr;
  }

  IWeatherData* NewData() {
    auto create = reinterpret_cast<PFN_CREATE_WEATHER_DATA>(GetProcAddress(service_, u"CreateWeatherData"));
    IWeatherData* data = create ? create() : nullptr;
    if (data) data->AddRef();
    return data;
  }

  // Answers GETs of `path` with the text given to Answer and notes each request's target.
  void ServeAnswers(const std::string& path, const std::string& contentType) {
    server_.Routes().Get(path, [this, contentType](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> guard(answerLock_);
      targets_.push_back(req.target);
      res.set_content(answer_, contentType);
    });
  }
  void Answer(const std::string& text) {
    std::lock_guard<std::mutex> guard(answerLock_);
    answer_ = text;
  }
  // The target of the i-th request served, or empty.
  std::string Target(size_t i) {
    std::lock_guard<std::mutex> guard(answerLock_);
    return i < targets_.size() ? targets_[i] : std::string();
  }

  std::mutex answerLock_;
  std::string answer_;
  std::vector<std::string> targets_;
  HMODULE service_ = nullptr;
  HMODULE plugin_ = nullptr;
  std::u16string pluginPath_;
};

}  // namespace plugin_test
