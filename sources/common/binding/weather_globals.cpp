#include "binding/weather_globals.h"

#include "cities/city_code.h"
#include "cities/favorite_city.h"
#include "component/program_links.h"
#include "interfaces/IWeatherSourceManager.h"

#include <win/text.h>
#include <win/window.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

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

// The thread of BeginLoad. At the process's end it is let go when the service still keeps it
// waiting; what it notes when it finishes is its own, so it may outlive this object.
class CBackgroundLoad {
 public:
  ~CBackgroundLoad() {
    if (!m_thread.joinable()) return;
    if (Finished())
      m_thread.join();
    else
      m_thread.detach();
  }

  // False when no thread could be started.
  bool Start(CWeatherGlobals& globals) {
    if (m_thread.joinable()) return true;
    try {
      m_thread = std::thread([state = m_state, &globals] {
        globals.Load();
        state->finished.store(true);
      });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  // Started and not finished: the thread may still be in the globals.
  bool Running() const { return m_thread.joinable() && !Finished(); }

 private:
  struct State {
    std::atomic<bool> finished{false};
  };
  bool Finished() const { return m_state->finished.load(); }

  const std::shared_ptr<State> m_state = std::make_shared<State>();
  std::thread m_thread;
};

CBackgroundLoad g_backgroundLoad;

}  // namespace

CWeatherGlobals& CWeatherGlobals::Instance() {
  struct Holder : CWeatherGlobals {};
  // Destroyed at the process's end, unless the background load still runs in it (a service
  // that does not answer keeps it waiting): then it only ends its part and is left for the
  // process's end to take.
  struct Keeper {
    Holder* instance = new Holder;
    ~Keeper() {
      if (g_backgroundLoad.Running())
        instance->UnloadAtEnd();
      else
        delete instance;
    }
  };
  static Keeper keeper;
  return *keeper.instance;
}

CWeatherGlobals& GetWeatherGlobals() { return CWeatherGlobals::Instance(); }

CWeatherGlobals::~CWeatherGlobals() { UnloadAtEnd(); }

HRESULT CWeatherGlobals::Load() { return Reload(); }

void CWeatherGlobals::BeginLoad() {
  CWeatherGlobals& globals = Instance();
  if (!g_backgroundLoad.Start(globals)) globals.Load();
}

void CWeatherGlobals::SetMainWindow(HWND window) {
  std::lock_guard<std::mutex> lock(m_attachment->lock);
  m_mainWindow = window;
  if (m_client) m_client->SetMainWindow(window);
}

CWeatherClient* CWeatherGlobals::GetClient() {
  std::lock_guard<std::mutex> lock(m_attachment->lock);
  return m_client.get();
}

void CWeatherGlobals::SetClientIdentity(LPCWSTR name, ClientMaker maker) {
  g_clientName.store(name);
  g_clientMaker.store(maker);
}

HRESULT CWeatherGlobals::RegisterClient() {
  // The attachment's round trips are made without the lock and touch nothing of the globals:
  // the program may end while a stalled service keeps them waiting.
  const std::shared_ptr<CAttachment> attachment = m_attachment;
  IWeatherServer* server = nullptr;
  CWeatherClient* client = nullptr;
  {
    std::unique_lock<std::mutex> lock(attachment->lock);
    if (!WaitForAttachment(*attachment, lock)) return E_ABORT;
    if (attachment->attached) return S_OK;
    server = ServerLocked();
    if (!server) return E_FAIL;
    if (!m_client) {
      const ClientMaker maker = g_clientMaker.load();
      CWeatherClient* made = maker ? maker(*this) : new (std::nothrow) CStampingClient(this, m_mainWindow);
      if (!made) return E_OUTOFMEMORY;
      made->AddRef();
      made->SetMainWindow(m_mainWindow);
      m_client.reset(made);
    }
    client = m_client.get();
    client->AddRef();
    server->AddRef();
    attachment->waiting = true;
  }
  const LPCWSTR name = g_clientName.load();
  INT32 cookie = 0;
  // The service keeps the names it was given: asking it to register the name again on every
  // start would only write what it has.
  HRESULT hr = server->Attach(client, name, &cookie);
  if (FAILED(hr)) {
    INT32 registered = 0;
    if (SUCCEEDED(server->RegisterClient(name, WEATHER_CLIENT_GROUP, &registered)))
      hr = server->Attach(client, name, &cookie);
  }
  {
    std::lock_guard<std::mutex> lock(attachment->lock);
    attachment->waiting = false;
    if (!attachment->abandoned) {
      attachment->attached = SUCCEEDED(hr) ? TRUE : FALSE;
      if (SUCCEEDED(hr)) m_clientCookie = cookie;
    }
    attachment->changed.notify_all();
  }
  client->Release();
  server->Release();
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
