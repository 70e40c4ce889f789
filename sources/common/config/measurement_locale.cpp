// The measurement system is a device setting (HKEY_LOCAL_MACHINE "\System\Platform",
// "Measure": "0" metric, "1" U.S.; U.S. when missing), the same one that GetLocaleInfo answers
// for LOCALE_IMEASURE.
#include "config/measurement_locale.h"

#include "registry/vo_registry.h"

namespace qor::config {

bool IsMetricMeasurement() {
  CVORegistry key(HKEY_LOCAL_MACHINE, u"\\System\\Platform", FALSE, FALSE, KEY_READ);
  if (!key.GetKey()) return false;
  DWORD type = 0;
  WCHAR text[8] = {};
  DWORD size = sizeof(text) - sizeof(WCHAR);
  if (RegQueryValueExW(key, u"Measure", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return false;
  return text[0] == u'0' && text[1] == 0;
}

}  // namespace qor::config
