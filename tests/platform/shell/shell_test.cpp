// The shell's calls: full-screen dialogs with Done, the input panel and the work area, window
// activation, file icons, special folders and the device state values.
#include "temp_device.h"

#include <win/system_info.h>
#include <win/files.h>
#include <win/imagelist.h>
#include <win/registry.h>
#include <win/shell.h>
#include <win/controls.h>
#include <win/screen_link.h>
#include <win/window_state.h>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

// Registers a window class whose Proc counts WM_SETTINGCHANGE messages that carry SPI_SETSIPINFO.
// The counter is a function-local static so that the static Proc can reach it, and SetUp resets it
// to zero for each test.
class Shell : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Shell::Proc;
    wc.lpszClassName = u"ShellTestWindow";
    RegisterClassW(&wc);
    settingChanges() = 0;
  }
  static int& settingChanges() {
    static int count = 0;
    return count;
  }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only input panel setting changes are counted, so other broadcasts cannot change the counts
    // the tests expect.
    if (message == WM_SETTINGCHANGE && wParam == SPI_SETSIPINFO) ++settingChanges();
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  // Makes a visible top-level window at 10,10 that is 100 by 100. The dialog tests expect
  // SHInitDialog and the setting-change handlers to move and resize it.
  HWND MakeWindow() {
    return CreateWindowExW(0, u"ShellTestWindow", u"Shell", WS_VISIBLE, 10, 10, 100, 100, nullptr, nullptr, nullptr,
                           nullptr);
  }
  // Removes and dispatches every queued message, so posted WM_SETTINGCHANGE messages reach Proc
  // before the count is checked.
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  static RECT WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
  }
};

// RECT has no equality operator. Comparisons using it are wrapped in extra parentheses because the
// commas in RECT{...} would otherwise split the macro's arguments.
bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(Shell, InitDialogFillsTheScreenBelowTheTaskBarWithDone) {
  HWND dialog = MakeWindow();
  SHSipPreference(dialog, SIP_UP);
  SHINITDLGINFO info{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
  ASSERT_TRUE(SHInitDialog(&info));
  // 480 x 640 at 192 dpi: a 52-pixel task bar.
  EXPECT_TRUE((WindowRect(dialog) == RECT{0, 52, 480, 640}));
  auto state = qor::window_state::Read(dialog);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->fullScreen & QOR_SHELL_DONEBUTTON, QOR_SHELL_DONEBUTTON);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_TRUE((work == RECT{0, 52, 480, 640}));  // the panel went down

  // Hiding the button clears both the Done bit and the Cancel bit in the window's state.
  ASSERT_TRUE(SHDoneButton(dialog, SHDB_HIDE));
  EXPECT_EQ(qor::window_state::Read(dialog)->fullScreen & (QOR_SHELL_DONEBUTTON | QOR_SHELL_CANCELBUTTON), 0u);
  SHINITDLGINFO noMask{0, dialog, SHIDIF_DONEBUTTON};
  EXPECT_FALSE(SHInitDialog(&noMask));
  DestroyWindow(dialog);
}

TEST_F(Shell, InputPanelShrinksTheWorkAreaAndSizedDialogsFollow) {
  HWND sized = MakeWindow();
  HWND whole = MakeWindow();
  SHINITDLGINFO above{SHIDIM_FLAGS, sized, SHIDIF_SIZEDLG};
  // SHIDIF_SIZEDLG fits a window above the panel; SHIDIF_SIZEDLGFULLSCREEN keeps a window down to
  // the bottom of the screen.
  SHINITDLGINFO full{SHIDIM_FLAGS, whole, SHIDIF_SIZEDLGFULLSCREEN};
  ASSERT_TRUE(SHInitDialog(&above));
  ASSERT_TRUE(SHInitDialog(&full));

  ASSERT_TRUE(SHSipPreference(sized, SIP_UP));
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The work area ends at 640 - 160 = 480.
  EXPECT_TRUE((work == RECT{0, 52, 480, 480}));  // a 160-pixel panel at 192 dpi
  // Broadcast notices reach Proc only once the queue is pumped.
  Pump();
  EXPECT_EQ(settingChanges(), 2);  // each top-level window is told
  SHACTIVATEINFO sai{sizeof sai, nullptr, 0, 0, 1, 0};
  // Each window is resized only when it handles the setting change itself. The sized dialog ends
  // at 480, while the full-screen one stays at 640.
  for (HWND w : {sized, whole}) EXPECT_TRUE(SHHandleWMSettingChange(w, SPI_SETSIPINFO, 0, &sai));
  EXPECT_TRUE((WindowRect(sized) == RECT{0, 52, 480, 480}));
  EXPECT_TRUE((WindowRect(whole) == RECT{0, 52, 480, 640}));
  EXPECT_EQ(sai.fSipUp, 1u);

  ASSERT_TRUE(SHSipPreference(sized, SIP_UP));  // no change: nobody is told again
  Pump();
  EXPECT_EQ(settingChanges(), 2);
  DestroyWindow(sized);
  DestroyWindow(whole);
}

TEST_F(Shell, ActivationBringsBackThePanelAsTheWindowLeftIt) {
  HWND window = MakeWindow();
  SHACTIVATEINFO sai{};
  sai.cbSize = 12;  // the device's size
  SHSipPreference(window, SIP_UP);
  // On deactivation, the handler records in sai that the panel was up.
  ASSERT_TRUE(SHHandleWMActivate(window, WA_INACTIVE, 0, &sai, 0));
  EXPECT_EQ(sai.fSipUp, 1u);
  SHSipPreference(window, SIP_DOWN);  // another program lowered it
  ASSERT_TRUE(SHHandleWMActivate(window, WA_ACTIVE, 0, &sai, 0));
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.bottom, 480);
  sai.cbSize = 5;
  // A cbSize of 5 is refused by both handlers.
  EXPECT_FALSE(SHHandleWMActivate(window, WA_ACTIVE, 0, &sai, 0));
  EXPECT_FALSE(SHHandleWMSettingChange(window, SPI_SETSIPINFO, 0, &sai));
  DestroyWindow(window);
}

// In a dialog holding a "SIPPREF" control the input panel follows the focus: up for an edit
// field that takes typing, down for anything else; a dialog without one leaves the panel alone.
TEST_F(Shell, ThePanelFollowsTheFocusInADialogWithAnInputPreference) {
  SHInitExtraControls();
  InitCommonControls();
  HWND dialog = MakeWindow();
  // Creates a visible 50 by 20 child of the given class, with the id passed in place of a menu
  // handle.
  auto child = [&](const char16_t* cls, DWORD style, int id, HWND parent) {
    return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 50, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  };
  HWND name = child(u"Edit", 0, 10, dialog);
  HWND fixed = child(u"Edit", ES_READONLY, 11, dialog);
  HWND button = child(u"Button", 0, 12, dialog);
  // The SIPPREF control is invisible and zero-sized; only its presence in the dialog matters.
  CreateWindowExW(0, u"SIPPREF", u"", WS_CHILD, 0, 0, 0, 0, dialog, nullptr, nullptr, nullptr);
  HWND plain = MakeWindow();
  HWND plainEdit = child(u"Edit", 0, 13, plain);
  SHSipPreference(dialog, SIP_DOWN);

  struct Step {
    HWND focus;
    bool up;
    const char* what;
  };
  // The steps run in order, and each depends on the panel state left by the one before. In the
  // last step the panel is already up, so the plain window's edit field shows only that nothing
  // lowered it.
  for (const Step& step : {Step{name, true, "an edit field takes the focus"},
                           Step{button, false, "a button takes it"},
                           Step{name, true, "back to the edit field"},
                           Step{fixed, false, "a read-only edit field"},
                           Step{name, true, "the edit field again"},
                           Step{plainEdit, true, "a dialog without the control leaves it as it was"}}) {
    SetFocus(step.focus);
    EXPECT_EQ(qor::screen_link::InputPanelUp(), step.up) << step.what;
  }
  SetFocus(button);
  EXPECT_FALSE(qor::screen_link::InputPanelUp());
  // Here the panel is down from the button, and it stays down: focus in a window without SIPPREF
  // does not raise it.
  SetFocus(plainEdit);
  EXPECT_FALSE(qor::screen_link::InputPanelUp()) << "no control, no change";
  RECT work{};
  SetFocus(name);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.bottom, 480) << "the panel's 160 pixels leave the work area";
  Pump();
  DestroyWindow(plain);
  DestroyWindow(dialog);
}

TEST_F(Shell, FileIconsComeFromTheSmallIconList) {
  ASSERT_TRUE(CreateDirectoryW(u"\\Folder", nullptr));
  HANDLE file = CreateFileW(u"\\Folder\\notes.TXT", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);

  SHFILEINFOW folder{}, text{}, program{};
  // With SHGFI_SYSICONINDEX, the call returns the shared image list as its result and puts the
  // icon's index in iIcon.
  auto list = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(u"\\Folder", 0, &folder, sizeof folder, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  ASSERT_NE(list, nullptr);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(list, &cx, &cy);
  EXPECT_EQ(cx, GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(u"\\Folder\\notes.TXT", 0, &text, sizeof text,
                                                        SHGFI_SYSICONINDEX | SHGFI_SMALLICON)),
            list);
  // No such file: its kind comes from the attributes the caller gives.
  EXPECT_TRUE(SHGetFileInfoW(u"\\Nowhere\\x.exe", FILE_ATTRIBUTE_NORMAL, &program, sizeof program,
                             SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON | SHGFI_ICON));
  EXPECT_NE(folder.iIcon, text.iIcon);
  EXPECT_NE(text.iIcon, program.iIcon);
  ASSERT_NE(program.hIcon, nullptr);
  qor::icons::IconPixels pixels;
  ASSERT_TRUE(qor::icons::ReadIconPixels(program.hIcon, &pixels));
  EXPECT_EQ(pixels.width, cx);
  DestroyIcon(program.hIcon);
  // Without that flag, the missing file gives 0.
  EXPECT_EQ(SHGetFileInfoW(u"\\Nowhere\\x.exe", 0, &program, sizeof program, SHGFI_ICON), 0u);
}

// A process that outlives a change of screen (a test's device settings) gets icons of the new
// small-icon size; a list already handed out keeps its own.
TEST_F(Shell, FileIconsFollowTheScreensSmallIconSize) {
  auto settings = qor::device_settings::Current();
  // The small-icon side follows the dpi, at dpi / 6: 16 at 96 dpi and 32 at 192 dpi.
  settings.dpiX = settings.dpiY = 96;
  ASSERT_TRUE(qor::device_settings::Write(settings));
  SHFILEINFOW info{};
  auto small = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(u"\\notes.txt", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                     SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  ASSERT_NE(small, nullptr);
  settings.dpiX = settings.dpiY = 192;
  ASSERT_TRUE(qor::device_settings::Write(settings));
  auto large = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(u"\\notes.txt", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                     SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  ASSERT_NE(large, nullptr);
  int smallSide = 0, largeSide = 0, cy = 0;
  ImageList_GetIconSize(small, &smallSide, &cy);
  ImageList_GetIconSize(large, &largeSide, &cy);
  EXPECT_EQ(smallSide, 16);
  EXPECT_EQ(largeSide, 32);
}

// A plain file's icon reads as a document at both small-icon sizes: a white sheet in a dark
// outline whose top-right corner is turned down (cut away along its diagonal, the flap under it
// in a colour of its own), not an empty box.
TEST_F(Shell, AFilesIconIsASheetWithItsCornerTurnedDown) {
  for (const int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    auto settings = qor::device_settings::Current();
    settings.dpiX = settings.dpiY = dpi;
    ASSERT_TRUE(qor::device_settings::Write(settings));
    SHFILEINFOW info{};
    ASSERT_TRUE(SHGetFileInfoW(u"\\Nowhere\\TestProvider.dll", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                               SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON | SHGFI_ICON));
    ASSERT_NE(info.hIcon, nullptr);
    qor::icons::IconPixels icon;
    ASSERT_TRUE(qor::icons::ReadIconPixels(info.hIcon, &icon));
    DestroyIcon(info.hIcon);
    // side is dpi / 6, which is 16 or 32, so unit is 1 or 2 pixels, and every coordinate below
    // scales with it.
    const int side = icon.width, unit = side / 16;
    ASSERT_EQ(side, dpi / 6);
    // Pixels are stored row by row at y * side + x; the mask keeps the colour and drops the top
    // byte.
    const auto at = [&](int x, int y) { return icon.colors[static_cast<size_t>(y) * side + x] & 0xFFFFFF; };
    const auto shown = [&](int x, int y) { return icon.transparent[static_cast<size_t>(y) * side + x] == 0; };
    // The sheet: 3/16 to 13/16 across, 1/16 to 15/16 down.
    const int left = 3 * unit, top = unit, right = 13 * unit - 1, bottom = 15 * unit - 1;
    // A colour counts as dark only when each of its three channels is below 0x80.
    const auto dark = [](uint32_t c) { return ((c >> 16) & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && (c & 0xFF) < 0x80; };
    EXPECT_TRUE(shown(left, side / 2) && dark(at(left, side / 2))) << "no outline on the left";
    EXPECT_TRUE(shown(side / 2, bottom) && dark(at(side / 2, bottom))) << "no outline at the foot";
    EXPECT_EQ(at(left + 2 * unit, bottom - 2 * unit), 0xFFFFFFu) << "the sheet is not white";
    EXPECT_FALSE(shown(right, top)) << "the top-right corner is not turned down";
    EXPECT_FALSE(shown(right - unit, top)) << "the turned-down corner is too small to see";
    // Under the cut, the flap: neither the sheet's white nor the outline.
    const int flapX = right - 2 * unit, flapY = top + 2 * unit;
    ASSERT_TRUE(shown(flapX, flapY)) << "nothing under the turned-down corner";
    EXPECT_NE(at(flapX, flapY), 0xFFFFFFu) << "the flap is as white as the sheet";
    EXPECT_FALSE(dark(at(flapX, flapY))) << "the flap is filled with the outline";
  }
}

TEST_F(Shell, PersonalFolderIsMyDocuments) {
  WCHAR path[260] = {};
  ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, FALSE));
  EXPECT_EQ(std::u16string(path), u"\\My Documents");
  ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, TRUE));
  EXPECT_NE(GetFileAttributesW(u"\\My Documents") & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // An unknown folder id fails.
  EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, 0x7777, FALSE));
}

// Opens an HKEY_LOCAL_MACHINE subkey and reads up to 4 bytes of the value. It returns 0xDEAD when
// the key cannot be opened; the query's own return is ignored, and the caller compares only the
// value.
DWORD ReadState(const WCHAR* key, const WCHAR* name) {
  HKEY opened = nullptr;
  DWORD value = 0xDEAD, size = sizeof value;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return 0xDEAD;
  RegQueryValueExW(opened, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(opened);
  return value;
}

TEST_F(Shell, DeviceStateValuesAreWhereProgramsReadThem) {
  // Each setter writes a value under System\State that programs read directly, as the reads below
  // check.
  ASSERT_TRUE(qor::shell::SetDeviceLocked(true));
  ASSERT_TRUE(qor::shell::SetCradled(true));
  ASSERT_TRUE(qor::shell::SetPhoneStatus(0x200));
  EXPECT_EQ(ReadState(u"\\System\\State", u"Lock"), 1u);
  EXPECT_EQ(ReadState(u"\\System\\State\\Hardware", u"Cradled"), 1u);
  EXPECT_EQ(ReadState(u"\\System\\State\\Phone", u"Status"), 0x200u);
  ASSERT_TRUE(qor::shell::SetDeviceLocked(false));
  EXPECT_EQ(ReadState(u"\\System\\State", u"Lock"), 0u);
}

}  // namespace
