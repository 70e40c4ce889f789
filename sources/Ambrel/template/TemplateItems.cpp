// Forecast items made by `add_day` and `add_today` from the template's variables.
#include <cstdint>
#include <string>

#include "template/MetarReport.h"
#include "template/NumberScan.h"
#include "template/TemplateBuiltins.h"
#include "template/TemplateInterpreter.h"

namespace {

// Each named variable holds a unit text, and UnitBits folds it into the item's units mask.
struct UnitsVariable {
  const char* name;
  int unitClass;
};
const UnitsVariable kUnitsVariables[] = {
    {"tmprUnits", kTemplateTemperatureUnits},
    {"pressureUnits", kTemplatePressureUnits},
    {"windSpeedUnits", kTemplateWindSpeedUnits},
};

// Field kinds that an aviation report in `taf` fills.
constexpr INT32 kSkyKind = 1;
constexpr INT32 kWindSpeedKind = 5;
constexpr INT32 kWindDirectionKind = 6;
// Bits 8 to 11 of the units mask hold the wind unit, which a decoded `taf` wind replaces.
constexpr DWORD kWindUnitsMask = 0xF00;

// Item dates never carry a time of day.
SYSTEMTIME DateOnly(const SYSTEMTIME& time) {
  SYSTEMTIME date = time;
  date.wHour = date.wMinute = date.wSecond = date.wMilliseconds = 0;
  return date;
}

}  // namespace

// Without a string `dayOfMonth`, the first item is today and each later one is the day after the
// previous item. With one, a day from today to today+14 is this month's; more than 15 below today
// is next month's, with December rolling to January of the next year. Any other day, or unparsable
// text, returns false and the item is skipped. Example: today 28 and day 2 give distance -26, next
// month; today 10 and day 3 give -7, rejected.
bool CTemplateInterpreter::NextItemDate(const CTemplateNode* statement, SYSTEMTIME* date) {
  Variable* dayOfMonth = GetVariableObject(statement, "dayOfMonth");
  if (dayOfMonth == nullptr || dayOfMonth->type != kTemplateStringType) {
    *date = m_itemsMade ? TemplateAddDays(m_itemDate, 1) : DateOnly(m_today);
    return true;
  }
  uint32_t day;
  if (!ScanUnsignedText(dayOfMonth->text.c_str(), 0, &day)) return false;
  const int64_t distance = static_cast<int64_t>(day) - m_today.wDay;
  SYSTEMTIME result = DateOnly(m_today);
  if (distance >= 0 && distance < 15) {
    result.wDay = static_cast<WORD>(day);
  } else if (distance < -15) {
    // A day number far below today's is next month's.
    if (result.wMonth >= 12) {
      result.wMonth = 1;
      ++result.wYear;
    } else {
      ++result.wMonth;
    }
    result.wDay = static_cast<WORD>(day);
  } else {
    return false;
  }
  *date = result;
  return true;
}

void CTemplateInterpreter::MakeItem(const CTemplateNode* statement) {
  if (m_trace) WriteTraceLine("add_day");
  SYSTEMTIME date;
  if (!NextItemDate(statement, &date)) return;
  m_itemDate = date;
  // Set before the item is created, so a date is consumed even when the host gives no item.
  m_itemsMade = true;

  IWeatherInfo* item = m_host->CreateWeatherInfo();
  if (item == nullptr) return;
  // The host returns a count of 0; this reference is dropped after the sink has taken the item.
  item->AddRef();

  for (const TemplateItemField& field : m_host->ItemFields()) {
    const std::string text = GetStringVariable(statement, field.name);
    if (text.empty()) continue;
    int32_t value;
    // Wind direction is compass text turned into degrees; every other field must parse as a signed
    // integer, and text that does not parse is skipped.
    if (field.unitClass == kTemplateWindDirection) {
      value = CompassToDegrees(text);
    } else if (!ScanSignedText(text.c_str(), &value)) {
      continue;
    }
    item->SetValue(field.kind, value, field.variant);
  }

  DWORD units = 0;
  for (const UnitsVariable& u : kUnitsVariables) {
    const std::string text = GetStringVariable(statement, u.name);
    if (!text.empty()) units |= UnitBits(u.unitClass, text);
  }

  const std::string taf = GetStringVariable(statement, "taf");
  if (!taf.empty()) {
    MetarReport report;
    DecodeMetarReport(taf.c_str(), &report);
    // A decoded wind overrides the wind variables, and a gust of -1 means the report gave none.
    if (report.flags & kMetarHasWind) {
      item->SetValue(kWindSpeedKind, report.windSpeed, 1);
      if (report.gustSpeed != -1) item->SetValue(kWindSpeedKind, report.gustSpeed, 2);
      item->SetValue(kWindDirectionKind, report.windDirection, 0);
      units = (units & ~kWindUnitsMask) | (static_cast<DWORD>(report.windUnit) << 8);
    }
    if (report.flags & (kMetarHasWeather | kMetarHasCloud)) item->SetValue(kSkyKind, MetarConditionCode(report), 0);
  }

  item->SetUnits(units);
  uint32_t hour;
  const std::string hourText = GetStringVariable(statement, "hour");
  // The hour is -1 when `hour` is missing or does not parse.
  item->SetHour(ScanUnsignedText(hourText.c_str(), 0, &hour) ? static_cast<INT32>(hour) : -1);
  item->SetDate(&m_itemDate);
  m_sink->AddItem(item);
  item->Release();
}
