/*
 * Formats the hour unpadded and the minutes (and seconds) as two digits: 9:05, or 9:05:07 with
 * seconds.
 */
#include "clock_format.h"

namespace XmlLayouts {

CString FormatTime(const SYSTEMTIME& time, bool withSeconds) {
  CString text;
  if (withSeconds) {
    text.Format(u"%d:%02d:%02d", time.wHour, time.wMinute, time.wSecond);
  } else {
    text.Format(u"%d:%02d", time.wHour, time.wMinute);
  }
  return text;
}

}  // namespace XmlLayouts
