// Writes the theme a device has into the device's registry (QOR_DEVICE_ROOT): the colour
// scheme's base hue, HKEY_LOCAL_MACHINE "Software\Microsoft\Color" value "BaseHue" (REG_DWORD).
// Drawing that follows the theme reads it: gradient backgrounds, tinted tab icons, the dimming
// under a pop-up. Usage: devicetheme <base hue value>, decimal or 0x hexadecimal.
#include <win/registry.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: devicetheme <BaseHue value>\n");
    return 2;
  }
  char* end = nullptr;
  const unsigned long value = std::strtoul(argv[1], &end, 0);
  if (!end || *end || value > 0xFFFFFFFFul) {
    std::fprintf(stderr, "devicetheme: not a 32-bit number: %s\n", argv[1]);
    return 2;
  }
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Color", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    std::fprintf(stderr, "devicetheme: the device's registry can't be opened (QOR_DEVICE_ROOT)\n");
    return 1;
  }
  const DWORD hue = static_cast<DWORD>(value);
  const LONG written = RegSetValueExW(key, u"BaseHue", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hue), sizeof hue);
  RegCloseKey(key);
  if (written != ERROR_SUCCESS) {
    std::fprintf(stderr, "devicetheme: BaseHue not written\n");
    return 1;
  }
  return 0;
}
