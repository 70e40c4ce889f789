/*
 * Turns a plug-in location code into latitude and longitude texts, converting whole minutes to
 * degrees when needed.
 */
#include "providerframe/plugin_location.h"

#include "providerframe/number_text.h"

#include <win/text.h>

namespace qor::plugin {
namespace {

bool MinutesToDegrees(const CString& minutes, CString* degrees) {
  INT32 value = 0;
  if (!IsWholeDecimal(minutes, &value)) return false;
  // "2460" gives "41.000", "-4800" gives "-80.000".
  degrees->Format(u"%.3f", value / 60.0);
  return true;
}

}  // namespace

bool ReadLocation(LPCWSTR location, CString* latitude, CString* longitude) {
  if (location == nullptr || location[0] == 0) return false;
  const CString code(location);
  const int bar = code.Find(u'|');
  if (bar < 0) return false;
  CString lat = code.Left(bar);
  CString lon = code.Mid(bar + 1);
  // One point anywhere in the code keeps both parts as they stand; text after a second '|' stays
  // in the longitude.
  if (code.Find(u'.') < 0) {
    CString latDegrees;
    CString lonDegrees;
    if (!MinutesToDegrees(lat, &latDegrees) || !MinutesToDegrees(lon, &lonDegrees)) return false;
    lat = latDegrees;
    lon = lonDegrees;
  }
  *latitude = lat;
  *longitude = lon;
  return true;
}

}  // namespace qor::plugin
