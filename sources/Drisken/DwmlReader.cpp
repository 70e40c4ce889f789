/*
 * Builds the forecast by finding the three-hourly layout key, counting and parsing its start times
 * into periods, and then filling each period from the parameters tagged with that key. Results are
 * swapped into the output only on success.
 */
#include "DwmlReader.h"

#include "providerframe/number_text.h"
#include "xml/simple_xml.h"

#include <cstdint>
#include <cstring>

namespace {

bool Named(const CSimpleXmlNode* node, const char* name) {
  return node->GetName() != nullptr && std::strcmp(node->GetName(), name) == 0;
}

bool HasText(const CSimpleXmlNode* node) { return node->GetText() != nullptr && node->GetText()[0] != 0; }

// The first child "time-layout" of `data` whose "layout-key" text holds "-p3h-".
const CSimpleXmlNode* FindThreeHourLayout(const CSimpleXmlNode* data, const char** key) {
  // Only the first layout whose key contains "-p3h-" is used. The key is returned as well, so that
  // parameters can be matched to it.
  for (size_t i = 0; i < data->GetChildCount(); ++i) {
    const CSimpleXmlNode* layout = data->GetChild(i);
    if (!Named(layout, "time-layout")) continue;
    for (size_t k = 0; k < layout->GetChildCount(); ++k) {
      const CSimpleXmlNode* child = layout->GetChild(k);
      if (Named(child, "layout-key") && HasText(child) && std::strstr(child->GetText(), "-p3h-")) {
        *key = child->GetText();
        return layout;
      }
    }
  }
  return nullptr;
}

// "year-month-dayThour..." as four numbers.
bool ReadPeriodStart(const char* text, INT32* date, INT32* hour) {
  INT32 fields[4];
  const char* p = text;
  static constexpr char kSeparators[] = {'-', '-', 'T', 0};
  for (int i = 0; i < 4; ++i) {
    // Each field must be a non-negative decimal followed by its separator. Nothing after the hour
    // is checked.
    if (!qor::plugin::ReadDecimal(p, &fields[i], &p) || fields[i] < 0) return false;
    if (i < 3) {
      if (*p != kSeparators[i]) return false;
      ++p;
    }
  }
  // For example, "0001-02-03T04" gives 1*10000 + 2*100 + 3 = 10203 and hour 4. A year large enough
  // to overflow is clamped to INT32_MAX.
  const int64_t number = static_cast<int64_t>(fields[0]) * 10000 + static_cast<int64_t>(fields[1]) * 100 + fields[2];
  *date = number > INT32_MAX ? INT32_MAX : static_cast<INT32>(number);
  *hour = fields[3];
  return true;
}

// Fills field `member` of the periods in order from the element's "value" children; values
// without a number are skipped, so the next one goes to the same period.
void ReadValues(const CSimpleXmlNode* element, std::vector<NDFD_PERIOD>& periods, INT32 NDFD_PERIOD::*member) {
  size_t next = 0;
  // Values are filled in document order. Extra values beyond the period count are ignored, and
  // periods with no value left keep zero.
  for (size_t i = 0; i < element->GetChildCount() && next < periods.size(); ++i) {
    const CSimpleXmlNode* value = element->GetChild(i);
    if (!Named(value, "value") || !HasText(value)) continue;
    INT32 number = 0;
    if (!qor::plugin::ReadDecimal(value->GetText(), &number, nullptr)) continue;
    periods[next++].*member = number;
  }
}

void ReadWeather(const CSimpleXmlNode* element, std::vector<NDFD_PERIOD>& periods) {
  size_t next = 0;
  for (size_t i = 0; i < element->GetChildCount() && next < periods.size(); ++i) {
    const CSimpleXmlNode* conditions = element->GetChild(i);
    if (!Named(conditions, "weather-conditions")) continue;
    // Each "weather-conditions" element takes up one period, even when it has no "value" children.
    NDFD_PERIOD& period = periods[next++];
    int slot = 0;
    // At most four slots are filled per period. Any further values are dropped. Names that are not
    // in the tables are stored as -1.
    for (size_t k = 0; k < conditions->GetChildCount() && slot < 4; ++k) {
      const CSimpleXmlNode* value = conditions->GetChild(k);
      if (!Named(value, "value")) continue;
      NDFD_WEATHER_SLOT& filled = period.weather[slot++];
      filled.present = 1;
      filled.coverage = NdfdCoverage(value->GetAttribute("coverage"));
      filled.intensity = NdfdIntensity(value->GetAttribute("intensity"));
      filled.type = NdfdWeatherType(value->GetAttribute("weather-type"));
    }
  }
}

// A unit name that is not in its table leaves the flags as they are.
void SetUnit(UINT32* units, int shift, INT32 unit) {
  // A unit of -1 from a table lookup leaves the earlier bits as they are.
  if (unit < 0) return;
  *units = (*units & ~(0xFu << shift)) | (static_cast<UINT32>(unit) << shift);
}

}  // namespace

DwmlResult ReadDwml(char* text, DWML_FORECAST* forecast) {
  // The output is cleared first, so every failure leaves it empty.
  forecast->periods.clear();
  forecast->units = 0;
  CSimpleXmlDocument document;
  if (text == nullptr || !document.Load(text)) return DwmlResult::kNotDwml;
  const CSimpleXmlNode* dwml = document.GetRoot()->FindChild("dwml", FALSE);
  if (dwml == nullptr) return DwmlResult::kNotDwml;

  CSimpleXmlNode* data = const_cast<CSimpleXmlNode*>(dwml)->FindChild("data", FALSE);
  // A search that returns the node being searched counts as not found.
  if (data == nullptr || data == dwml) return DwmlResult::kNoForecast;
  const char* key = nullptr;
  const CSimpleXmlNode* layout = FindThreeHourLayout(data, &key);
  if (layout == nullptr) return DwmlResult::kNoForecast;

  // The count sets the number of periods. A start time that fails to parse is skipped, and the
  // next start time fills the same period.
  size_t count = 0;
  for (size_t i = 0; i < layout->GetChildCount(); ++i)
    if (Named(layout->GetChild(i), "start-valid-time") && HasText(layout->GetChild(i))) ++count;
  if (count == 0) return DwmlResult::kNoForecast;
  const CSimpleXmlNode* parameters = data->FindChild("parameters", FALSE);
  if (parameters == nullptr || parameters == data) return DwmlResult::kNoForecast;

  std::vector<NDFD_PERIOD> periods(count, NDFD_PERIOD{});
  size_t filled = 0;
  for (size_t i = 0; i < layout->GetChildCount() && filled < count; ++i) {
    const CSimpleXmlNode* start = layout->GetChild(i);
    if (!Named(start, "start-valid-time") || !HasText(start)) continue;
    if (ReadPeriodStart(start->GetText(), &periods[filled].date, &periods[filled].hour)) ++filled;
  }

  UINT32 units = 0;
  for (size_t i = 0; i < parameters->GetChildCount(); ++i) {
    const CSimpleXmlNode* element = parameters->GetChild(i);
    const char* elementLayout = element->GetAttribute("time-layout");
    // Only parameters on the chosen layout are read. Values from other layouts would not line up
    // with the periods.
    if (element->GetName() == nullptr || elementLayout == nullptr || std::strcmp(elementLayout, key) != 0) continue;
    if (Named(element, "temperature")) {
      // The temperature unit goes in bits 0-3 and the wind-speed unit in bits 8-11.
      SetUnit(&units, 0, NdfdTemperatureUnit(element->GetAttribute("units")));
      ReadValues(element, periods, &NDFD_PERIOD::temperature);
    } else if (Named(element, "wind-speed")) {
      SetUnit(&units, 8, NdfdWindSpeedUnit(element->GetAttribute("units")));
      ReadValues(element, periods, &NDFD_PERIOD::windSpeed);
    } else if (Named(element, "direction")) {
      ReadValues(element, periods, &NDFD_PERIOD::windDirection);
    } else if (Named(element, "cloud-amount")) {
      ReadValues(element, periods, &NDFD_PERIOD::cloudAmount);
    } else if (Named(element, "humidity")) {
      ReadValues(element, periods, &NDFD_PERIOD::humidity);
    } else if (Named(element, "weather")) {
      ReadWeather(element, periods);
    }
  }
  forecast->periods.swap(periods);
  forecast->units = units;
  return DwmlResult::kRead;
}
