// The device model from the OEM text and its refinements, and the split blit of one model.
#include "handset/device_model.h"

#include "temp_device.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class DeviceModel : public qor::test::DeviceTest {
 protected:
  void SetString(const WCHAR* key, const WCHAR* name, const std::u16string& value) {
    HKEY k = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(k);
  }
};

TEST_F(DeviceModel, RowsArePrefixesComparedWithoutCase) {
  const DEVICE_ROW short_[] = {{0x70001, u""}, {0x70002, u"XYZ"}};
  const DEVICE_ROW long_[] = {{0x70003, u"XYZ Phone 20"}};
  EXPECT_EQ(MatchDeviceModel(short_, u"Xyz Phone 2"), 0x70002u);
  EXPECT_EQ(MatchDeviceModel(long_, u"XYZ Phone 2"), DEVICE_MODEL_UNKNOWN);
  EXPECT_EQ(MatchDeviceModel(short_, u""), DEVICE_MODEL_UNKNOWN);  // empty rows never match
  EXPECT_EQ(MatchDeviceModel(short_, nullptr), DEVICE_MODEL_UNKNOWN);
}

TEST_F(DeviceModel, RefinementsFromTheRegistry) {
  auto table = DeviceTable();
  EXPECT_EQ(MatchDeviceModel(table, u"Aldane PDA 2"), DEVICE_MODEL_PLATFORM_PLAIN);
  SetString(u"Platform", u"Name", u"AD716");
  EXPECT_EQ(MatchDeviceModel(table, u"Aldane PDA 2"), DEVICE_MODEL_PLATFORM_AD716);
  SetString(u"Platform", u"Name", u"AD730");
  EXPECT_EQ(MatchDeviceModel(table, u"Aldane PDA 2"), DEVICE_MODEL_PLATFORM_AD730);

  EXPECT_EQ(MatchDeviceModel(table, u"Veltro Phone"), DEVICE_MODEL_SYNC_NAMED_A);
  SetString(u"Software\\Microsoft\\ActiveSync", u"DeviceModel", u"G900");
  EXPECT_EQ(MatchDeviceModel(table, u"Veltro Phone"), DEVICE_MODEL_SYNC_G900);
  SetString(u"Software\\Microsoft\\ActiveSync", u"DeviceModel", u"S1200");
  EXPECT_EQ(MatchDeviceModel(table, u"Pemberly Slide"), DEVICE_MODEL_SYNC_S1200);

  // Without its registry name and without the hardware page, the renamed model falls back.
  EXPECT_EQ(MatchDeviceModel(table, u"Tessera Devkit"), DEVICE_MODEL_RENAMED_FALLBACK);
  // With a name, the scan goes on with it and finds a later row.
  SetString(u"Software\\IEC\\System Version", u"Model Name", u"Tessera Mini 3");
  EXPECT_EQ(MatchDeviceModel(table, u"Tessera Devkit"), 0x160074u);
}

TEST_F(DeviceModel, DetectedFromTheOemTextOnce) {
  EXPECT_EQ(DetectDeviceModel(), DEVICE_MODEL_UNKNOWN);  // the reference device is in no row
  qor::device_settings::Settings s;
  s.oemInfo = u"QORVEX WIDE 7";
  ASSERT_TRUE(qor::device_settings::Write(s));
  EXPECT_EQ(DetectDeviceModel(), DEVICE_MODEL_WIDE_SPLIT_BLIT);
  EXPECT_EQ(GetDeviceModel(), DEVICE_MODEL_WIDE_SPLIT_BLIT);
}

// The split model copies in two parts that join at column 480; the picture must be the one a
// single copy makes, whatever the source offset.
TEST_F(DeviceModel, SplitBlitGivesTheSamePicture) {
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 700, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  auto make = [&](void** bits) { return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0); };
  void *srcBits = nullptr, *aBits = nullptr, *bBits = nullptr;
  HBITMAP src = make(&srcBits), a = make(&aBits), b = make(&bBits);
  for (int i = 0; i < 700 * 4; ++i) static_cast<DWORD*>(srcBits)[i] = static_cast<DWORD>(i % 700) * 0x010203;
  HDC sdc = CreateCompatibleDC(nullptr), adc = CreateCompatibleDC(nullptr), bdc = CreateCompatibleDC(nullptr);
  SelectObject(sdc, src);
  SelectObject(adc, a);
  SelectObject(bdc, b);
  for (int sx : {400, 37}) {
    ASSERT_TRUE(DeviceBitBltForModel(DEVICE_MODEL_WIDE_SPLIT_BLIT, adc, 400, 0, 200, 4, sdc, sx, 0, SRCCOPY));
    ASSERT_TRUE(BitBlt(bdc, 400, 0, 200, 4, sdc, sx, 0, SRCCOPY));
    EXPECT_EQ(std::memcmp(aBits, bBits, 700 * 4 * 4), 0) << "source x " << sx;
  }
  DeleteDC(sdc);
  DeleteDC(adc);
  DeleteDC(bdc);
  for (HBITMAP h : {src, a, b}) DeleteObject(h);
}

}  // namespace
