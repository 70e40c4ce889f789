/*
 * Runs a forecast update. A run gathers the requests to consider: one selected request, one
 * client's requests, or all of them. It checks each against the due rules using a private copy of
 * its stored data. Each due request is fetched through a provider library or a compiled template
 * into a fresh data object, which is handed to the store. After the loop, each fetched forecast is
 * sent to the clients holding that request, with notices 0 and 1 around the run when anything was
 * due. The reply and client-window state is shared across threads under m_repliesLock.
 */
#include "engine/WeatherDownloader.h"
#include "trace/ServiceTrace.h"

#include <win/device.h>
#include <win/kernel.h>

#include "component/qor_component.h"
#include "handset/screen_helpers.h"
#include "engine/DueRules.h"
#include "engine/TemplateLoader.h"
#include "objects/Exports.h"
#include "servicesettings/service_settings.h"
#include "streams/byte_storage.h"
#include "template/TemplateInterpreter.h"
#include "template/TemplateServiceHost.h"

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr INT32 kStatusDone = 3;

// A reference held for a scope.
template <class I>
class CHeld {
 public:
  // Adds its own reference. A caller holding a creation reference releases it once this holds the
  // object, as ProcessRequests does.
  explicit CHeld(I* object) : m_object(object) {
    if (m_object) m_object->AddRef();
  }
  ~CHeld() {
    if (m_object) m_object->Release();
  }
  CHeld(const CHeld&) = delete;
  CHeld& operator=(const CHeld&) = delete;
  I* get() const { return m_object; }
  I* operator->() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  I* m_object;
};

// The stored forecast as a private copy: the command thread may replace or drop the store's own
// object while a run reads it.
IWeatherData* CopyOfStored(CWeatherStore& store, UINT32 requestId) {
  CByteStorage saved;
  if (!store.SaveForecast(requestId, &saved)) return nullptr;
  IWeatherData* copy = CreateWeatherData();
  if (copy == nullptr) return nullptr;
  // The copy starts with one reference, which goes to the caller.
  copy->AddRef();
  saved.Seek(0);
  // A copy that fails to load is dropped, and the caller treats the request as having nothing
  // stored.
  if (copy->Load(&saved) != S_OK) {
    copy->Release();
    return nullptr;
  }
  return copy;  // with the caller's reference
}

// The city code in the system code page, for templates.
std::string NarrowCityCode(const CString& code) {
  // The first call, with length -1, sizes the buffer including the terminating null; the second
  // call fills it. The resize then drops that null, so "AB" gives size 3 and a string of length 2.
  const int size = WideCharToMultiByte(CP_ACP, 0, code, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, code, -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<size_t>(size - 1));
  return out;
}

void SetNow(IWeatherData* data) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  data->SetTime(&now);
}

}  // namespace

// The compiler is given the vocabulary's address in the initialiser list, and the vocabulary is
// built in the constructor body before any compile.
CWeatherDownloader::CWeatherDownloader() : m_compiler(&m_vocabulary) { m_vocabulary.Build(); }

CWeatherDownloader::~CWeatherDownloader() = default;

void CWeatherDownloader::SetCommandWindow(CHiddenWindow* window) {
  std::lock_guard<std::mutex> lock(m_repliesLock);
  m_commandWindow = window;
  // An existing reply sender is pointed at the new window too.
  if (m_replies) m_replies->SetCommandWindow(window);
}

void CWeatherDownloader::SetClientWindows(CClientWindows* windows) {
  std::lock_guard<std::mutex> lock(m_repliesLock);
  m_clientWindows = windows;
  m_replies.reset();
  if (windows != nullptr) {
    // Replacing the client windows rebuilds the reply sender around them. Null leaves no sender,
    // and every send then returns early.
    m_replies = std::make_unique<CClientReplies>(GetWeatherStore(), *windows);
    m_replies->SetCommandWindow(m_commandWindow);
  }
}

void CWeatherDownloader::SendToHolders(UINT32 requestId) {
  // Clients are read from the store before the lock is taken, so the lock covers only the window
  // lookups and sends.
  CIdSet clients;
  GetWeatherStore().GetRequestClients(requestId, clients);
  // The windows are looked up under the lock: the service may be stopping and take its
  // client-window map away.
  std::lock_guard<std::mutex> lock(m_repliesLock);
  if (!m_replies || m_commandWindow == nullptr || m_clientWindows == nullptr) return;
  for (UINT32 clientId : clients) {
    HWND window = m_clientWindows->WindowOf(clientId);
    // A client with no window is skipped.
    if (window != nullptr) m_replies->SendForecast(window, requestId);
  }
}

bool CWeatherDownloader::NotifyClient(HWND client, UINT32 requestId) {
  std::lock_guard<std::mutex> lock(m_repliesLock);
  if (!m_replies || m_commandWindow == nullptr) return false;
  return m_replies->SendForecast(client, requestId);
}

void CWeatherDownloader::BroadcastNotice(INT32 notice) {
  std::lock_guard<std::mutex> lock(m_repliesLock);
  if (!m_replies || m_commandWindow == nullptr) return;
  m_replies->BroadcastNotice(notice);
}

void CWeatherDownloader::SelectRequest(UINT32 requestId) {
  // Selecting a request clears any client selection, and the reverse. Both selections are cleared
  // at the end of Run.
  m_selectedClient = 0;
  m_selectedRequest = requestId;
}

void CWeatherDownloader::SelectClient(UINT32 clientId) {
  m_selectedRequest = 0;
  m_selectedClient = clientId;
}

void CWeatherDownloader::Run(bool forced, bool scheduled) {
  bool expected = false;
  // Only one run at a time: a call made while another run is in progress returns at once, without
  // waiting.
  if (!m_running.compare_exchange_strong(expected, true)) return;
  IWeatherSourceManager* sources = CreateWeatherSourceManager();
  if (sources != nullptr) {
    sources->AddRef();
    sources->Reload();
  }
  // The source manager is kept in m_sources only for the length of this run.
  m_sources = sources;
  m_forced = forced;
  m_scheduled = scheduled;
  // The mode is computed once per run, and every provider and template fetched in the run receives
  // it.
  m_mode = qor::ambrel::RunModeOf(forced, GetPhoneStatus(), GetServiceSettings().GetSchedule());
  const DWORD started = GetTickCount();
  qor::ambrel::Trace(qor::ambrel::TraceLevel::Events, "run started (%s%s)", forced ? "forced" : "when due",
                     scheduled ? ", scheduled" : "");
  ProcessRequests();
  qor::ambrel::Trace(qor::ambrel::TraceLevel::Events, "run finished in %lu ms",
                     static_cast<unsigned long>(GetTickCount() - started));
  m_sources = nullptr;
  if (sources != nullptr) sources->Release();
  m_selectedRequest = 0;
  m_selectedClient = 0;
  // Cleared last, so no new run starts before the selections are reset.
  m_running = false;
}

void CWeatherDownloader::ProcessRequests() {
  CWeatherStore& store = GetWeatherStore();
  CIdSet ids;
  // A selected request takes priority over a selected client, which takes priority over all
  // requests.
  if (const UINT32 request = m_selectedRequest.load(); request != 0) {
    ids.push_back(request);
  } else if (const UINT32 client = m_selectedClient.load(); client != 0) {
    store.GetClientRequests(client, ids);
  } else {
    store.GetAllRequests(ids);
  }
  std::vector<std::pair<UINT32, bool>> entries;
  entries.reserve(ids.size());
  // Each id is paired with a fetched flag, so the sends after the loop go only to requests fetched
  // in this run.
  for (UINT32 id : ids) entries.emplace_back(id, false);

  const UINT32 schedule = GetServiceSettings().GetSchedule();
  bool anyDue = false;
  bool timedOut = false;
  for (auto& [requestId, fetched] : entries) {
    REQUEST_REC request;
    if (!store.GetRequest(requestId, request)) continue;
    // A request with no stored forecast gets an empty object carrying its id, with status 0 and no
    // time. IsDue then finds it due, unless the run is scheduled with period 0.
    IWeatherData* stored = CopyOfStored(store, requestId);
    if (stored == nullptr) {
      stored = CreateWeatherData();
      if (stored == nullptr) continue;
      stored->AddRef();
      stored->SetRequestId(static_cast<INT32>(requestId));
    }
    CHeld<IWeatherData> current(stored);
    stored->Release();  // `current` holds it now

    SYSTEMTIME now{};
    // The time is read for each request, so in a long run each request is judged against the clock
    // when it is reached.
    GetLocalTime(&now);
    if (!qor::ambrel::IsDue(current.get(), m_forced, m_scheduled, schedule, now)) {
      qor::ambrel::Trace(qor::ambrel::TraceLevel::Detail, "request %u not due", static_cast<unsigned>(requestId));
      continue;
    }
    if (!anyDue) {
      anyDue = true;
      // Notice 0 goes out only once, before the first fetch of the run, and pairs with notice 1 at
      // the end.
      BroadcastNotice(0);
    }

    // The fetch fills a fresh object that starts as the stored one stands (a library that
    // can't be loaded leaves it so); the store merges it into what it holds.
    IWeatherData* fresh = CreateWeatherData();
    if (fresh == nullptr) continue;
    CHeld<IWeatherData> result(fresh);
    result->SetRequestId(static_cast<INT32>(requestId));
    result->SetStatus(current->GetStatus());
    SYSTEMTIME storedTime{};
    INT32 hasTime = 0;
    current->GetTime(&storedTime, &hasTime);
    if (hasTime) result->SetTime(&storedTime);

    const DWORD fetchStarted = GetTickCount();
    // Once one fetch times out, the remaining due requests are marked timed out without being
    // fetched.
    if (timedOut) {
      result->SetStatus(WEATHER_STATUS_TIMED_OUT);
    } else {
      FetchRequest(request, result.get());
      if (result->GetStatus() == WEATHER_STATUS_TIMED_OUT) timedOut = true;
    }
    if (qor::ambrel::TraceOn(qor::ambrel::TraceLevel::Events)) {
      // The trace line is built only when event tracing is on. city is a scratch buffer for
      // TraceText.
      char city[256];
      qor::ambrel::Trace(qor::ambrel::TraceLevel::Events, "fetch request %u: source %u, city \"%s\": status %d, %d items, %lu ms",
                         static_cast<unsigned>(requestId), static_cast<unsigned>(request.sourceId),
                         qor::ambrel::TraceText(request.cityCode.GetString(), city), static_cast<int>(result->GetStatus()),
                         static_cast<int>(result->GetCount()), static_cast<unsigned long>(GetTickCount() - fetchStarted));
    }
    // Set even when the fetch failed or was skipped after a timeout, so the store records the
    // status and the holders are sent the result.
    fetched = true;
    store.StoreFetched(result.get());
  }

  for (const auto& [requestId, fetched] : entries) {
    if (fetched) SendToHolders(requestId);
  }
  if (anyDue) BroadcastNotice(1);
}

void CWeatherDownloader::FetchRequest(const REQUEST_REC& request, IWeatherData* data) {
  // Both a missing manager and an unknown source id end as WEATHER_STATUS_NO_SOURCE.
  IWeatherSource* found = m_sources ? m_sources->GetSourceById(static_cast<INT32>(request.sourceId)) : nullptr;
  if (found == nullptr) {
    data->SetStatus(WEATHER_STATUS_NO_SOURCE);
    return;
  }
  CHeld<IWeatherSource> source(found);
  switch (source->GetCodeType()) {
    case WEATHER_CODE_TYPE_DLL:
      FetchFromLibrary(source.get(), request, data);
      break;
    case WEATHER_CODE_TYPE_TPL:
      FetchFromTemplate(source.get(), request, data);
      break;
    default:
      data->SetStatus(WEATHER_STATUS_NO_SOURCE);
      break;
  }
}

void CWeatherDownloader::FetchFromLibrary(IWeatherSource* source, const REQUEST_REC& request, IWeatherData* data) {
  // Loaded for this fetch only, so that a provider library replaced on the device is picked up
  // by the next run.
  CQorComponent library;
  if (FAILED(library.Load(source->GetFile(), COMPONENT_LOAD_BY_PATH))) return;
  IWeatherProvider* made = library.CreateObjectAs<IWeatherProvider>(u"WeatherProvider");
  if (made == nullptr) {
    data->SetStatus(WEATHER_STATUS_NO_SOURCE);
    return;
  }
  // Declared after library, so the provider is released before the library object is destroyed.
  CHeld<IWeatherProvider> provider(made);
  provider->SetParam(m_mode);
  if (provider->GetWeather(request.cityCode, source->GetDefaultCodeType(), data) != S_OK)
    data->SetStatus(WEATHER_STATUS_PROVIDER_FAILED);
  // Only a fetch that ends done gets the current local time. Any other status keeps the earlier
  // fetch time copied from the stored data.
  if (data->GetStatus() == kStatusDone) SetNow(data);
}

void CWeatherDownloader::FetchFromTemplate(IWeatherSource* source, const REQUEST_REC& request, IWeatherData* data) {
  CTemplateNode* program = nullptr;
  // m_forced decides whether a read or compile error is shown to the user.
  if (!qor::ambrel::LoadTemplate(source->GetFile(), m_forced, m_compiler, &program)) {
    data->SetStatus(WEATHER_STATUS_TEMPLATE_FAILED);
    return;
  }
  CTemplateServiceHost host;
  CTemplateInterpreter runtime(static_cast<DWORD>(m_mode), &host);
  const std::string cityCode = NarrowCityCode(request.cityCode);
  runtime.Run(program, cityCode.c_str(), data);
  // The interpreter's final status becomes the data's status, whatever it is. A done run takes the
  // interpreter's today as its fetch time.
  data->SetStatus(static_cast<INT32>(runtime.GetStatus()));
  if (runtime.GetStatus() == kStatusDone) data->SetTime(&runtime.GetToday());
}

CWeatherDownloader& GetWeatherDownloader() {
  // One downloader per process, built on first use.
  static CWeatherDownloader downloader;
  return downloader;
}
