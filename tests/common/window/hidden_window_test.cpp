// The hidden message window: its own thread and loop, GUID class names, stop and restart, the
// copy-data path in both directions and the target a reply goes to.
#include "temp_device.h"
#include "test_paths.h"
#include "wait_until.h"
#include "window/hidden_window.h"

#include <win/device_paths.h>
#include <win/kernel.h>
#include <win/modules.h>
#include <win/text.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

class HiddenWindow : public qor::test::DeviceTest {};

// True only for "QorTransport" followed by exactly 38 characters in braced GUID form: 12 + 38 = 50
// in all. Inside the braces, indices 9, 14, 19 and 24 must be dashes and every other index hex, so
// the groups run 1-8, 10-13, 15-18, 20-23 and 25-36, with the closing brace at 37.
bool IsGuidClassName(const std::u16string& name) {
  const std::u16string prefix = u"QorTransport";
  // The length check comes first, so the later substr, front and back never see a short or empty
  // string.
  if (name.size() != prefix.size() + 38 || name.compare(0, prefix.size(), prefix) != 0) return false;
  std::u16string guid = name.substr(prefix.size());
  if (guid.front() != u'{' || guid.back() != u'}') return false;
  for (size_t i = 1; i + 1 < guid.size(); ++i) {
    char16_t c = guid[i];
    bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? c != u'-' : !std::isxdigit(static_cast<int>(c))) return false;
  }
  return true;
}

// Filled by OnCopyData on the receiving window's thread and read by the test thread. The counters
// are atomics because the race test polls count while sends are in flight; bytes is a plain string
// and is read only after the send has returned.
struct Received {
  std::atomic<int> count{0};
  std::atomic<DWORD> thread{0};
  std::atomic<HWND> sender{nullptr};
  std::atomic<ULONG_PTR> dwData{0};
  std::string bytes;
};

// Records where and how the message arrived, then returns cbData + 1000, so the sender's result
// proves this callback answered: "hello" (5 bytes) comes back as 1005 and "back" (4 bytes) as
// 1004.
LRESULT CALLBACK OnCopyData(HWND sender, const COPYDATASTRUCT* data, void* context) {
  auto* r = static_cast<Received*>(context);
  r->thread = GetCurrentThreadId();
  r->sender = sender;
  r->dwData = data->dwData;
  r->bytes.assign(static_cast<const char*>(data->lpData), data->cbData);
  ++r->count;
  return static_cast<LRESULT>(data->cbData + 1000);
}

TEST_F(HiddenWindow, CreateRunsOwnThreadWithGuidClassNamesEachTime) {
  CHiddenWindow first, second;
  ASSERT_TRUE(first.Create());
  ASSERT_TRUE(second.Create());
  std::u16string a = first.GetWindowClassName(), b = second.GetWindowClassName();
  EXPECT_TRUE(IsGuidClassName(a)) << qor::device::ToUtf8(a);
  EXPECT_TRUE(IsGuidClassName(b)) << qor::device::ToUtf8(b);
  EXPECT_NE(a, b);

  HWND hwnd = first.GetWindowHandle();
  ASSERT_TRUE(IsWindow(hwnd));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  // The window belongs to a thread other than the caller's, and FindWindowW finds it by its
  // generated class name.
  EXPECT_NE(GetWindowThreadProcessId(hwnd, nullptr), GetCurrentThreadId()) << "runs on a thread of its own";
  EXPECT_EQ(FindWindowW(a.c_str(), nullptr), hwnd);
}

TEST_F(HiddenWindow, StopClosesWindowAndRestartMakesANewOne) {
  CHiddenWindow window;
  // Stop on an object that was never created must be harmless.
  window.Stop();  // never created: returns at once
  ASSERT_TRUE(window.Create(u"HiddenNamed"));
  HWND old = window.GetWindowHandle();
  EXPECT_EQ(std::u16string(window.GetWindowClassName()), u"HiddenNamed");

  // Create on a running window stops the old thread first.
  ASSERT_TRUE(window.Create(u"HiddenNamed"));
  HWND renewed = window.GetWindowHandle();
  EXPECT_FALSE(IsWindow(old));
  EXPECT_TRUE(IsWindow(renewed));
  EXPECT_NE(renewed, old);

  auto start = Clock::now();
  window.Stop();
  // Compare the stuck-window case below, where Stop takes at least 2.9 seconds: a fast return here
  // shows the thread ended by itself after the window closed.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << "closed, not terminated";
  EXPECT_FALSE(IsWindow(renewed));
  EXPECT_EQ(window.GetWindowHandle(), nullptr);
  WNDCLASSW wc;
  // A null instance is passed to GetClassInfoW, so a class left registered by Stop would still be
  // found here.
  EXPECT_FALSE(GetClassInfoW(nullptr, u"HiddenNamed", &wc)) << "the class goes with the window";

  ASSERT_TRUE(window.Create(u"HiddenNamed")) << "restart after stop";
  EXPECT_TRUE(IsWindow(window.GetWindowHandle()));
}

TEST_F(HiddenWindow, CopyDataArrivesOnTheWindowThreadAndRepliesGoBack) {
  CHiddenWindow service, client;
  Received atService, atClient;
  service.SetCopyDataCallback(OnCopyData, &atService);
  client.SetCopyDataCallback(OnCopyData, &atClient);
  ASSERT_TRUE(service.Create());
  ASSERT_TRUE(client.Create());

  // Until SetTarget or a copy-data message gives the client a recipient, the three-argument send
  // delivers nothing and returns 0.
  EXPECT_EQ(client.SendCopyData(0, "x", 1), 0) << "no target yet";
  client.SetTarget(service.GetWindowHandle());
  EXPECT_EQ(client.SendCopyData(7, "hello", 5), 1005);
  EXPECT_EQ(atService.bytes, "hello");
  EXPECT_EQ(atService.dwData.load(), 7u);
  EXPECT_EQ(atService.sender.load(), client.GetWindowHandle());
  // The callback runs on the service window's own thread, not on the test thread that sent the
  // message.
  EXPECT_EQ(atService.thread.load(), GetWindowThreadProcessId(service.GetWindowHandle(), nullptr));

  // The service answers the last sender without being told where.
  EXPECT_EQ(service.GetLastSender(), client.GetWindowHandle());
  // The service never had SetTarget called, so its three-argument send goes to the sender recorded
  // from the last copy-data message it received.
  EXPECT_EQ(service.SendCopyData(1, "back", 4), 1004);
  EXPECT_EQ(atClient.bytes, "back");
}

// A window that names its target anew for every send, as the client proxies do.
class FixedTargetWindow : public CHiddenWindow {
 public:
  // Read through the GetTarget override at every send; the test fills it in after Create.
  HWND target = nullptr;
  HWND GetTarget() override { return target; }
};

TEST_F(HiddenWindow, RepliesGoWhereEachSendSaysEvenWhenTheLastSenderChanges) {
  CHiddenWindow service, clientA, clientB;
  Received atA, atB;
  clientA.SetCopyDataCallback(OnCopyData, &atA);
  clientB.SetCopyDataCallback(OnCopyData, &atB);
  ASSERT_TRUE(service.Create());
  ASSERT_TRUE(clientA.Create());
  ASSERT_TRUE(clientB.Create());

  // Client B writes to the service from its own thread all the while the service answers A.
  clientB.SetTarget(service.GetWindowHandle());
  std::atomic<bool> stop{false};
  // Each chatter send makes clientB the service's latest sender. The service has no copy-data
  // callback, so chatter never touches atB; only a misdirected reply from the service can raise
  // atB.count.
  std::thread chatter([&] {
    while (!stop) clientB.SendCopyData(0, "b", 1);
  });
  int misdelivered = 0;
  for (int i = 0; i < 200; ++i) {
    int before = atB.count;
    // The four-argument send names clientA explicitly, so the service's last sender must play no
    // part in where it goes.
    service.SendCopyData(clientA.GetWindowHandle(), 1, "a", 1);
    if (atB.count != before) ++misdelivered;
  }
  stop = true;
  chatter.join();
  EXPECT_EQ(atA.count.load(), 200);
  EXPECT_EQ(misdelivered, 0);
  EXPECT_EQ(atB.count.load(), 0);

  FixedTargetWindow proxy;
  ASSERT_TRUE(proxy.Create());
  proxy.target = clientA.GetWindowHandle();
  // SetTarget names B while GetTarget returns A: the reply of 1003 and atA.bytes show that
  // GetTarget is consulted at the send.
  proxy.SetTarget(clientB.GetWindowHandle());
  EXPECT_EQ(proxy.SendCopyData(2, "abc", 3), 1003);
  EXPECT_EQ(atA.bytes, "abc") << "GetTarget wins over the last sender";
}

TEST_F(HiddenWindow, SendsFailQuietlyWhenEitherWindowIsGone) {
  CHiddenWindow a, b;
  ASSERT_TRUE(a.Create());
  ASSERT_TRUE(b.Create());
  HWND target = b.GetWindowHandle();
  b.Stop();
  // The stopped window's old handle is no longer a window, so the send returns 0.
  EXPECT_EQ(a.SendCopyData(target, 0, "x", 1), 0);
  a.Stop();
  ASSERT_TRUE(b.Create());
  // b is running again, but a was stopped, so the send still returns 0.
  EXPECT_EQ(a.SendCopyData(b.GetWindowHandle(), 0, "x", 1), 0) << "the sender itself is stopped";
}

struct Seen {
  std::atomic<int> messages{0};
  std::atomic<bool> destroy{false};
};

// Counts only the test's own message and notes WM_DESTROY, showing the callback also sees messages
// the window handles for itself.
void OnMessage(HWND, UINT message, WPARAM, LPARAM, void* context) {
  auto* seen = static_cast<Seen*>(context);
  if (message == WM_USER + 9) ++seen->messages;
  if (message == WM_DESTROY) seen->destroy = true;
}

TEST_F(HiddenWindow, MessageCallbackSeesEveryMessageFirst) {
  Seen seen;
  CHiddenWindow window;
  window.SetMessageCallback(OnMessage, &seen);
  ASSERT_TRUE(window.Create());
  // One message goes through the queue and one straight to the procedure; a count of 2 means the
  // callback saw both.
  PostMessageW(window.GetWindowHandle(), WM_USER + 9, 0, 0);
  SendMessageW(window.GetWindowHandle(), WM_USER + 9, 0, 0);
  window.Stop();
  EXPECT_EQ(seen.messages.load(), 2);
  EXPECT_TRUE(seen.destroy.load());
}

struct Stuck {
  std::atomic<bool> inClose{false};
  std::atomic<bool> release{false};
};

// Keeps the window's thread inside WM_CLOSE until release is set, so the close that Stop starts
// cannot finish.
void BlockOnClose(HWND, UINT message, WPARAM, LPARAM, void* context) {
  auto* stuck = static_cast<Stuck*>(context);
  if (message != WM_CLOSE) return;
  stuck->inClose = true;
  qor::test::WaitUntil([&] { return stuck->release.load(); });
}

TEST_F(HiddenWindow, StopGivesUpOnAStuckWindowWithoutLeavingItTheObject) {
  Stuck stuck;
  HWND hwnd;
  {
    auto window = std::make_unique<CHiddenWindow>();
    window->SetMessageCallback(BlockOnClose, &stuck);
    ASSERT_TRUE(window->Create());
    hwnd = window->GetWindowHandle();
    auto start = Clock::now();
    window->Stop();
    auto took = Clock::now() - start;
    // The bounds show that Stop waits about three seconds for the stuck thread and then returns
    // anyway, with the handle cleared.
    EXPECT_GE(took, std::chrono::milliseconds(2900));
    EXPECT_LT(took, std::chrono::seconds(6));
    EXPECT_TRUE(stuck.inClose.load());
    EXPECT_EQ(window->GetWindowHandle(), nullptr);
  }
  // The object is gone; the thread finishes its message without touching it.
  stuck.release = true;
  EXPECT_TRUE(qor::test::WaitUntil([&] { return !IsWindow(hwnd); }));
}

// A library freed while its hidden window is stuck in a message: the stop gives up on the
// window's thread, and the library stays loaded under the thread, which finishes its message and
// ends instead of running on into unmapped memory.
TEST_F(HiddenWindow, ALibraryFreedUnderItsStuckWindowStaysForTheWindowsThread) {
  // The DLL is copied under the device's \Windows folder so LoadLibraryW can load it by its device
  // path.
  const auto windows = device_.Root() / "Windows";
  std::filesystem::create_directories(windows);
  std::filesystem::copy_file(qor::test::BuildOutput("StuckWindow.dll"), windows / "StuckWindow.dll");
  HMODULE library = LoadLibraryW(u"\\Windows\\StuckWindow.dll");
  ASSERT_NE(library, nullptr);
  auto start = reinterpret_cast<HWND (*)(HANDLE)>(GetProcAddress(library, "StartStuckWindow"));
  ASSERT_NE(start, nullptr);
  // Manual reset and initially unset: HoldClose's wait lasts until SetEvent, which comes only
  // after FreeLibrary has returned.
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HWND hwnd = start(release);
  ASSERT_NE(hwnd, nullptr);
  // FreeLibrary must return while the window's thread is still held inside WM_CLOSE.
  EXPECT_TRUE(FreeLibrary(library));  // its detach stops the window, which is held in WM_CLOSE
  SetEvent(release);
  EXPECT_TRUE(qor::test::WaitUntil([&] { return !IsWindow(hwnd); })) << "the window's thread did not end";
  CloseHandle(release);
}

// A global because a plain window procedure gets no context pointer; SometimesRefusing reads it on
// every WM_NCCREATE.
std::atomic<bool> g_refuseCreation{false};

LRESULT CALLBACK SometimesRefusing(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Returning FALSE from WM_NCCREATE makes CreateWindowExW fail for that window.
  if (message == WM_NCCREATE && g_refuseCreation) return FALSE;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(HiddenWindow, CreateFailsWhenItsWindowCannotBeMade) {
  // A class of that name that is in use stays registered, and its procedure refuses new windows.
  WNDCLASSW wc{};
  wc.lpfnWndProc = SometimesRefusing;
  wc.lpszClassName = u"TakenClass";
  ASSERT_TRUE(RegisterClassW(&wc));
  HWND holder = CreateWindowExW(0, u"TakenClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(holder, nullptr);
  // Raised only after holder exists, so holder is made and every later window of the class is
  // refused.
  g_refuseCreation = true;

  CHiddenWindow window;
  auto start = Clock::now();
  EXPECT_FALSE(window.Create(u"TakenClass"));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << "the ended thread tells at once";
  EXPECT_EQ(window.GetWindowHandle(), nullptr);
  g_refuseCreation = false;
  // With the flag down and holder destroyed, nothing refuses the window any more, and the same
  // object creates successfully.
  DestroyWindow(holder);
  EXPECT_TRUE(window.Create(u"TakenClass")) << "usable again once the name is free";
}

}  // namespace
