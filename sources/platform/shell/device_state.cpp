// The device state values other programs read from the registry; tests and device programs set
// them here.
#include <win/registry.h>
#include <win/shell.h>

namespace qor::shell {
namespace {

bool WriteDword(const WCHAR* key, const WCHAR* name, DWORD value) {
  HKEY opened = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, 0, nullptr, &opened, nullptr) != ERROR_SUCCESS)
    return false;
  LONG result = RegSetValueExW(opened, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(opened);
  return result == ERROR_SUCCESS;
}

}  // namespace

bool SetDeviceLocked(bool locked) { return WriteDword(u"\\System\\State", u"Lock", locked ? 1 : 0); }
bool SetCradled(bool cradled) { return WriteDword(u"\\System\\State\\Hardware", u"Cradled", cradled ? 1 : 0); }
bool SetPhoneStatus(DWORD status) { return WriteDword(u"\\System\\State\\Phone", u"Status", status); }

}  // namespace qor::shell
