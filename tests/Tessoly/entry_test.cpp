// The item's entry point as a Today screen built for the device calls it: the record is laid out
// as the device lays it out (a 32-character name, the enabled flag at byte 76).
#include "cities/favorites_list.h"
#include "service_library.h"
#include "temp_device.h"
#include "today_globals.h"
#include "today_window.h"

#include <win/system_info.h>
#include <win/today.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class ItemEntry : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    UseTodayClientIdentity();
    tessoly_test::LoadServiceLibrary(device_);
    GetFavoritesList().Load();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"EntryTestParent";
    RegisterClassW(&wc);
    parent_ = CreateWindowExW(0, u"EntryTestParent", u"", WS_POPUP, 0, 0, 240, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    if (item_) DestroyWindow(item_);
    if (parent_) DestroyWindow(parent_);
    GetWeatherGlobals().Unload();
  }
  static void PutDword(BYTE* record, size_t offset, DWORD value) { std::memcpy(record + offset, &value, sizeof(value)); }

  HWND parent_ = nullptr, item_ = nullptr;
};

TEST_F(ItemEntry, ReadsTheEnabledFlagWhereTheDevicesRecordHasIt) {
  alignas(8) BYTE record[sizeof(TODAYLISTITEM)] = {};
  const char16_t name[] = u"\"QOR Weather\"";
  std::memcpy(record, name, sizeof(name));  // szName: 32 characters from byte 0
  PutDword(record, 64, 4);                   // tlit: tlitCustom
  PutDword(record, 76, 1);                   // fEnabled
  item_ = InitializeCustomItem(record, parent_);
  ASSERT_NE(item_, nullptr) << "an enabled item makes its window";
  EXPECT_EQ(GetParent(item_), parent_);
  DestroyWindow(item_);
  item_ = nullptr;

  // Disabled at byte 76: no window, whatever lies further on (a record with a 260-character name
  // would have its enabled flag at byte 532).
  PutDword(record, 76, 0);
  PutDword(record, 532, 1);
  EXPECT_EQ(InitializeCustomItem(record, parent_), nullptr);
}

}  // namespace
