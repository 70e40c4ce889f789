// Stand-ins for the request's weather data and its items, recording what the interpreter sets.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "interfaces/IWeatherData.h"
#include "interfaces/IWeatherInfo.h"

// Reference counting starts at 0, so an item lives only after an AddRef, and the last Release
// deletes it. The value getters always answer false, so tests read the public fields instead.
class FakeWeatherInfo : public IWeatherInfo {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
    ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  void GetDate(SYSTEMTIME* out) override { *out = date; }
  INT32 GetHour() override { return hour; }
  bool IsEmpty() override { return values.empty(); }
  bool GetValue(INT32, UINT32, INT32*) override { return false; }
  bool GetLowValue(INT32, UINT32, INT32*) override { return false; }
  bool GetHighValue(INT32, UINT32, INT32*) override { return false; }
  UINT32 GetUnits() override { return units; }
  HRESULT SetUnits(UINT32 u) override {
    units = u;
    return S_OK;
  }
  HRESULT SetDate(const SYSTEMTIME* d) override {
    date = *d;
    return S_OK;
  }
  HRESULT SetHour(INT32 h) override {
    hour = h;
    return S_OK;
  }
  HRESULT SetValue(INT32 kind, INT32 value, INT32 variant) override {
    values[{kind, variant}] = value;
    return S_OK;
  }
  HRESULT Merge(IWeatherInfo*, INT32) override { return E_NOTIMPL; }
  HRESULT Save(CStream*) override { return E_NOTIMPL; }
  HRESULT Load(CStream*) override { return E_NOTIMPL; }

  // (kind, variant) -> value
  std::map<std::pair<INT32, INT32>, INT32> values;
  UINT32 units = 0;
  // The hour starts at -100, which no test expects, so an item whose hour was never set fails a
  // check for -1.
  INT32 hour = -100;
  SYSTEMTIME date{};

 private:
  // The destructor is private, so only Release can delete an item.
  ~FakeWeatherInfo() override = default;
  ULONG m_references = 0;
};

// AddRef and Release always return 1 and never delete. The object lives on a stack and, when
// destroyed, releases the items it took in AddItem.
class FakeWeatherData : public IWeatherData {
 public:
  ~FakeWeatherData() {
    for (IWeatherInfo* item : items) item->Release();
  }
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  INT32 GetRequestId() override { return 0; }
  INT32 GetStatus() override { return 0; }
  // The time is always reported as unset.
  void GetTime(SYSTEMTIME*, INT32* isSet) override { *isSet = 0; }
  INT32 GetCount() override { return static_cast<INT32>(items.size()); }
  IWeatherInfo* GetItem(INT32 index) override {
    // An index outside 0 to GetCount() - 1 gives null.
    return index >= 0 && index < GetCount() ? items[static_cast<size_t>(index)] : nullptr;
  }
  HRESULT SetRequestId(INT32) override { return S_OK; }
  HRESULT SetStatus(INT32) override { return S_OK; }
  HRESULT SetTime(const SYSTEMTIME*) override { return S_OK; }
  HRESULT Clear() override { return S_OK; }
  // The AddRef here is balanced by the Release in the destructor. Items are kept as
  // FakeWeatherInfo so that tests can read their recorded fields.
  HRESULT AddItem(IWeatherInfo* info) override {
    info->AddRef();
    items.push_back(static_cast<FakeWeatherInfo*>(info));
    return S_OK;
  }
  HRESULT Save(CStream*) override { return E_NOTIMPL; }
  HRESULT Load(CStream*) override { return E_NOTIMPL; }

  std::vector<FakeWeatherInfo*> items;
};
