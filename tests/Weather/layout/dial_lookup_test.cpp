// The dial-lookup hook of the host window: the device's optional "DialLookupPlugin.dll" is loaded
// when the window is made; the window registers with it (its window, WM_KEYUP, key 93,
// WM_KEYDOWN) when it is activated, or at a paint in front when it was not yet, takes the
// registration back when it goes, and turns a pressed key 93 into the action key -1. Without the
// library, or with only one of its two entry points, none of this happens and key 93 stays 93.
#include "dialog_fixture.h"
#include "lock_screen_window.h"

#include "test_paths.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace XmlLayouts;
namespace fs = std::filesystem;

// What the stand-in library was told, in order, and how it answers registrations.
struct Call {
  std::string what;
  HWND window;
  UINT upMessage, key, downMessage;
};
std::vector<Call> g_calls;
BOOL g_answer = TRUE;  // to registrations

}  // namespace

extern "C" BOOL QorDialLookupCall(const char* what, HWND window, UINT upMessage, UINT key, UINT downMessage) {
  g_calls.push_back(Call{what, window, upMessage, key, downMessage});
  return std::string(what) == "register" ? g_answer : TRUE;
}

namespace {

std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  for (const Call& call : g_calls) names.push_back(call.what);
  return names;
}

int Count(const std::string& what) {
  int count = 0;
  for (const Call& call : g_calls) count += call.what == what ? 1 : 0;
  return count;
}

// The main screen's object: the key codes it hears as event 17.
class CKeyObject : public CDialogWithControls {
 public:
  STDMETHOD(OnEvent)(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) override {
    if (code == DIALOG_EVENT_KEY_DOWN) keys.push_back(static_cast<int>(parameter));
    return CDialogWithControls::OnEvent(info, code, parameter, record);
  }
  std::vector<int> keys;
};

class DialLookupTest : public layout_test::DialogTest {
 protected:
  DialLookupTest() {
    g_calls.clear();
    g_answer = TRUE;
    WriteLayouts({{"Weather", layout_test::SingleLayout("<Plugin Name='X' Class='Qor.LSP.Generic' BoundRect='0,0,10,10'/>")}});
    fs::create_directories(device_.Root() / "Windows");
  }
  // The device's library: a build of the stand-in, or none.
  void Install(const char* build) {
    const fs::path target = device_.Root() / "Windows" / "DialLookupPlugin.dll";
    fs::remove(target);
    if (build) fs::copy_file(qor::test::BuildOutput(build), target);
  }
  // A host window over a fresh manager, shown and activated.
  void Make() {
    object_ = new CKeyObject;
    manager_ = MakeManager(240, 320);
    window_ = std::make_unique<CWindowGuard<CLockScreenWindow>>();
    window_->SetDialogManager(manager_.Get(), object_.Get());
    ASSERT_TRUE(window_->Create());
    hwnd_ = window_->GetHwnd();
  }
  void Activate() { SendMessageW(hwnd_, WM_ACTIVATE, WA_ACTIVE, 0); }
  // Paint rounds enough for the ones that stop to set the window up first (the full-screen
  // state, the registration).
  void Paint() {
    for (int i = 0; i < 3; ++i) {
      InvalidateRect(hwnd_, nullptr, FALSE);
      UpdateWindow(hwnd_);
    }
  }
  void Close() {
    window_.reset();
    hwnd_ = nullptr;
  }
  void TearDown() override { Close(); }

  CComPtr<CKeyObject> object_;
  CRefPtr<CDialogManager> manager_;
  std::unique_ptr<CWindowGuard<CLockScreenWindow>> window_;
  HWND hwnd_ = nullptr;
};

// The key the screen hears for a pressed 93, and what the library was told, for each library the
// device may have.
TEST_F(DialLookupTest, TheLookupKeyIsTheActionKeyOnlyWithTheWholeLibrary) {
  const struct {
    const char* what;
    const char* build;
    int heard;
    std::vector<std::string> calls;  // from the window's making to its end
  } cases[] = {
      {"no library", nullptr, 93, {}},
      {"a library without its second entry point", "DialLookupHalf.dll", 93, {"attach", "detach"}},
      {"the library", "DialLookupStandIn.dll", -1, {"attach", "register", "unregister", "detach"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_calls.clear();
    Install(c.build);
    Make();
    Activate();
    object_->keys.clear();
    SendMessageW(hwnd_, WM_KEYDOWN, 93, 0);
    SendMessageW(hwnd_, WM_KEYUP, 93, 0);
    EXPECT_EQ(std::vector<int>{c.heard}, object_->keys);
    Close();
    EXPECT_EQ(c.calls, CallNames());
  }
}

TEST_F(DialLookupTest, TheWindowRegistersOnceWithItsKeyAndTakesItBackWhenItGoes) {
  Install("DialLookupStandIn.dll");
  Make();
  Activate();
  Activate();
  SendMessageW(hwnd_, WM_ACTIVATE, WA_INACTIVE, 0);
  Activate();
  ASSERT_EQ(1, Count("register")) << "registered once while it stays registered";
  const HWND window = hwnd_;
  Close();
  ASSERT_EQ((std::vector<std::string>{"attach", "register", "unregister", "detach"}), CallNames());
  for (int i : {1, 2}) {
    SCOPED_TRACE(g_calls[i].what);
    EXPECT_EQ(window, g_calls[i].window);
    EXPECT_EQ(0x0101u, g_calls[i].upMessage) << "WM_KEYUP";
    EXPECT_EQ(93u, g_calls[i].key);
    EXPECT_EQ(0x0100u, g_calls[i].downMessage) << "WM_KEYDOWN";
  }
}

// A paint in front registers a window that is not registered yet (it then paints at the next
// round); when the library refuses at a paint, it is asked again at the next activation, not at
// every paint, which would keep the window from ever drawing.
TEST_F(DialLookupTest, APaintRegistersAndARefusalWaitsForTheNextActivation) {
  Install("DialLookupStandIn.dll");
  g_answer = FALSE;
  Make();
  SetForegroundWindow(hwnd_);
  Activate();
  const int activations = Count("register");
  ASSERT_GE(activations, 1);
  Paint();
  EXPECT_TRUE(manager_->GetImage()) << "the window never drew";
  EXPECT_EQ(activations + 1, Count("register")) << "one try at a paint, not one at every paint";

  g_answer = TRUE;
  Paint();
  EXPECT_EQ(activations + 1, Count("register")) << "a refusal waits for the next activation";
  Activate();
  EXPECT_EQ(activations + 2, Count("register"));
  Paint();
  EXPECT_EQ(activations + 2, Count("register")) << "registered: no more tries";
  Close();
  EXPECT_EQ(1, Count("unregister"));

  // Refused at its activation, registered by the paint that follows.
  g_calls.clear();
  g_answer = FALSE;
  Make();
  SetForegroundWindow(hwnd_);
  Activate();
  const int refused = Count("register");
  g_answer = TRUE;
  Paint();
  EXPECT_EQ(refused + 1, Count("register"));
  EXPECT_TRUE(manager_->GetImage()) << "the paint after the registration draws";
  Close();
  EXPECT_EQ(1, Count("unregister")) << "it was registered";
}

}  // namespace
