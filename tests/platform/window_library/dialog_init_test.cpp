// Dialog initialisation data: a dialog's combo box filled from its resource when the dialog
// starts, and data that is cut short or asks for something else refused where it goes wrong.
#include <window_library.h>

#include "temp_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {
namespace {

constexpr int kUnits = 621;

class UnitsDialog : public CDialogImpl<UnitsDialog> {
 public:
  enum { IDD = 320 };
  BOOL initialised = FALSE;

  BEGIN_MSG_MAP(UnitsDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
  END_MSG_MAP()

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    initialised = ExecuteDlgInit(IDD);
    return TRUE;
  }
};

std::vector<std::u16string> Items(HWND combo) {
  std::vector<std::u16string> items;
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    WCHAR text[64] = {};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  return items;
}

class DialogInitTest : public DeviceTest {};

TEST_F(DialogInitTest, TheDialogsComboIsFilledFromItsResource) {
  UnitsDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr));
  EXPECT_TRUE(dialog.initialised);
  EXPECT_EQ(Items(dialog.GetDlgItem(kUnits)), (std::vector<std::u16string>{u"km/h", u"Z\u00fcrich"}));
  EXPECT_TRUE(dialog.ExecuteDlgInit(999)) << "no data: nothing to do";
  dialog.DestroyWindow();
}

TEST_F(DialogInitTest, BadDataStopsWhereItGoesWrong) {
  UnitsDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr));
  HWND combo = dialog.GetDlgItem(kUnits);
  // One good record ("m/s", 16-bit CB_ADDSTRING), then what follows it.
  const std::vector<BYTE> good = {0x6D, 0x02, 0x03, 0x04, 4, 0, 0, 0, 'm', '/', 's', 0};
  struct Case {
    const char* what;
    std::vector<BYTE> tail;
  } cases[] = {
      {"no end mark", {}},
      {"half a record", {0x6D, 0x02, 0x03}},
      {"a length past the end", {0x6D, 0x02, 0x03, 0x04, 9, 0, 0, 0, 'x', 0, 0, 0}},
      {"another message", {0x6D, 0x02, 0x0C, 0x00, 2, 0, 0, 0, 'x', 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    std::vector<BYTE> data = good;
    data.insert(data.end(), c.tail.begin(), c.tail.end());
    EXPECT_FALSE(window_library::ApplyDialogInit(dialog, data.data(), data.size()));
    EXPECT_EQ(Items(combo), (std::vector<std::u16string>{u"m/s"}));
  }
  // A text without its terminator ends with its record.
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const std::vector<BYTE> unterminated = {0x6D, 0x02, 0x43, 0x01, 2, 0, 0, 0, 'a', 'b', 0, 0};
  EXPECT_TRUE(window_library::ApplyDialogInit(dialog, unterminated.data(), unterminated.size()));
  EXPECT_EQ(Items(combo), (std::vector<std::u16string>{u"ab"}));
  EXPECT_FALSE(window_library::ApplyDialogInit(dialog, nullptr, 4));
  dialog.DestroyWindow();
}

}  // namespace
}  // namespace qor::test
