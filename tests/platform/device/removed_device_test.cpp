// A device's folder, once removed (a test's device at its end, a device deleted by hand), stays
// gone: a program, or a thread of one, that outlives it and then retires a window, opens the
// registry or makes a named mutex neither brings the folder back nor fails any worse than with
// the folder missing. (Windows retired after the end were found to leave a "<root>/run/windows"
// folder behind for every test device, tens of thousands of them in the temporary folder.)
#include "temp_device.h"

#include <win/kernel.h>
#include <win/registry.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;

HWND MakeWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"RemovedDeviceTest";
  RegisterClassW(&wc);
  return CreateWindowExW(0, u"RemovedDeviceTest", u"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr, nullptr,
                         nullptr);
}

TEST(RemovedDevice, WhatTheProcessDoesAfterItsDeviceWentDoesNotBringTheFolderBack) {
  // Each case is given the removal of its device, to do at its moment.
  struct Case {
    const char* what;
    std::function<void(const std::function<void()>& removeDevice)> run;
  };
  const Case cases[] = {
      {"a window destroyed",
       [](const std::function<void()>& removeDevice) {
         const HWND window = MakeWindow();
         ASSERT_NE(window, nullptr);
         removeDevice();
         DestroyWindow(window);
         EXPECT_FALSE(IsWindow(window));
       }},
      {"a thread ending with a window of its own",
       [](const std::function<void()>& removeDevice) {
         std::mutex lock;
         std::condition_variable changed;
         bool made = false, end = false;
         std::thread owner([&] {
           const HWND window = MakeWindow();
           std::unique_lock<std::mutex> guard(lock);
           made = window != nullptr;
           changed.notify_all();
           changed.wait(guard, [&] { return end; });
         });
         {
           std::unique_lock<std::mutex> guard(lock);
           changed.wait(guard, [&] { return made; });
         }
         removeDevice();
         {
           std::lock_guard<std::mutex> guard(lock);
           end = true;
         }
         changed.notify_all();
         owner.join();
         EXPECT_EQ(FindWindowW(u"RemovedDeviceTest", nullptr), nullptr);
       }},
      {"the registry opened",
       [](const std::function<void()>& removeDevice) {
         removeDevice();
         HKEY key = nullptr;
         EXPECT_NE(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Late", 0, nullptr, 0, 0, nullptr, &key, nullptr),
                   ERROR_SUCCESS);
       }},
      {"a named mutex made",
       [](const std::function<void()>& removeDevice) {
         removeDevice();
         EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"Late"), nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qor::test::TempDevice device;
    const fs::path root = device.Root();
    c.run([&] { fs::remove_all(root); });
    EXPECT_FALSE(fs::exists(root)) << "brought back: " << root;
  }
}

}  // namespace
