// Window objects: the message map's handlers and what they leave to the window's default
// handling, chained maps, subclassing a window made elsewhere, the final message, and the
// guard that keeps exceptions in and deletes its object with its window.
#include <window_library.h>

#include "temp_device.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace qor::test {
namespace {

// Private message numbers: kAsk answers wParam + lParam, kThrow reaches a handler that throws, and
// kBase is answered only by the chained BaseMap.
constexpr UINT kAsk = WM_APP + 1;
constexpr UINT kThrow = WM_APP + 2;
constexpr UINT kBase = WM_APP + 3;

// A map of its own, chained at the end of Recorder's map, so it only sees messages Recorder's
// entries leave unhandled.
class BaseMap : public CMessageMap {
 public:
  BEGIN_MSG_MAP(BaseMap)
    MESSAGE_HANDLER(kBase, OnBase)
  END_MSG_MAP()
  LRESULT OnBase(UINT, WPARAM, LPARAM, BOOL&) { return 77; }
};

class Recorder : public CWindowImpl<Recorder>, public BaseMap {
 public:
  DECLARE_WND_CLASS(u"WindowLibraryRecorder")

  std::vector<std::string> heard;
  int finals = 0;
  // Copied into bHandled by OnSetText: FALSE passes WM_SETTEXT on so the window stores the text,
  // TRUE ends it there so the text is dropped.
  BOOL passOn = FALSE;

  // The command range is inclusive, 100 to 109: id 104 is heard and id 110 falls through unheard.
  BEGIN_MSG_MAP(Recorder)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(kAsk, OnAsk)
    MESSAGE_HANDLER(WM_SETTEXT, OnSetText)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_RANGE_HANDLER(100, 109, OnRange)
    NOTIFY_CODE_HANDLER(NM_CLICK, OnClick)
    MESSAGE_HANDLER(kThrow, OnThrow)
    CHAIN_MSG_MAP(BaseMap)
  END_MSG_MAP()

  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    heard.push_back("create");
    return 0;
  }
  LRESULT OnAsk(UINT, WPARAM wParam, LPARAM lParam, BOOL&) { return static_cast<LRESULT>(wParam + lParam); }
  LRESULT OnSetText(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    heard.push_back("settext");
    bHandled = passOn;  // left: the window keeps the text
    (void)lParam;
    return 0;
  }
  LRESULT OnOk(WORD code, WORD id, HWND, BOOL&) {
    // code is the high word of wParam and id the low word, so MAKEWPARAM(IDOK, 3) logs "ok 3 1".
    heard.push_back("ok " + std::to_string(code) + " " + std::to_string(id));
    return 0;
  }
  LRESULT OnRange(WORD, WORD id, HWND, BOOL&) {
    heard.push_back("range " + std::to_string(id));
    return 0;
  }
  LRESULT OnClick(int id, LPNMHDR header, BOOL&) {
    // id comes from wParam and idFrom from the header, both 42 in the test; the 5 returned is what
    // SendMessage returns.
    heard.push_back("click " + std::to_string(id) + " " + std::to_string(header->idFrom));
    return 5;
  }
  // The throw must not leave the window procedure; under a guard the message answers 0.
  LRESULT OnThrow(UINT, WPARAM, LPARAM, BOOL&) { throw std::runtime_error("handler failed"); }
  // Called once after the window is destroyed, when m_hWnd has already been cleared.
  void OnFinalMessage(HWND) override { ++finals; }
};

class WindowImplTest : public DeviceTest {};

TEST_F(WindowImplTest, TheMapAnswersWhatItHandlesAndLeavesTheRestToTheWindow) {
  Recorder window;
  RECT place{0, 0, 100, 80};
  HWND hwnd = window.Create(nullptr, &place, u"Recorder", WS_POPUP);
  ASSERT_TRUE(hwnd);
  EXPECT_EQ(window.m_hWnd, hwnd);
  EXPECT_EQ(window.heard, (std::vector<std::string>{"create"}));
  // 2 + 3 through OnAsk.
  EXPECT_EQ(window.SendMessage(kAsk, 2, 3), 5);
  EXPECT_EQ(window.SendMessage(kBase), 77) << "a chained map";

  window.SetWindowText(u"kept");
  WCHAR text[16] = {};
  window.GetWindowText(text, 16);
  EXPECT_EQ(std::u16string(text), u"kept") << "a handler that leaves the message";
  window.passOn = TRUE;
  window.SetWindowText(u"dropped");
  window.GetWindowText(text, 16);
  EXPECT_EQ(std::u16string(text), u"kept");

  window.heard.clear();
  window.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, 3), 0);
  window.SendMessage(WM_COMMAND, MAKEWPARAM(104, 0), 0);
  window.SendMessage(WM_COMMAND, MAKEWPARAM(110, 0), 0);
  NMHDR click{nullptr, 42, static_cast<UINT>(NM_CLICK)};
  EXPECT_EQ(window.SendMessage(WM_NOTIFY, 42, reinterpret_cast<LPARAM>(&click)), 5);
  EXPECT_EQ(window.heard, (std::vector<std::string>{"ok 3 1", "range 104", "click 42 42"}));

  EXPECT_TRUE(window.DestroyWindow());
  EXPECT_EQ(window.finals, 1);
  EXPECT_EQ(window.m_hWnd, nullptr);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowImplTest, ASubclassedWindowHearsTheMapFirstAndGetsItsProcedureBack) {
  // A static control made without the library, to be subclassed after the fact.
  HWND label = CreateWindowExW(0, u"STATIC", u"label", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(label);
  // Kept to check that unsubclassing and destroying the object both restore this procedure.
  const LONG_PTR ownProcedure = GetWindowLongPtrW(label, GWLP_WNDPROC);
  {
    Recorder spy;
    ASSERT_TRUE(spy.SubclassWindow(label));
    // A second subclass is refused while the object is still attached.
    EXPECT_FALSE(spy.SubclassWindow(label)) << "one window at a time";
    EXPECT_EQ(SendMessageW(label, kAsk, 1, 1), 2);
    SetWindowTextW(label, u"through");
    WCHAR text[16] = {};
    GetWindowTextW(label, text, 16);
    EXPECT_EQ(std::u16string(text), u"through") << "the control's own procedure still keeps its text";
    EXPECT_EQ(spy.UnsubclassWindow(), label);
    EXPECT_EQ(GetWindowLongPtrW(label, GWLP_WNDPROC), ownProcedure);
    // Back on its own procedure, the static control does not know kAsk and answers 0.
    EXPECT_EQ(SendMessageW(label, kAsk, 1, 1), 0);

    // Left attached on purpose, so the object's destructor has to restore the procedure when the
    // block ends.
    ASSERT_TRUE(spy.SubclassWindow(label));
  }  // the object goes first: the control forgets it
  EXPECT_EQ(GetWindowLongPtrW(label, GWLP_WNDPROC), ownProcedure);
  EXPECT_EQ(SendMessageW(label, kAsk, 1, 1), 0);
  DestroyWindow(label);
}

// Counts live Counted objects through their constructor and destructor.
int guardsAlive = 0;
class Counted : public Recorder {
 public:
  Counted() { ++guardsAlive; }
  ~Counted() override { --guardsAlive; }
};

TEST_F(WindowImplTest, AGuardKeepsExceptionsInAndGoesWithItsWindow) {
  // Made with new and never deleted by the test: destroying the window must delete it, bringing
  // guardsAlive back to 0.
  auto* guard = new CWindowGuard<Counted>;
  HWND hwnd = guard->Create(nullptr, nullptr, u"Guarded", WS_POPUP);
  ASSERT_TRUE(hwnd);
  EXPECT_EQ(guardsAlive, 1);
  // The thrown exception stays inside the guard and the message answers 0.
  EXPECT_EQ(SendMessageW(hwnd, kThrow, 0, 0), 0);
  EXPECT_EQ(SendMessageW(hwnd, kAsk, 4, 4), 8) << "the window goes on";
  DestroyWindow(hwnd);
  EXPECT_EQ(guardsAlive, 0);
}

TEST_F(WindowImplTest, WindowsWithoutAClassNameGetOneOfTheirOwn) {
  class Plain : public CWindowImpl<Plain> {
   public:
    BEGIN_MSG_MAP(Plain)
    END_MSG_MAP()
  } plain;
  // No class name: a generated class starting "WindowLibrary:" is used; with no parent the window
  // gets no WS_CHILD.
  ASSERT_TRUE(plain.Create(nullptr, nullptr, nullptr, WS_POPUP));
  WCHAR name[64] = {};
  GetClassNameW(plain, name, 64);
  EXPECT_EQ(std::u16string(name).rfind(u"WindowLibrary:", 0), 0u);
  EXPECT_EQ(plain.GetStyle() & WS_CHILD, 0u);
  plain.DestroyWindow();
  // A child gets the control traits when it names no style.
  Recorder parent;
  ASSERT_TRUE(parent.Create(nullptr, nullptr, nullptr, WS_POPUP));
  Plain child;
  // Only a parent given: the child gets WS_CHILD, WS_VISIBLE, WS_CLIPCHILDREN and WS_CLIPSIBLINGS.
  ASSERT_TRUE(child.Create(parent));
  EXPECT_EQ(child.GetStyle() & (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS),
            static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS));
  parent.DestroyWindow();
  // Destroying the parent destroys the child window too, and the child object's m_hWnd is cleared.
  EXPECT_EQ(child.m_hWnd, nullptr) << "the child went with its parent";
}

}  // namespace
}  // namespace qor::test
