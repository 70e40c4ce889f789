// One forecast period: a date, a start hour (or -1 for the whole day), the units its values are
// in, and two value lists keyed by field kind: the low list and the high list.
#pragma once

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "interfaces/IWeatherInfo.h"
#include "maps/scalar_map.h"

class CWeatherInfo final : public CComRefCount<CComQueryInterface<IWeatherInfo, IID_IWeatherInfo>> {
 public:
  CWeatherInfo();

  void GetDate(SYSTEMTIME* out) override;
  INT32 GetHour() override;
  bool IsEmpty() override;
  // The mean of the low and high values (truncated toward zero), or the one that is there.
  bool GetValue(INT32 kind, UINT32 units, INT32* out) override;
  bool GetLowValue(INT32 kind, UINT32 units, INT32* out) override;
  bool GetHighValue(INT32 kind, UINT32 units, INT32* out) override;
  UINT32 GetUnits() override;
  HRESULT SetUnits(UINT32 units) override;
  HRESULT SetDate(const SYSTEMTIME* date) override;
  // -1 or 0..23; anything else is refused and the old hour kept.
  HRESULT SetHour(INT32 hour) override;
  HRESULT SetValue(INT32 kind, INT32 value, INT32 variant) override;
  // Folds this item into target, the sky of the one closer to `hour` winning, lows kept low
  // and highs kept high.
  HRESULT Merge(IWeatherInfo* target, INT32 hour) override;
  HRESULT Save(CStream* stream) override;
  HRESULT Load(CStream* stream) override;

  // Load with the reason of a failure told apart: a record read whole whose hour is out of
  // range leaves the stream at the next record, a damaged one (cut short, a negative count)
  // does not.
  enum class LoadResult { kLoaded, kBadHour, kDamaged };
  LoadResult LoadRecord(CStream* stream);

 private:
  typedef CScalarMap<INT32, INT32> CValueList;

  bool GetConverted(const CValueList& list, INT32 kind, UINT32 units, INT32* out) const;
  static bool SaveList(const CValueList& list, CStream* stream);
  static bool LoadList(CValueList& list, CStream* stream);

  SYSTEMTIME m_date;
  INT32 m_hour;
  UINT32 m_units;
  CValueList m_low;
  CValueList m_high;
};
