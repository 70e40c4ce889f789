#include "handset/device_model.h"

#include "handset/per_device_value.h"

#include <string>

namespace {

// Known OEM texts. Rows without a name only give ids to the refinements.
constexpr DEVICE_ROW kRows[] = {
    {DEVICE_MODEL_WIDE_SPLIT_BLIT, u"Qorvex Wide"},
    {DEVICE_MODEL_RENAMED, u"Tessera Devkit"},
    {DEVICE_MODEL_PLATFORM_NAMED, u"Aldane PDA"},
    {DEVICE_MODEL_SYNC_NAMED_A, u"Veltro Phone"},
    {DEVICE_MODEL_SYNC_NAMED_B, u"Pemberly Slide"},
    {0x10001u, u"Qorvex Compact"},
    {0x20001u, u"Ondrel Touch"},
    {0x160074u, u"Tessera Mini"},
    {DEVICE_MODEL_RENAMED_FALLBACK, u""},
    {DEVICE_MODEL_PLATFORM_PLAIN, u""},
    {DEVICE_MODEL_PLATFORM_AD716, u""},
    {DEVICE_MODEL_PLATFORM_AD730, u""},
    {DEVICE_MODEL_SYNC_G900, u""},
    {DEVICE_MODEL_SYNC_S1200, u""},
    {DEVICE_MODEL_PROBED_SPEED, u""},
};

bool StartsWithFolded(LPCWSTR text, LPCWSTR prefix) {
  for (; *prefix; ++prefix, ++text)
    if (!*text || towlower(*text) != towlower(*prefix)) return false;
  return true;
}

bool ReadString(LPCWSTR keyName, LPCWSTR valueName, std::u16string* out, DWORD maxChars = 260) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  std::u16string buffer(maxChars + 1, u'\0');
  DWORD size = static_cast<DWORD>(maxChars * sizeof(WCHAR)), type = 0;
  LONG result = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return false;
  buffer.resize(wcsnlen(buffer.c_str(), size / sizeof(WCHAR)));
  *out = buffer;
  return true;
}

// The hardware name page of the renamed model is read through the device driver kit, which
// exists only on that hardware; without it there is no name to read.
bool ReadHardwareName(std::u16string* /*name*/) {
  HMODULE kit = LoadLibraryW(u"ceddk.dll");
  if (kit) FreeLibrary(kit);  // mapping physical pages is not possible in this process either
  return false;
}

}  // namespace

std::span<const DEVICE_ROW> DeviceTable() { return kRows; }

DWORD MatchDeviceModel(std::span<const DEVICE_ROW> table, LPCWSTR oemText) {
  DWORD model = DEVICE_MODEL_UNKNOWN;
  if (!oemText) return model;
  std::u16string oem = oemText;
  for (size_t i = 0; i < table.size(); ++i) {
    const DEVICE_ROW& row = table[i];
    if (!row.name || !*row.name || !StartsWithFolded(oem.c_str(), row.name)) continue;
    model = row.id;
    switch (row.id) {
      case DEVICE_MODEL_RENAMED: {
        std::u16string better;
        if (ReadString(u"Software\\IEC\\System Version", u"Model Name", &better)) {
          oem = better;
          continue;  // the scan goes on with the better name
        }
        model = DEVICE_MODEL_RENAMED_FALLBACK;
        if (ReadHardwareName(&better)) {
          oem = better;
          continue;
        }
        return model;
      }
      case DEVICE_MODEL_PLATFORM_NAMED: {
        std::u16string name;
        ReadString(u"Platform", u"Name", &name);
        model = name == u"AD716" ? DEVICE_MODEL_PLATFORM_AD716
                : name == u"AD730" ? DEVICE_MODEL_PLATFORM_AD730
                                   : DEVICE_MODEL_PLATFORM_PLAIN;
        return model;
      }
      case DEVICE_MODEL_SYNC_NAMED_A: {
        std::u16string name;
        if (ReadString(u"Software\\Microsoft\\ActiveSync", u"DeviceModel", &name) && name == u"G900")
          model = DEVICE_MODEL_SYNC_G900;
        return model;
      }
      case DEVICE_MODEL_SYNC_NAMED_B: {
        std::u16string name;
        if (ReadString(u"Software\\Microsoft\\ActiveSync", u"DeviceModel", &name, 127) && name == u"S1200")
          model = DEVICE_MODEL_SYNC_S1200;
        return model;
      }
      default: return model;
    }
  }
  return model;
}

DWORD DetectDeviceModel() {
  WCHAR oem[260] = {};
  DWORD model = DEVICE_MODEL_UNKNOWN;
  if (SystemParametersInfoW(SPI_GETOEMINFO, 260, oem, 0)) model = MatchDeviceModel(DeviceTable(), oem);
  // The speed probe of the kernel's I/O control does not exist here, so a device that no row
  // names stays unknown.
  return model;
}

DWORD GetDeviceModel() {
  static CPerDeviceValue<DWORD> model;
  return model.Get([](DWORD* v) { return *v = DetectDeviceModel(), true; });
}

BOOL DeviceBitBltForModel(DWORD model, HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy,
                          DWORD rop) {
  constexpr int kSplit = 480;
  if (model != DEVICE_MODEL_WIDE_SPLIT_BLIT || !(x < kSplit && kSplit < x + width))
    return BitBlt(dc, x, y, width, height, source, sx, sy, rop);
  BOOL first = BitBlt(dc, x, y, kSplit - x, height, source, sx, sy, rop);
  // The second half continues where the first one stopped in the source too.
  BOOL second = BitBlt(dc, kSplit, y, x + width - kSplit, height, source, sx + (kSplit - x), sy, rop);
  return first && second;
}

BOOL DeviceBitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  return DeviceBitBltForModel(GetDeviceModel(), dc, x, y, width, height, source, sx, sy, rop);
}
