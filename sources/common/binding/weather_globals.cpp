#include "binding/weather_globals.h"

#include "cities/city_code.h"
#include "cities/favorite_city.h"
#include "component/program_links.h"
#include "interfaces/IWeatherSourceManager.h"

#include <win/text.h>
#include <win/window.h>

#include <atomic>
#include <new>

namespace {

std::atomic<DWORD> g_weatherDataStamp{0};
std::atomic<LPCWSTR> g_clientName{WEATHER_CLIENT_NAME};
std::atomic<CWeatherGlobals::ClientMaker> g_clientMaker{nullptr};

// The sink stamps each arrival; the program-wide stamp follows it.
class CStampingClient : public CWeatherClient {
 public:
  using CWeatherClient::CWeatherClient;
  HRESULT OnWeatherStored(IWeatherData* data) override {
    const HRESULT hr = CWeatherClient::OnWeatherStored(data);
    g_weatherDataStamp.store(GetDataStamp());
    return hr;
  }
};

}  // namespace

CWeatherGlobals& CWeatherGlobals::Instance() {
  struct Holder : CWeatherGlobals {};
  static Holder instance;
  return instance;
}

CWeatherGlobals& GetWeatherGlobals() { return CWeatherGlobals::Instance(); }

HRESULT CWeatherGlobals::Load() { return Reload(); }

void CWeatherGlobals::SetMainWindow(HWND window) {
  m_mainWindow = window;
  if (m_client) m_client->SetMainWindow(window);
}

void CWeatherGlobals::SetClientIdentity(LPCWSTR name, ClientMaker maker) {
  g_clientName.store(name);
  g_clientMaker.store(maker);
}

HRESULT CWeatherGlobals::RegisterClient() {
  if (IsAttached()) return S_OK;
  IWeatherServer* server = GetWeatherServer();
  if (!server) return E_FAIL;
  if (!m_client) {
    const ClientMaker maker = g_clientMaker.load();
    CWeatherClient* client = maker ? maker(*this) : new (std::nothrow) CStampingClient(this, m_mainWindow);
    if (!client) return E_OUTOFMEMORY;
    client->AddRef();
    m_client.reset(client);
  }
  INT32 registered = 0;
  const LPCWSTR name = g_clientName.load();
  server->RegisterClient(name, WEATHER_CLIENT_GROUP, &registered);
  const HRESULT hr = server->Attach(m_client.get(), name, &m_clientCookie);
  if (SUCCEEDED(hr)) SetAttached(TRUE);
  return hr;
}

DWORD GetWeatherDataStamp() { return g_weatherDataStamp.load(); }
void SetWeatherDataStamp(DWORD stamp) { g_weatherDataStamp.store(stamp); }

void NoteSettingsSaved() {
  DWORD stamp = GetTickCount();
  if (stamp == g_weatherDataStamp.load()) ++stamp;
  g_weatherDataStamp.store(stamp);
}

IWeatherSource* FindSourceByTypeOrName(INT32 locationType, LPCWSTR name) {
  auto* manager = GetWeatherGlobals().CreateObjectAs<IWeatherSourceManager>(u"WeatherSourceManager");
  if (!manager) return nullptr;
  const INT32 count = manager->GetCount();
  INT32 seen = 0;
  // Identifiers may have gaps; the walk ends once every source was seen. The bound keeps a
  // manager whose count and identifiers disagree from walking forever.
  for (INT32 id = 1; seen < count && id < 0x10000; ++id) {
    IWeatherSource* source = manager->GetSourceById(id);
    if (!source) continue;
    ++seen;
    if (locationType >= 0 && locationType < 32 && source->GetDefaultCodeType() == locationType) return source;
    if (name && *name && source->GetName() && _wcsicmp(source->GetName(), name) == 0) return source;
  }
  return nullptr;
}

BOOL SetDefaultSource(CFavoriteCity* city) {
  if (!city) return FALSE;
  auto* manager = GetWeatherGlobals().CreateObjectAs<IWeatherSourceManager>(u"WeatherSourceManager");
  if (!manager) return FALSE;
  IWeatherSource* source = lstrcmpiW(city->GetShortCountry(), u"US") == 0
                               ? FindSourceByTypeOrName(-1, NWS_SOURCE_NAME)
                               : manager->GetSourceById(1);
  if (!source) return FALSE;
  const CString code = BuildCityCode(city, source->GetDefaultCodeType());
  if (code.IsEmpty()) return FALSE;
  if (!city->SetSource(static_cast<DWORD>(source->GetId()), TRUE, code)) return FALSE;
  city->ChosenSource = static_cast<DWORD>(source->GetId());
  return TRUE;
}

void NotifyToday() {
  if (HWND today = GetTodayWindow()) PostMessageW(today, WM_USER + 5, 1, 0);
}
