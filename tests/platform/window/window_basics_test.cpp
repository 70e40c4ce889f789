// Window classes, creation and destruction, relations, text, longs and z-order in one process.
#include "temp_device.h"
#include "test_window.h"

#include <win/kernel.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <vector>

namespace {

using qor::test::TestWindow;

class WindowBasics : public qor::test::DeviceTest {};

// Forwards every message unchanged. Its address is compared against what GetClassInfoW and the
// GWLP_WNDPROC swap report.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(WindowBasics, ClassIsUniqueIgnoringCaseAndStaysWhileWindowsUseIt) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = PlainProc;
  // Eight extra bytes, which GetClassInfoW must report back unchanged.
  wc.cbWndExtra = 8;
  wc.lpszClassName = u"BasicsClass";
  ASSERT_NE(RegisterClassW(&wc), 0);
  wc.lpszClassName = u"BASICSCLASS";
  // Names match without regard to case, so this differently cased name collides with the first
  // one.
  EXPECT_EQ(RegisterClassW(&wc), 0) << "a second class of the same name";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  WNDCLASSW info{};
  ASSERT_TRUE(GetClassInfoW(nullptr, u"basicsclass", &info));
  EXPECT_EQ(info.lpfnWndProc, &PlainProc);
  EXPECT_EQ(info.cbWndExtra, 8);

  HWND hwnd = CreateWindowExW(0, u"basicsCLASS", u"t", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  WCHAR name[64];
  // Returns the 11 characters of the spelling that was registered, not counting the terminator,
  // even though the window was created as "basicsCLASS".
  EXPECT_EQ(GetClassNameW(hwnd, name, 64), 11);
  EXPECT_EQ(std::u16string(name), u"BasicsClass");
  // A class can be unregistered only once no window uses it. After the DestroyWindow below it
  // succeeds, and lookups and creation then fail.
  EXPECT_FALSE(UnregisterClassW(u"BasicsClass", nullptr)) << "class still has a window";
  DestroyWindow(hwnd);
  EXPECT_TRUE(UnregisterClassW(u"BasicsClass", nullptr));
  EXPECT_FALSE(GetClassInfoW(nullptr, u"BasicsClass", &info));
  EXPECT_EQ(CreateWindowExW(0, u"BasicsClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST_F(WindowBasics, LifecycleMessagesAndHandlesNeverReused) {
  std::vector<UINT> seen;
  auto record = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Records only the four lifecycle messages, in the order they arrive.
    if (m == WM_NCCREATE || m == WM_CREATE || m == WM_DESTROY || m == WM_NCDESTROY) seen.push_back(m);
    return std::nullopt;
  };
  HWND first;
  {
    TestWindow window(u"Lifecycle", record);
    first = window.hwnd();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(IsWindow(first));
    EXPECT_EQ(HandleToULong(first) % 2, 0u) << "handles are even";
    // DefWindowProc destroys the window here, so the TestWindow destructor finds it gone and skips
    // DestroyWindow.
    SendMessageW(first, WM_CLOSE, 0, 0);  // DefWindowProc destroys
    EXPECT_FALSE(IsWindow(first));
  }
  EXPECT_EQ(seen, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  // A dead handle answers a send with 0 and refuses a post.
  EXPECT_EQ(SendMessageW(first, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessageW(first, WM_USER, 0, 0));

  TestWindow again(u"Lifecycle");
  EXPECT_NE(again.hwnd(), first);
  // The new window gets a larger handle than the destroyed one, so the old value is not handed out
  // again.
  EXPECT_GT(HandleToULong(again.hwnd()), HandleToULong(first));
}

TEST_F(WindowBasics, CreateFailsWhenCreateAnswersMinusOne) {
  bool destroyed = false;
  TestWindow refused(u"Refuser", [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Answering -1 makes CreateWindowExW return null, yet the window still receives WM_DESTROY.
    if (m == WM_CREATE) return -1;
    if (m == WM_DESTROY) destroyed = true;
    return std::nullopt;
  });
  EXPECT_EQ(refused.hwnd(), nullptr);
  EXPECT_TRUE(destroyed);
}

TEST_F(WindowBasics, ChildrenFollowTheirParent) {
  TestWindow parent(u"Parent", {}, WS_VISIBLE);
  TestWindow child(u"Child", {}, WS_CHILD | WS_VISIBLE, parent.hwnd());
  TestWindow popup(u"Popup", {}, WS_POPUP, parent.hwnd());
  ASSERT_NE(child.hwnd(), nullptr);
  EXPECT_EQ(GetParent(child.hwnd()), parent.hwnd());
  // A WS_POPUP window created with a parent is owned rather than parented, and GetParent reports
  // that owner.
  EXPECT_EQ(GetParent(popup.hwnd()), parent.hwnd()) << "a popup's parent is its owner";
  EXPECT_EQ(GetWindow(popup.hwnd(), GW_OWNER), parent.hwnd());
  EXPECT_EQ(GetParent(parent.hwnd()), nullptr);
  EXPECT_EQ(GetWindow(parent.hwnd(), GW_CHILD), child.hwnd());

  EXPECT_TRUE(IsWindowVisible(child.hwnd()));
  // ShowWindow returns the earlier visibility. It is true when hiding a visible parent, and false
  // on the following SW_SHOW because the parent was hidden.
  EXPECT_TRUE(ShowWindow(parent.hwnd(), SW_HIDE)) << "was visible";
  EXPECT_FALSE(IsWindowVisible(child.hwnd())) << "hidden with its parent";
  EXPECT_FALSE(ShowWindow(parent.hwnd(), SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(child.hwnd()));

  // A WS_CHILD window created with no parent is refused.
  EXPECT_EQ(CreateWindowExW(0, u"Child", u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr)
      << "a child needs a parent";

  // Destroying the parent takes both its child and its owned popup with it. Their TestWindow
  // destructors then see invalid handles and do nothing.
  DestroyWindow(parent.hwnd());
  EXPECT_FALSE(IsWindow(child.hwnd()));
  EXPECT_FALSE(IsWindow(popup.hwnd()));
}

// Appends each handle to the vector passed in lParam. Returning TRUE continues the enumeration.
BOOL CALLBACK Collect(HWND hwnd, LPARAM lParam) {
  reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
  return TRUE;
}

TEST_F(WindowBasics, EnumerationFollowsZOrder) {
  // Created in the order a, b, c, so c is on top. The child of a is not a top-level window and
  // must not appear.
  TestWindow a(u"Z"), b(u"Z"), c(u"Z");
  TestWindow child(u"ZChild", {}, WS_CHILD, a.hwnd());
  std::vector<HWND> order;
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&order));
  EXPECT_EQ(order, (std::vector<HWND>{c.hwnd(), b.hwnd(), a.hwnd()})) << "newest on top, children left out";

  // The lowest bit asks for owned windows too; it is not part of the handle.
  EXPECT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(a.hwnd()) | 1)));
  // After a is brought forward, the order is a, c, b. The GetWindow checks below trace that list:
  // c lies between a and b, a is first, b is last and has no next.
  order.clear();
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&order));
  EXPECT_EQ(order, (std::vector<HWND>{a.hwnd(), c.hwnd(), b.hwnd()}));
  EXPECT_EQ(GetWindow(c.hwnd(), GW_HWNDPREV), a.hwnd());
  EXPECT_EQ(GetWindow(c.hwnd(), GW_HWNDNEXT), b.hwnd());
  EXPECT_EQ(GetWindow(c.hwnd(), GW_HWNDFIRST), a.hwnd());
  EXPECT_EQ(GetWindow(c.hwnd(), GW_HWNDLAST), b.hwnd());
  EXPECT_EQ(GetWindow(b.hwnd(), GW_HWNDNEXT), nullptr);
}

// A dialog's windows that stay above it (its soft-key bars, a bar made after another) keep
// their order among themselves when the dialog comes to the front: the newest stays on top.
TEST_F(WindowBasics, OwnedWindowsKeepTheirOrderWhenTheirOwnerComesToTheFront) {
  TestWindow owner(u"Z", {}, WS_VISIBLE);
  std::vector<std::unique_ptr<TestWindow>> owned;
  // Eight owned popups are created in order, so the newest is above the others. Each is a
  // unique_ptr because TestWindow cannot be copied or moved.
  for (int i = 0; i < 8; ++i) owned.push_back(std::make_unique<TestWindow>(u"Z", TestWindow::Handler{}, WS_POPUP | WS_VISIBLE, owner.hwnd()));
  // Made after the owned windows, so it starts above them all until the owner is brought forward.
  TestWindow other(u"Z", {}, WS_VISIBLE);
  ASSERT_TRUE(SetForegroundWindow(owner.hwnd()));
  std::vector<HWND> order;
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&order));
  std::vector<HWND> expected;
  // The expected order is the owned windows from newest to oldest, then their owner, then the
  // unrelated window now beneath it.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) expected.push_back((*it)->hwnd());
  expected.push_back(owner.hwnd());
  expected.push_back(other.hwnd());
  EXPECT_EQ(order, expected);
}

TEST_F(WindowBasics, FindWindowByClassTitleOrBoth) {
  TestWindow one(u"FindMe", {}, 0, nullptr, u"first");
  TestWindow two(u"FindMe", {}, 0, nullptr, u"second");
  TestWindow other(u"Other", {}, 0, nullptr, u"first");
  EXPECT_EQ(FindWindowW(u"findme", u"first"), one.hwnd());
  // Both windows match the class. The second one was created later and so lies higher in z-order.
  EXPECT_EQ(FindWindowW(u"FindMe", nullptr), two.hwnd()) << "the topmost match";
  EXPECT_EQ(FindWindowW(nullptr, u"second"), two.hwnd());
  EXPECT_EQ(FindWindowW(u"FindMe", u"third"), nullptr);
  EXPECT_EQ(FindWindowW(u"Missing", nullptr), nullptr);

  EXPECT_TRUE(SetWindowTextW(one.hwnd(), u"renamed"));
  EXPECT_EQ(FindWindowW(nullptr, u"renamed"), one.hwnd());
  WCHAR text[4];
  // A four-character buffer holds three characters plus the terminator. The full length of
  // "renamed" stays 7.
  EXPECT_EQ(GetWindowTextW(one.hwnd(), text, 4), 3) << "cut to the buffer";
  EXPECT_EQ(std::u16string(text), u"ren");
  EXPECT_EQ(GetWindowTextLengthW(one.hwnd()), 7);
}

// Gives 42 for WM_USER and 0 for everything else, without calling DefWindowProc.
LRESULT CALLBACK Subclassed(HWND, UINT message, WPARAM, LPARAM) { return message == WM_USER ? 42 : 0; }

TEST_F(WindowBasics, WindowLongsHoldUserDataProcedureStyleAndExtraBytes) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = PlainProc;
  wc.cbWndExtra = 16;
  wc.lpszClassName = u"Longs";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, u"Longs", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);

  // This value needs more than 32 bits, so reading it back intact shows the user data is
  // pointer-sized.
  LONG_PTR big = static_cast<LONG_PTR>(0x123456789ABCLL);
  EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, big), 0);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), big) << "pointer-sized user data";

  // Offset 8 lies within the class's 16 extra bytes. The first write returns the previous value,
  // 0.
  EXPECT_EQ(SetWindowLongPtrW(hwnd, 8, 77), 0);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, 8), 77);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, 12), 0) << "past the extra bytes";

  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), static_cast<DWORD>(WS_POPUP));
  auto old = SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclassed));
  EXPECT_EQ(old, reinterpret_cast<LONG_PTR>(PlainProc));
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 42);

  DWORD pid = 0;
  // The window's thread and process ids are the Linux thread id and process id of the caller.
  EXPECT_EQ(GetWindowThreadProcessId(hwnd, &pid), static_cast<DWORD>(gettid()));
  EXPECT_EQ(pid, static_cast<DWORD>(getpid()));
  // PlainProc is restored first, so the destruction messages reach DefWindowProc instead of
  // Subclassed.
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PlainProc));
  DestroyWindow(hwnd);
}

}  // namespace
