// The service library's own forecast provider: asks a list of mirrors, in an order shuffled once
// per object, for the compact binary forecast and fills the caller's forecast with its records.
#pragma once

#include "builtin/ForecaReply.h"
#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "interfaces/IWeatherProvider.h"
#include "objects/BuiltInProviderIds.h"

#include <win/cstring.h>

#include <vector>

class CForecaProvider final
    : public CComRefCount<CComQueryInterface<IBuiltInWeatherProvider, IID_IWeatherProvider, IID_BuiltInProviderAlias1,
                                             IID_BuiltInProviderAlias2>> {
 public:
  struct Options {
    std::vector<CString> mirrors;  // URL formats with one %s for the location code
    bool shuffle = true;
    DWORD timeoutMs = 60000;
  };

  // The mirrors of the device's setting, shuffled.
  CForecaProvider();
  explicit CForecaProvider(Options options);

  INT32 GetCaps() override { return 0; }
  LPCWSTR GetName() override { return u"Foreca"; }
  LPCWSTR GetDescription() override { return u"Foreca weather source"; }
  UINT32 GetCodeTypes() override { return 0x80000000u; }
  INT32 GetParam() override { return m_param; }
  HICON GetIcon(INT32, INT32) override { return nullptr; }
  HRESULT SetParam(INT32 param) override;
  INT32 Reserved1() override { return 0; }
  void* Reserved2(void*) override { return this; }
  HRESULT GetWeather(LPCWSTR cityCode, INT32 flag, IWeatherData* data) override;
  HRESULT GetLogo(HBITMAP* logo, HBITMAP* mask) override;
  LPCWSTR GetHomePage() override { return u"http://www.foreca.com"; }
  HRESULT AppendQuery(LPCWSTR text) override;

  const std::vector<CString>& GetMirrors() const { return m_mirrors; }
  const CString& GetExtraQuery() const { return m_extraQuery; }
  // The request URL for one mirror entry.
  CString MakeRequestUrl(const CString& mirror, LPCWSTR cityCode) const;

 private:
  BOOL AddMirror(const CString& mirror);
  // Fills the sink from a decoded reply; the number of items added.
  int AddItems(const CForecaReply& reply, IWeatherData* data);

  std::vector<CString> m_mirrors;
  INT32 m_param = 0;
  CString m_extraQuery;
  DWORD m_timeoutMs;
};

// Shuffles the entries with the C library generator seeded by `seed`: for each i, swaps entries
// i and j = rand() * n / 32767, with j kept below n (rand() may give 32767 itself).
void ShuffleServers(std::vector<CString>& servers, DWORD seed);

// Whole days from `today` (a midnight) to the record's date, truncated; false when the record's
// date is no real date.
bool DaysFromToday(const FORECA_RECORD& record, const SYSTEMTIME& today, LONGLONG* days);
