// Behaviour attached to windows made elsewhere: messages pass through the object to the
// window's own procedure, the object goes with its window or gives the window its procedure
// back, and the item's window classes are unique to each load.
#include "temp_device.h"
#include "window/unique_window_class.h"
#include "window_subclass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<UINT>* g_ownMessages = nullptr;

// The window's own procedure answers WM_USER + 1 with 11 and leaves everything else to
// DefWindowProcW, so WM_USER + 2 reaching it returns 0, which the second test relies on once the
// object is gone.
LRESULT CALLBACK OwnProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_ownMessages && message >= WM_USER) g_ownMessages->push_back(message);
  if (g_ownMessages && message == WM_DESTROY) g_ownMessages->push_back(message);
  if (message == WM_USER + 1) return 11;
  return DefWindowProcW(window, message, wParam, lParam);
}

// Records each user message it is sent and answers WM_USER + 2 itself with 22; any other message
// goes to the base WindowProc, which the first test shows passes it on to OwnProc.
class Watcher : public CWindowSubclass {
 public:
  Watcher(std::vector<UINT>* seen, bool* deleted) : seen_(seen), deleted_(deleted) {}
  // Both pointed-to values belong to the test and must outlive the object, since deleting it or
  // destroying its window writes through deleted_.
  ~Watcher() override { *deleted_ = true; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_USER) seen_->push_back(message);
    if (message == WM_USER + 2) return 22;  // answered here, never passed on
    return CWindowSubclass::WindowProc(message, wParam, lParam);
  }

 private:
  std::vector<UINT>* seen_;
  bool* deleted_;
};

class WindowSubclass : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    // Set before the window is made, so OwnProc can record into own_ from the window's first
    // message on.
    g_ownMessages = &own_;
    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnProc;
    wc.lpszClassName = u"SubclassedWindow";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, u"SubclassedWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    // Some tests destroy the window themselves; the IsWindow check keeps it from being destroyed
    // twice, and it must be gone before its class is unregistered.
    if (IsWindow(window_)) DestroyWindow(window_);
    UnregisterClassW(u"SubclassedWindow", nullptr);
    g_ownMessages = nullptr;
  }
  HWND window_ = nullptr;
  std::vector<UINT> own_;
};

TEST_F(WindowSubclass, MessagesPassThroughAndTheObjectGoesWithItsWindow) {
  std::vector<UINT> seen;
  bool deleted = false;
  // Never deleted here: destroying the window deletes the object, which the deleted flag confirms.
  auto* watcher = new Watcher(&seen, &deleted);
  watcher->Attach(window_);
  EXPECT_EQ(watcher->GetWindow(), window_);
  EXPECT_EQ(SendMessageW(window_, WM_USER + 1, 0, 0), 11) << "the window's own answer, through the object";
  EXPECT_EQ(SendMessageW(window_, WM_USER + 2, 0, 0), 22);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  // Only WM_USER + 1 reaches the window's own procedure; the object answers WM_USER + 2 without
  // passing it on.
  EXPECT_EQ(own_, (std::vector<UINT>{WM_USER + 1}));
  DestroyWindow(window_);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(own_.back(), static_cast<UINT>(WM_DESTROY)) << "the window's own procedure still sees WM_DESTROY";
}

TEST_F(WindowSubclass, DeletedFirstItGivesTheWindowItsProcedureBack) {
  // Read before Attach, so that after delete the restored procedure can be compared with it.
  const LONG_PTR own = GetWindowLongPtrW(window_, GWLP_WNDPROC);
  std::vector<UINT> seen;
  bool deleted = false;
  auto* watcher = new Watcher(&seen, &deleted);
  watcher->Attach(window_);
  EXPECT_NE(GetWindowLongPtrW(window_, GWLP_WNDPROC), own);
  delete watcher;
  EXPECT_EQ(GetWindowLongPtrW(window_, GWLP_WNDPROC), own);
  EXPECT_EQ(SendMessageW(window_, WM_USER + 2, 0, 0), 0) << "the object no longer answers";
  // The object saw nothing: after delete, WM_USER + 2 went straight to OwnProc.
  EXPECT_TRUE(seen.empty());
}

TEST_F(WindowSubclass, AttachingTwiceKeepsTheFirstWindow) {
  HWND other = CreateWindowExW(0, u"SubclassedWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const LONG_PTR otherOwn = GetWindowLongPtrW(other, GWLP_WNDPROC);
  std::vector<UINT> seen;
  bool deleted = false;
  auto* watcher = new Watcher(&seen, &deleted);
  watcher->Attach(window_);
  // Both later calls are ignored because a window is already attached: the other window keeps its
  // own procedure, and nullptr changes nothing.
  watcher->Attach(other);
  watcher->Attach(nullptr);
  EXPECT_EQ(watcher->GetWindow(), window_);
  EXPECT_EQ(GetWindowLongPtrW(other, GWLP_WNDPROC), otherOwn);
  delete watcher;
  // The other window was never subclassed, so destroying it is left to the test.
  DestroyWindow(other);
}

TEST_F(WindowSubclass, ASecondObjectOnTheSameWindowLeavesTheFirstInPlace) {
  std::vector<UINT> firstSeen, secondSeen;
  bool firstDeleted = false, secondDeleted = false;
  auto* first = new Watcher(&firstSeen, &firstDeleted);
  auto* second = new Watcher(&secondSeen, &secondDeleted);
  first->Attach(window_);
  // Attaching the second object on top of the first, then deleting it, must leave the first object
  // still in the window's message path.
  second->Attach(window_);
  delete second;
  EXPECT_EQ(SendMessageW(window_, WM_USER + 2, 0, 0), 22) << "the first object still answers";
  // One message only, the WM_USER + 2 just sent.
  EXPECT_EQ(firstSeen.size(), 1u);
  DestroyWindow(window_);
  EXPECT_TRUE(firstDeleted);
}

LRESULT CALLBACK Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(WindowSubclass, TwoRegistrationsOfOneBaseNameHaveTwoClassNames) {
  CUniqueWindowClass first(u"QorTooltip", Plain, nullptr), second(u"QorTooltip", Plain, nullptr);
  const std::u16string a = first.GetName(), b = second.GetName();
  EXPECT_NE(a, b);
  for (const std::u16string& name : {a, b}) {
    // 10 characters of "QorTooltip" plus 38 for a GUID with its braces and hyphens.
    EXPECT_EQ(name.size(), 10u + 38u) << "the base name and a braced GUID";
    EXPECT_EQ(name.substr(0, 11), u"QorTooltip{");
    EXPECT_EQ(name.back(), u'}');
  }
  // The generated name is a registered class, so a window can be created from it.
  HWND window = CreateWindowExW(0, first.GetName(), u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(window, nullptr);
  DestroyWindow(window);
}

}  // namespace
