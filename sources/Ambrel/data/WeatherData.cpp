/*
 * Holds one request's forecast: the request id, status, fetch time and a list of IWeatherInfo
 * items, each listed item owning one reference. AddItem replaces a held item with the same date
 * and hour, and turns the sky codes of hours 0-5 into their night forms. Save and Load write and
 * read a header, then the items. The header is two int32s, a SYSTEMTIME as eight uint16s and an
 * item count. Both drop items older than OldestKeptDay. Load either keeps every valid record or
 * ends with an empty form and E_FAIL.
 */
#include "data/WeatherData.h"

#include "data/SkyCodes.h"
#include "data/StreamFields.h"
#include "data/WeatherDates.h"
#include "data/WeatherInfo.h"
#include "data/WeatherUnits.h"
#include "time/date_compare.h"

#include <new>

using qor::ambrel::ReadInt32;
using qor::ambrel::ReadUInt16;
using qor::ambrel::WriteInt32;
using qor::ambrel::WriteUInt16;

namespace {

bool WriteTime(CStream* stream, const SYSTEMTIME& t) {
  // The field order here is the saved order and must match ReadTime.
  return WriteUInt16(stream, t.wYear) && WriteUInt16(stream, t.wMonth) && WriteUInt16(stream, t.wDayOfWeek) &&
         WriteUInt16(stream, t.wDay) && WriteUInt16(stream, t.wHour) && WriteUInt16(stream, t.wMinute) &&
         WriteUInt16(stream, t.wSecond) && WriteUInt16(stream, t.wMilliseconds);
}

bool ReadTime(CStream* stream, SYSTEMTIME* t) {
  return ReadUInt16(stream, &t->wYear) && ReadUInt16(stream, &t->wMonth) && ReadUInt16(stream, &t->wDayOfWeek) &&
         ReadUInt16(stream, &t->wDay) && ReadUInt16(stream, &t->wHour) && ReadUInt16(stream, &t->wMinute) &&
         ReadUInt16(stream, &t->wSecond) && ReadUInt16(stream, &t->wMilliseconds);
}

SYSTEMTIME DateOf(IWeatherInfo* item) {
  SYSTEMTIME date{};
  item->GetDate(&date);
  return date;
}

}  // namespace

CWeatherData::CWeatherData() : m_requestId(0), m_status(0), m_time{} {}

CWeatherData::~CWeatherData() { Clear(); }

INT32 CWeatherData::GetRequestId() { return m_requestId; }

INT32 CWeatherData::GetStatus() { return m_status; }

void CWeatherData::GetTime(SYSTEMTIME* out, INT32* isSet) {
  // A year of 0 marks the time as unset, and out is then left untouched.
  const bool set = m_time.wYear != 0;
  if (set && out != nullptr) *out = m_time;
  if (isSet != nullptr) *isSet = set ? 1 : 0;
}

INT32 CWeatherData::GetCount() { return static_cast<INT32>(m_items.size()); }

IWeatherInfo* CWeatherData::GetItem(INT32 index) {
  if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return nullptr;
  // Returns the held pointer without adding a reference.
  return m_items[static_cast<size_t>(index)];
}

HRESULT CWeatherData::SetRequestId(INT32 requestId) {
  m_requestId = requestId;
  return S_OK;
}

HRESULT CWeatherData::SetStatus(INT32 status) {
  m_status = status;
  return S_OK;
}

HRESULT CWeatherData::SetTime(const SYSTEMTIME* time) {
  if (time == nullptr) return E_INVALIDARG;
  m_time = *time;
  return S_OK;
}

HRESULT CWeatherData::Clear() {
  // Emptied before the releases: an item's destructor must not find itself still listed.
  std::vector<IWeatherInfo*> items;
  items.swap(m_items);
  for (IWeatherInfo* item : items)
    if (item != nullptr) item->Release();
  return S_OK;
}

HRESULT CWeatherData::AddItem(IWeatherInfo* info) {
  if (info == nullptr) return E_FAIL;
  // An empty item is accepted but not stored.
  if (info->IsEmpty()) return S_OK;

  const INT32 hour = info->GetHour();
  const SYSTEMTIME date = DateOf(info);
  INT32 sky = 0;
  // Only items of hours 0-5 that have a sky value are changed, and the change is made on the given
  // item itself: sky 2 at hour 3 becomes 17.
  if (qor::ambrel::IsNightHour(hour) && info->GetValue(WEATHER_KIND_SKY, 0, &sky))
    info->SetValue(WEATHER_KIND_SKY, qor::ambrel::NightSkyCode(sky), WEATHER_VARIANT_BOTH);

  for (IWeatherInfo*& held : m_items) {
    if (held == nullptr || held->GetHour() != hour || CompareDates(DateOf(held), date) != 0) continue;
    // The new reference first: the item given may be the one it replaces.
    info->AddRef();
    IWeatherInfo* old = held;
    held = info;
    old->Release();
    return S_OK;
  }
  try {
    // Pushed before AddRef, so a failed push leaves the caller's reference count unchanged.
    m_items.push_back(info);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  info->AddRef();
  return S_OK;
}

void CWeatherData::DropStaleItems() {
  const SYSTEMTIME oldest = qor::ambrel::OldestKeptDay();
  // Walked from the end so that erasing does not shift entries still to be visited; null entries
  // are dropped too.
  for (size_t i = m_items.size(); i-- > 0;) {
    IWeatherInfo* item = m_items[i];
    if (item != nullptr && CompareDates(DateOf(item), oldest) >= 0) continue;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
    if (item != nullptr) item->Release();
  }
}

HRESULT CWeatherData::Save(CStream* stream) {
  if (stream == nullptr) return E_FAIL;
  // Stale items go first, so the count written equals the number of items that follow.
  DropStaleItems();
  if (!WriteInt32(stream, m_requestId) || !WriteInt32(stream, m_status) || !WriteTime(stream, m_time) ||
      !WriteInt32(stream, static_cast<INT32>(m_items.size())))
    return E_FAIL;
  for (IWeatherInfo* item : m_items) {
    if (item == nullptr) return E_FAIL;
    const HRESULT hr = item->Save(stream);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CWeatherData::Load(CStream* stream) {
  if (stream == nullptr) return E_FAIL;
  Clear();
  INT32 requestId = 0;
  INT32 status = 0;
  SYSTEMTIME time{};
  INT32 count = 0;
  const bool header = ReadInt32(stream, &requestId) && ReadInt32(stream, &status) && ReadTime(stream, &time) &&
                      ReadInt32(stream, &count);
  // The header fields are stored even when the read was cut short; the damaged path below resets
  // them.
  m_requestId = requestId;
  m_status = status;
  m_time = time;
  // A header cut short, or a negative count, which no writer produces.
  bool damaged = !header || count < 0;

  for (INT32 i = 0; !damaged && i < count; ++i) {
    // A failed allocation also empties the list, so nothing partial is kept.
    CWeatherInfo* item = new (std::nothrow) CWeatherInfo();
    if (item == nullptr) {
      Clear();
      return E_OUTOFMEMORY;
    }
    // This reference becomes the list's when the record loads, and is released otherwise.
    item->AddRef();
    switch (item->LoadRecord(stream)) {
      case CWeatherInfo::LoadResult::kLoaded:
        try {
          m_items.push_back(item);
          item = nullptr;
        } catch (const std::bad_alloc&) {
          item->Release();
          Clear();
          return E_OUTOFMEMORY;
        }
        break;
      case CWeatherInfo::LoadResult::kBadHour:
        // Read whole, so the next record follows: only this one is dropped.
        item->Release();
        break;
      case CWeatherInfo::LoadResult::kDamaged:
        item->Release();
        damaged = true;
        break;
    }
  }
  if (damaged) {
    // Nothing of a damaged form is kept: a partial forecast would pass for a whole one.
    Clear();
    m_requestId = 0;
    m_status = 0;
    m_time = SYSTEMTIME{};
    return E_FAIL;
  }
  // A form that loaded whole still loses items that have aged out since it was saved.
  DropStaleItems();
  return S_OK;
}
