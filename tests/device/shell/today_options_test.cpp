// The item's options from the Today screen: the screen shows the item's options dialog with the
// procedure at ordinal 241; the item ends it at once, cancelled, and hands the options to the
// options program. The dialog itself changes no setting.
#include "today_device.h"
#include "today_screen.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace qor::test {
namespace {

using Values = std::map<std::u16string, std::vector<BYTE>>;

// Every value under a key of the current user, by "subkey\name".
void ReadValues(HKEY parent, const std::u16string& path, Values* values) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  for (DWORD i = 0;; ++i) {
    WCHAR name[MAX_PATH] = {};
    DWORD length = MAX_PATH, size = 0, type = 0;
    if (RegEnumValueW(key, i, name, &length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    std::vector<BYTE> data(size);
    RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
    data.push_back(static_cast<BYTE>(type));
    (*values)[path + u"\\" + name] = data;
  }
  for (DWORD i = 0;; ++i) {
    WCHAR name[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    ReadValues(parent, path + u"\\" + name, values);
  }
  RegCloseKey(key);
}

Values ProgramValues() {
  Values values;
  ReadValues(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather", &values);
  return values;
}

class TodayOptions : public TodayDevice {};

TEST_F(TodayOptions, TheDialogEndsCancelledAndStartsTheOptionsProgramWritingNothing) {
  const HWND item = StartWithBerlin(480, 640, 192);
  ASSERT_NE(item, nullptr);
  WaitForItemPicture(item, [](const Picture& p) { return p.height == 108; });
  const HWND screen = TodayScreenWindow();
  ASSERT_NE(screen, nullptr);
  const Values before = ProgramValues();
  ASSERT_FALSE(before.empty());

  // The screen asks for the item's options (the screen's first item), as its settings do.
  EXPECT_EQ(SendMessageW(screen, TODAY_SCREEN_SHOW_OPTIONS, 0, 0), 2) << "IDCANCEL, from the item's procedure";
  EXPECT_TRUE(WaitForLaunch("Corvale.exe")) << ::testing::PrintToString(Launches());
  EXPECT_EQ(FindWindowW(u"Dialog", u"QOR Weather"), nullptr) << "the dialog is gone";
  EXPECT_TRUE(IsWindowEnabled(screen)) << "the screen takes input again";
  EXPECT_EQ(ProgramValues(), before) << "the dialog wrote no setting";

  // No item there: no dialog.
  EXPECT_EQ(SendMessageW(screen, TODAY_SCREEN_SHOW_OPTIONS, 1, 0), -1);
  // The item still answers after its dialog.
  PostMessageW(screen, WM_KEYDOWN, VK_DOWN, 0);
  const Picture selected = WaitForItemPicture(item, [](const Picture& p) { return HasColour(p, RGB(41, 85, 156)); });
  EXPECT_TRUE(HasColour(selected, RGB(41, 85, 156)));
}

}  // namespace
}  // namespace qor::test
