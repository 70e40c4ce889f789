/*
 * Holds one forecast period, with its values in two maps keyed by field kind: a low list and a
 * high list. SetValue writes to one or both lists according to the variant. Readers ask for a
 * value in a units word of their choice and get it converted from the item's own units, using the
 * unit class the field table gives for the kind. Merge folds one item into another. Save and
 * LoadRecord write and read a fixed binary record: date, hour, units, then each list as a count
 * followed by kind/value pairs.
 */
#include "data/WeatherInfo.h"

#include "data/StreamFields.h"
#include "data/UnitConversion.h"
#include "data/WeatherDates.h"
#include "data/WeatherFieldTable.h"
#include "data/WeatherUnits.h"

#include <algorithm>
#include <cstdlib>

using qor::ambrel::ReadInt32;
using qor::ambrel::ReadUInt16;
using qor::ambrel::WriteInt32;
using qor::ambrel::WriteUInt16;

namespace {
constexpr int kListSizeBits = 5;

// -1 marks a whole-day item; 0..23 is a start hour.
bool ValidHour(INT32 hour) { return hour == -1 || (hour >= 0 && hour <= 23); }
}  // namespace

// A new item has no date (year 0) and covers the whole day. Its units word 0 selects the zero code
// of each nibble: Celsius, hPa and knots.
CWeatherInfo::CWeatherInfo() : m_date{}, m_hour(-1), m_units(0), m_low(kListSizeBits), m_high(kListSizeBits) {}

void CWeatherInfo::GetDate(SYSTEMTIME* out) {
  if (out != nullptr) *out = m_date;
}

INT32 CWeatherInfo::GetHour() { return m_hour; }

bool CWeatherInfo::IsEmpty() { return m_low.IsEmpty() && m_high.IsEmpty(); }

// Converts the stored value from m_units to the requested units, with the kind's unit class
// choosing the conversion. It returns false only when the list has no value of that kind.
bool CWeatherInfo::GetConverted(const CValueList& list, INT32 kind, UINT32 units, INT32* out) const {
  const INT32* value = list.LookupPtr(kind);
  if (value == nullptr) return false;
  *out = ConvertWeatherValue(GetWeatherFieldTable()->GetUnitClass(kind), *value, m_units, units);
  return true;
}

bool CWeatherInfo::GetValue(INT32 kind, UINT32 units, INT32* out) {
  if (out == nullptr) return false;
  INT32 low = 0;
  INT32 high = 0;
  const bool hasLow = GetConverted(m_low, kind, units, &low);
  const bool hasHigh = GetConverted(m_high, kind, units, &high);
  // For example, low 10 and high 15 give 12, and low -3 and high 0 give -1.
  if (hasLow && hasHigh) {
    // 64-bit so that two large values don't overflow; division truncates toward zero.
    *out = static_cast<INT32>((static_cast<LONGLONG>(low) + high) / 2);
  } else if (hasLow) {
    *out = low;
  } else if (hasHigh) {
    *out = high;
  } else {
    return false;
  }
  return true;
}

bool CWeatherInfo::GetLowValue(INT32 kind, UINT32 units, INT32* out) {
  return out != nullptr && GetConverted(m_low, kind, units, out);
}

bool CWeatherInfo::GetHighValue(INT32 kind, UINT32 units, INT32* out) {
  return out != nullptr && GetConverted(m_high, kind, units, out);
}

UINT32 CWeatherInfo::GetUnits() { return m_units; }

HRESULT CWeatherInfo::SetUnits(UINT32 units) {
  m_units = units;
  return S_OK;
}

HRESULT CWeatherInfo::SetDate(const SYSTEMTIME* date) {
  if (date == nullptr) return E_INVALIDARG;
  m_date = qor::ambrel::NormaliseDate(*date);
  return S_OK;
}

HRESULT CWeatherInfo::SetHour(INT32 hour) {
  if (!ValidHour(hour)) return E_FAIL;
  m_hour = hour;
  return S_OK;
}

HRESULT CWeatherInfo::SetValue(INT32 kind, INT32 value, INT32 variant) {
  if (variant == WEATHER_VARIANT_LOW || variant == WEATHER_VARIANT_BOTH) m_low.SetAt(kind, value);
  if (variant == WEATHER_VARIANT_HIGH || variant == WEATHER_VARIANT_BOTH) m_high.SetAt(kind, value);
  return S_OK;
}

HRESULT CWeatherInfo::Merge(IWeatherInfo* target, INT32 hour) {
  if (target == nullptr) return E_FAIL;
  // A year before 1900 counts as no date and leaves the target's date alone. The date is copied
  // even when this item has no values.
  if (m_date.wYear >= 1900) target->SetDate(&m_date);
  if (IsEmpty()) return S_OK;
  // The target's units word is set before any value is written, so the existing values fetched
  // from it below come back in that units word.
  target->SetUnits(m_units);

  INT32 sky = 0;
  // Sky has unit class NONE, so asking in units 0 returns it unconverted.
  if (GetValue(WEATHER_KIND_SKY, 0, &sky)) {
    const INT32 targetHour = target->GetHour();
    // Distances compared unsigned: a whole-day target is farthest from any hour.
    const UINT32 targetDistance =
        targetHour == -1 ? 0xFFFFFFFFu : static_cast<UINT32>(std::abs(static_cast<LONGLONG>(targetHour) - hour));
    const UINT32 ownDistance =
        m_hour == -1 ? 0u : static_cast<UINT32>(std::abs(static_cast<LONGLONG>(m_hour) - hour));
    INT32 targetSky = 0;
    // A target with no sky takes this one whatever the distances. Otherwise only a strictly closer
    // hour replaces it, and the target's hour moves along with the sky.
    if (!target->GetValue(WEATHER_KIND_SKY, 0, &targetSky) || ownDistance < targetDistance) {
      target->SetHour(m_hour);
      target->SetValue(WEATHER_KIND_SKY, sky, WEATHER_VARIANT_BOTH);
    }
  }
  // A whole-day target still gets this item's hour, which may itself be -1.
  if (target->GetHour() == -1) target->SetHour(m_hour);

  const UINT32 targetUnits = target->GetUnits();
  for (DWORD cursor = m_low.GetStartPosition(); cursor != 0;) {
    const CValueList::CEntry* entry = m_low.NextEntry(cursor);
    // Sky is skipped here because it was settled by hour distance above rather than by min or max.
    if (entry == nullptr || entry->key == WEATHER_KIND_SKY) continue;
    INT32 existing = 0;
    // For example, a low temperature of 4 here against 2 in the target keeps 2. A kind the target
    // lacks is copied as it is.
    const INT32 value = target->GetLowValue(entry->key, targetUnits, &existing) ? std::min(entry->value, existing)
                                                                                : entry->value;
    target->SetValue(entry->key, value, WEATHER_VARIANT_LOW);
  }
  for (DWORD cursor = m_high.GetStartPosition(); cursor != 0;) {
    const CValueList::CEntry* entry = m_high.NextEntry(cursor);
    if (entry == nullptr || entry->key == WEATHER_KIND_SKY) continue;
    INT32 existing = 0;
    const INT32 value = target->GetHighValue(entry->key, targetUnits, &existing) ? std::max(entry->value, existing)
                                                                                 : entry->value;
    target->SetValue(entry->key, value, WEATHER_VARIANT_HIGH);
  }
  return S_OK;
}

// Writes the count, then the pairs in the map's iteration order. LoadList reads the same shape
// back.
bool CWeatherInfo::SaveList(const CValueList& list, CStream* stream) {
  if (!WriteInt32(stream, static_cast<INT32>(list.GetCount()))) return false;
  for (DWORD cursor = list.GetStartPosition(); cursor != 0;) {
    const CValueList::CEntry* entry = list.NextEntry(cursor);
    if (entry == nullptr) break;
    if (!WriteInt32(stream, entry->key) || !WriteInt32(stream, entry->value)) return false;
  }
  return true;
}

HRESULT CWeatherInfo::Save(CStream* stream) {
  if (stream == nullptr) return E_FAIL;
  // The field order here is the record layout that LoadRecord reads. wDayOfWeek isn't written
  // because loading recomputes it through NormaliseDate.
  const bool written = WriteUInt16(stream, m_date.wYear) && WriteUInt16(stream, m_date.wMonth) &&
                       WriteUInt16(stream, m_date.wDay) && WriteInt32(stream, m_hour) &&
                       WriteInt32(stream, static_cast<INT32>(m_units)) && SaveList(m_low, stream) &&
                       SaveList(m_high, stream);
  return written ? S_OK : E_FAIL;
}

bool CWeatherInfo::LoadList(CValueList& list, CStream* stream) {
  // The list is cleared first, so it never mixes old entries with loaded ones, even when reading
  // stops part way.
  list.RemoveAll();
  INT32 count = 0;
  // A negative count is never written: the form is damaged.
  if (!ReadInt32(stream, &count) || count < 0) return false;
  for (INT32 i = 0; i < count; ++i) {
    INT32 kind = 0;
    INT32 value = 0;
    if (!ReadInt32(stream, &kind) || !ReadInt32(stream, &value)) return false;
    list.SetAt(kind, value);
  }
  return true;
}

CWeatherInfo::LoadResult CWeatherInfo::LoadRecord(CStream* stream) {
  if (stream == nullptr) return LoadResult::kDamaged;
  // Fields are taken as they are read, so a failure keeps what came before it.
  SYSTEMTIME date{};
  INT32 units = 0;
  if (!ReadUInt16(stream, &date.wYear) || !ReadUInt16(stream, &date.wMonth) || !ReadUInt16(stream, &date.wDay))
    return LoadResult::kDamaged;
  m_date = date;
  if (!ReadInt32(stream, &m_hour)) return LoadResult::kDamaged;
  if (!ReadInt32(stream, &units)) return LoadResult::kDamaged;
  m_units = static_cast<UINT32>(units);
  if (!LoadList(m_low, stream) || !LoadList(m_high, stream)) return LoadResult::kDamaged;
  // The date is normalised only once the whole record is read; this refills wDayOfWeek and zeroes
  // the time of day.
  m_date = qor::ambrel::NormaliseDate(m_date);
  // The hour is checked last, so a record with a bad hour is still consumed in full and the stream
  // ends at the next record.
  return ValidHour(m_hour) ? LoadResult::kLoaded : LoadResult::kBadHour;
}

HRESULT CWeatherInfo::Load(CStream* stream) {
  // Both kinds of failure become E_FAIL here. A caller that needs to skip a bad-hour record and
  // read on uses LoadRecord.
  return LoadRecord(stream) == LoadResult::kLoaded ? S_OK : E_FAIL;
}
