// The transport window: its names, its messages, and being stopped when its thread no longer
// pumps. Also the Today item's recorded window and starting the options program.
#include "component/program_links.h"
#include "component/transport.h"
#include "component_fixture.h"
#include "config/app_path.h"
#include "registry/vo_registry.h"

#include <win/kernel.h>
#include <win/text.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using qor::test::ComponentTest;
using Clock = std::chrono::steady_clock;

TEST_F(ComponentTest, TransportWindowNames) {
  const CString made = CTransport::MakeTransportWindowName();
  EXPECT_EQ(made.Left(13), CString(u"QorTransport{"));
  // 12 characters of "QorTransport" plus a 38-character braced GUID give 50. The first 13
  // characters include the opening brace.
  EXPECT_EQ(made.GetLength(), 12 + 38);
  // Each call makes a new name.
  EXPECT_NE(CTransport::MakeTransportWindowName(), made);

  CTransport unique;
  ASSERT_TRUE(unique.Start());
  // Start without a name uses a generated name, so the class name begins with QorTransport.
  EXPECT_EQ(CString(unique.GetWindowClassName()).Left(12), CString(u"QorTransport"));

  CTransport named;
  ASSERT_TRUE(named.Start(u"ProbeTransport"));
  // A named transport registers its class under that name, so FindWindowW can find it.
  EXPECT_EQ(FindWindowW(u"ProbeTransport", nullptr), named.GetWindow());
  // Starting again replaces the running window.
  const HWND first = named.GetWindow();
  ASSERT_TRUE(named.Start(u"ProbeTransport"));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsWindow(named.GetWindow()));

  CTransport empty;
  // An empty name is refused and leaves no window.
  EXPECT_FALSE(empty.Start(u""));
  EXPECT_EQ(empty.GetWindow(), nullptr);
}

// Lives as long as the process: the thread given up by Stop may still run after the test.
struct StuckCallback {
  // Shared between the transport's thread and the test thread.
  std::mutex lock;
  std::condition_variable changed;
  // Set by the callback once it begins to block.
  bool entered = false;
  // Set by the test at the end so the blocked callback can return.
  bool released = false;
};

// Runs on the transport's thread. Blocking on WM_APP stops that thread from pumping messages.
void BlockOnApp(HWND, UINT message, WPARAM, LPARAM, void* context) {
  if (message != WM_APP) return;
  auto* stuck = static_cast<StuckCallback*>(context);
  std::unique_lock<std::mutex> guard(stuck->lock);
  stuck->entered = true;
  stuck->changed.notify_all();
  stuck->changed.wait(guard, [&] { return stuck->released; });
}

TEST_F(ComponentTest, TransportWhoseThreadDoesNotPumpIsStoppedWithinItsLimit) {
  // static because Stop gives up the thread, which may still touch this object after the test
  // returns.
  static StuckCallback stuck;
  CTransport transport;
  transport.SetMessageCallback(&BlockOnApp, &stuck);
  ASSERT_TRUE(transport.Start());
  const HWND window = transport.GetWindow();
  // Posted, not sent, so the test thread does not block in the callback itself.
  ASSERT_TRUE(PostMessageW(window, WM_APP, 0, 0));
  {
    std::unique_lock<std::mutex> guard(stuck.lock);
    // Waiting until the callback has started ensures Stop meets a thread that is truly stuck.
    ASSERT_TRUE(stuck.changed.wait_for(guard, std::chrono::seconds(10), [] { return stuck.entered; }));
  }

  const auto begin = Clock::now();
  transport.Stop();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
  // Stop waits a bounded time for the thread and then gives it up. These bounds check both sides
  // of that wait.
  EXPECT_GE(took, 2500) << "the thread was given its time";
  EXPECT_LT(took, 6000) << "and no more";
  EXPECT_EQ(transport.GetWindow(), nullptr);

  // The object is usable again at once.
  transport.SetMessageCallback(nullptr, nullptr);
  // The callback is cleared first so the new thread does not block on WM_APP.
  EXPECT_TRUE(transport.Start());
  transport.Stop();

  std::lock_guard<std::mutex> guard(stuck.lock);
  // Released last so the abandoned thread can finish. stuck is static, so it still exists at that
  // point.
  stuck.released = true;
  stuck.changed.notify_all();
}

TEST_F(ComponentTest, TransportStopsPromptlyWhenItPumps) {
  CTransport transport;
  ASSERT_TRUE(transport.Start());
  const HWND window = transport.GetWindow();
  const auto begin = Clock::now();
  transport.Stop();
  // A thread that keeps pumping ends far within Stop's waiting limit.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count(), 2000);
  EXPECT_FALSE(IsWindow(window));
  transport.Stop();  // stopping twice is harmless
}

// An ASSERT failure in this void helper returns only from the helper. The test itself keeps
// running.
void SetTodayWindow(DWORD value) {
  CVORegistry key(HKEY_LOCAL_MACHINE, QOR_SHARED_WEATHER_KEY, TRUE, TRUE);
  ASSERT_TRUE(key.SetDWORD(u"WTodayHWND", value));
}

TEST_F(ComponentTest, TodayWindowOnlyWhileItExists) {
  // A fresh device has no recorded window.
  EXPECT_EQ(GetTodayWindow(), nullptr);
  CTransport today;
  ASSERT_TRUE(today.Start());
  const HWND window = today.GetWindow();
  // HandleToULong stores the handle in the DWORD value.
  SetTodayWindow(HandleToULong(window));
  EXPECT_EQ(GetTodayWindow(), window);
  today.Stop();
  // GetTodayWindow returns the recorded handle only while a window still has it.
  EXPECT_EQ(GetTodayWindow(), nullptr) << "a stale handle";
  SetTodayWindow(0);
  EXPECT_EQ(GetTodayWindow(), nullptr);
}

TEST_F(ComponentTest, OptionsProgramStartsFromTheProgramFolder) {
  CVORegistry(HKEY_LOCAL_MACHINE, QOR_PROGRAM_KEY, TRUE, TRUE).SetString(u"AppPath", u"\\Program Files\\Qor Weather");
  // Nothing exists yet at the program folder, so the launch fails.
  EXPECT_FALSE(LaunchOptionsProgram()) << "not installed yet";
  // Any program stands in for the options program; this one ends at once without arguments.
  Install("component_notifier", "\\program files\\qor weather\\Corvale.exe");
  // The file is installed under the lower-cased path, because the process-wide GetAppPath
  // lower-cases the folder. Run without arguments, the notifier exits at once with code 2.
  EXPECT_TRUE(LaunchOptionsProgram());
}

}  // namespace
