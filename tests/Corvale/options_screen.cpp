/*
 * Runs the options sheet inside the test process on a worker thread, on a device that SetUp lays
 * out with registry values, the language file and two recorder windows. The recorder windows stand
 * in for the weather program and the home-screen item, and log every user message they are posted.
 * SetUp must run before Open. Open loads the config and the localizer, hooks opened windows to
 * learn the sheet, and starts the sheet thread. Ends pumps this thread until that sheet thread
 * finishes. The tap helpers turn window rectangles into screen points and send them to the screen
 * program, each followed by an idle.
 */
#include "options_screen.h"

#include "config/client_config.h"
#include "localizer/localizer.h"
#include "sheet/options_sheet.h"
#include "test_paths.h"

#include <win/controls.h>
#include <win/open_hook.h>
#include <win/property_sheet.h>
#include <win/registry.h>
#include <win/system_info.h>

#include <chrono>
#include <filesystem>

namespace qor::test {

// Static because RecorderProc is a static window procedure with no object to reach; SetUp clears
// it for each test.
std::vector<std::string> OptionsScreen::posts_;

namespace {

constexpr const char16_t* kSettingsKey = u"Software\\Qor Software House\\QOR Weather\\Settings";
constexpr const char16_t* kTodayClass = u"CorvaleTestToday";
constexpr const char16_t* kWeatherClass = u"NIMBRA{4BCD6222-5D26-420d-98BB-D4E5EFDA7B9A}";

}  // namespace

// Logs each message at or above WM_USER as "<who> <msg> <w> <l>" and returns 0; lower messages get
// default handling. For example, message 1130 with wParam 1 and lParam 0 on the weather window
// gives "weather 1130 1 0".
LRESULT CALLBACK OptionsScreen::RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER) {
    WCHAR name[80] = {};
    GetClassNameW(window, name, 80);
    const std::string who = std::u16string(name) == kTodayClass ? "today" : "weather";
    posts_.push_back(who + " " + std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void OptionsScreen::SetUp() {
  ScreenSession::SetUp();
  posts_.clear();
  // RegisterClassW's result is ignored: in later tests of the same process the class already
  // exists, and the one registered first, with this same procedure, stays in use.
  for (const char16_t* name : {kTodayClass, kWeatherClass}) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = RecorderProc;
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
  }
  // Never shown, so 1x1 popups do; only their handles and classes matter.
  today_ = CreateWindowExW(0, kTodayClass, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  weather_ = CreateWindowExW(0, kWeatherClass, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(today_, nullptr);
  ASSERT_NE(weather_, nullptr);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Qor Software House\\Shared\\Weather", 0, nullptr, 0, 0,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The today recorder's handle is stored as a REG_DWORD under WTodayHWND, going through uintptr_t
  // to reach 32 bits.
  const DWORD handle = static_cast<DWORD>(reinterpret_cast<uintptr_t>(today_));
  RegSetValueExW(key, u"WTodayHWND", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&handle), sizeof handle);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\QOR Weather", 0, nullptr, 0, 0, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  // The trailing backslash lets a file name be appended directly, as Open does with Nimbra.txt.
  const std::u16string appPath = u"\\Program Files\\Qor Weather\\";
  RegSetValueExW(key, u"AppPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(appPath.c_str()),
                 static_cast<DWORD>((appPath.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
  // The weather program's language file, as the program loads it.
  std::filesystem::create_directories(device_.HostPath("Program Files/Qor Weather"));
  // The overwrite lets the copy succeed when the file is already there.
  std::filesystem::copy_file(BuildOutput("Nimbra.txt"), device_.HostPath("Program Files/Qor Weather/Nimbra.txt"),
                             std::filesystem::copy_options::overwrite_existing);
  // Each test starts from Units 0x110; a test that needs another value writes it after SetUp.
  PutSetting(u"Units", 0x110);
}

// If the sheet thread is still running, because a test stopped before Ends, the sheet is posted
// WM_CLOSE before the join.
void OptionsScreen::TearDown() {
  if (thread_.joinable()) {
    if (sheet_) PostMessageW(sheet_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  // Clearing the hook drops the lambda that captures this before the fixture goes away.
  ui::SetOpenedHook({});
  opened_.clear();
  ended_ = false;
  GetLocalizer().Unload();
  DestroyWindow(today_);
  DestroyWindow(weather_);
  ScreenSession::TearDown();
}

void OptionsScreen::UseScreen(int width, int height, int dpi) { ASSERT_TRUE(SetScreen(width, height, dpi)); }

// Creates the Settings key if it is missing; a failed ASSERT_EQ here returns from this function
// only, not from the test.
void OptionsScreen::PutSetting(const char16_t* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

void OptionsScreen::PutSetting(const char16_t* name, const char16_t* text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>((std::u16string(text).size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
}

// True only for an existing REG_DWORD value. The size starts at 4 bytes, so a larger value fails
// the query and gives false.
bool OptionsScreen::GetSetting(const char16_t* name, DWORD* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD size = sizeof *value, type = 0;
  const LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_DWORD;
}

// The sentinels "<no key>" and "<no value>" let a failed comparison show which part was missing. A
// value of a non-string type, or one too long for the 300-character buffer, also gives "<no
// value>".
std::u16string OptionsScreen::GetTextSetting(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return u"<no key>";
  WCHAR text[300] = {};
  DWORD size = sizeof text, type = 0;
  const LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_SZ ? std::u16string(text) : u"<no value>";
}

void OptionsScreen::Open(int page) {
  ASSERT_TRUE(StartScreen());
  // What the program's start does before it shows the sheet.
  GetClientConfig().Load();
  GetLocalizer().Load(GetClientConfig().GetAppPath() + u"Nimbra.txt");
  // The hook is set before the thread starts, so the sheet's own dialog is caught. It runs on the
  // sheet thread: sheet_ takes the first dialog while it is still null, and opened_ is filled
  // under the lock.
  ui::SetOpenedHook([this](const ui::Opened& what) {
    if (what.kind == ui::OpenedKind::Dialog && !sheet_) sheet_ = what.window;
    std::lock_guard<std::mutex> guard(openedLock_);
    opened_.push_back(what);
  });
  thread_ = std::thread([this, page] {
    ShowOptionsSheet(nullptr, page);
    // Set only after ShowOptionsSheet returns; Ends polls it.
    ended_ = true;
  });
  ASSERT_TRUE(WaitUntil([this] { return sheet_.load() != nullptr; }));
  Call("idle 300 10000");
  ASSERT_NE(Page(), nullptr);
}

// Pumps while waiting, because the recorder windows belong to this thread and the sheet's posts to
// them are handled only here. Returns false on timeout with the thread still running, which
// TearDown then closes and joins.
bool OptionsScreen::Ends() {
  if (!PumpUntil([this] { return ended_.load(); })) return false;
  thread_.join();
  // Cleared so TearDown does not post to a closed sheet.
  sheet_ = nullptr;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  return true;
}

size_t OptionsScreen::OpenedCount(ui::OpenedKind kind) {
  std::lock_guard<std::mutex> guard(openedLock_);
  size_t n = 0;
  for (const ui::Opened& o : opened_) n += o.kind == kind;
  return n;
}

// `count` is a zero-based index among windows of that kind. With the sheet as Dialog 0, count 1
// yields the next dialog, because n++ compares before it increments. Gives nullptr if the wait
// runs out.
HWND OptionsScreen::WaitForOpened(ui::OpenedKind kind, size_t count) {
  HWND window = nullptr;
  WaitUntil([&] {
    std::lock_guard<std::mutex> guard(openedLock_);
    size_t n = 0;
    for (const ui::Opened& o : opened_)
      if (o.kind == kind && n++ == count) return (window = o.window) != nullptr;
    return false;
  });
  return window;
}

// TB_GETBUTTONINFOW finds the button by command id and returns -1 when none has it, which gives
// ""; text past 63 characters is cut.
std::u16string OptionsScreen::SoftKeyText(HWND window, int command) {
  WCHAR text[64] = {};
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_TEXT;
  info.pszText = text;
  info.cchText = 64;
  const HWND bar = SHFindMenuBar(window);
  if (!bar || SendMessageW(bar, TB_GETBUTTONINFOW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&info)) < 0) return u"";
  return text;
}

bool OptionsScreen::SoftKeyEnabled(HWND window, int command) {
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_STATE;
  const HWND bar = SHFindMenuBar(window);
  if (!bar || SendMessageW(bar, TB_GETBUTTONINFOW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&info)) < 0) return false;
  return (info.fsState & TBSTATE_ENABLED) != 0;
}

HWND OptionsScreen::MenuBarOf(HWND page) {
  // FromHandlePermanent finds only windows with a permanent CWnd mapping, and the cast leaves
  // nullptr for pages that are not CGlobalOptionsPage.
  auto* object = dynamic_cast<CGlobalOptionsPage*>(CWnd::FromHandlePermanent(page));
  return object ? object->MenuBar() : nullptr;
}

HWND OptionsScreen::Page() const { return PropSheet_GetCurrentPageHwnd(sheet_); }

bool OptionsScreen::TapAt(POINT p) {
  return Call("tap " + std::to_string(p.x) + " " + std::to_string(p.y)) && Call("idle 200 10000");
}

bool OptionsScreen::TapWindow(HWND window) {
  RECT r{};
  if (!GetWindowRect(window, &r)) return false;
  // Taps the window rectangle's middle in screen coordinates: (10,40)-(110,60) gives (60,50).
  return TapAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

bool OptionsScreen::TapTab(int index) {
  HWND tabs = PropSheet_GetTabControl(sheet_);
  RECT item{};
  // The rectangle is in the tab control's client coordinates; it is mapped to the screen before
  // the tap.
  if (!SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item))) return false;
  POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ClientToScreen(tabs, &middle);
  return TapAt(middle);
}

bool OptionsScreen::TapDone() {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The point is one bar height in from the right edge and half a bar down. With a work-area top
  // of 26 on a 240-wide screen, that is (214, 13).
  const int strip = work.top;  // the task bar's height
  return TapAt(POINT{GetSystemMetrics(SM_CXSCREEN) - strip, strip / 2});
}

bool OptionsScreen::Keys(const std::string& names) { return Call("key " + names) && Call("idle 200 10000"); }

HWND OptionsScreen::WaitForWindow(const char16_t* className, HWND besides) {
  HWND window = nullptr;
  WaitUntil([&] {
    // Starts at the first top-level window of that class and walks on in z-order past windows of
    // any class, so each class is compared again, ignoring case. The first visible match other
    // than `besides` wins.
    for (HWND w = FindWindowW(className, nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
      WCHAR name[64] = {};
      GetClassNameW(w, name, 64);
      if (w != besides && _wcsicmp(name, className) == 0 && IsWindowVisible(w)) return (window = w) != nullptr;
    }
    return false;
  });
  return window;
}

bool OptionsScreen::Choose(int id, int row) {
  if (!TapWindow(PageControl(id))) return false;
  // The tapped drop-down's list opens as a separate LISTBOX window; the idle lets it finish
  // opening before its row rectangle is read.
  HWND list = WaitForWindow(u"LISTBOX");
  if (!list) return false;
  Call("idle 100 5000");
  RECT item{};
  // A row out of range gives LB_ERR and false.
  if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) == LB_ERR) return false;
  POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ClientToScreen(list, &middle);
  return TapAt(middle);
}

std::u16string OptionsScreen::Text(HWND window) {
  WCHAR text[300] = {};
  // Text is cut to 299 characters.
  GetWindowTextW(window, text, 300);
  return text;
}

uint64_t OptionsScreen::ScreenHash(const std::string& name) { return Shot(name).Hash(); }

}  // namespace qor::test
