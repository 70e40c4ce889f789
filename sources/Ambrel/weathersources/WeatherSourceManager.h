// The device's list of weather sources: read from the registry when the manager is made and on
// Reload, kept sorted by name, and changed by AddSource and DeleteSource, which write through
// to the registry. Every process has its own manager; the Sources mutex keeps one process's
// change or reread from overlapping another's.
#pragma once

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "interfaces/IWeatherSourceManager.h"

#include <vector>

class CWeatherSourceManager final
    : public CComRefCount<CComQueryInterface<IWeatherSourceManager, IID_IWeatherSourceManager>> {
 public:
  // Loads the list (Reload).
  CWeatherSourceManager();
  ~CWeatherSourceManager() override;

  INT32 GetCount() override { return static_cast<INT32>(m_sources.size()); }
  HRESULT AddSource(IWeatherSource* source) override;
  HRESULT DeleteSource(INT32 index) override;
  HRESULT DeleteSourceById(INT32 id) override;
  IWeatherSource* GetSource(INT32 index) override;
  IWeatherSource* GetSourceById(INT32 id) override;
  HRESULT SetDefaultSourceId(INT32 id) override;
  INT32 GetDefaultSourceId() override { return m_defaultSourceId; }
  IWeatherSource* GetDefaultSource() override;
  INT32 FindSource(INT32 id) override;
  HRESULT Reload() override;
  INT32 CheckNewSource(LPCWSTR name, LPCWSTR file, INT32 codeType) override;

 private:
  void ReleaseAll();
  void SortByName();

  // Each element holds one reference.
  std::vector<IWeatherSource*> m_sources;
  INT32 m_maxSourceId = 0;
  INT32 m_defaultSourceId = 0;
};
