/*
 * Maps city code type numbers to their list texts and builds the list a source offers. Types come
 * in rising order, with the custom type always last.
 */
#include "dialogs/code_types.h"

#include "interfaces/IWeatherSource.h"

namespace {

constexpr int kCustomType = 32;

}  // namespace

LPCWSTR CodeTypeText(int type) {
  switch (type) {
    case 0: return u"Location";
    case 1: return u"ICAO";
    case 2: return u"IATA";
    case 3: return u"ZIP";
    case 4: return u"Country, ZIP";
    case 5: return u"Country, State, City";
    case 6: return u"GisMeteo";
    case 31: return u"QorID";
    case kCustomType: return u"Custom";
    default: return nullptr;
  }
}

OfferedCodeTypes OfferCodeTypes(INT32 kind, UINT32 mask, INT32 defaultType) {
  // Example: a template with mask 0 gets every bit, so all nine types that have a text are
  // offered.
  if (kind == WEATHER_CODE_TYPE_TPL && mask == 0) mask = 0xFFFFFFFFu;
  OfferedCodeTypes offered;
  for (int type = 0; type <= kCustomType; ++type) {
    const bool allowed = type == kCustomType || (mask & (1u << type)) != 0;
    if (!allowed || CodeTypeText(type) == nullptr) continue;
    // The selection is the default type's position in the list, not its type number.
    if (offered.selected < 0 && type == defaultType) offered.selected = static_cast<int>(offered.types.size());
    offered.types.push_back(type);
  }
  if (offered.selected < 0 && !offered.types.empty()) offered.selected = 0;
  return offered;
}
