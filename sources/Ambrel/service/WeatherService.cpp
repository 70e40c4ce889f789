/*
 * Runs the service. The constructor loads the store and settings, then makes three windows: a
 * worker window that owns the schedule and network timers and runs updates and reloads, an
 * internal window that sends stored data to clients after a short delay, and last the command
 * window clients find by class, whose WM_COPYDATA goes to CWeatherCommands. The process-wide
 * downloader is given the command and client windows, and the destructor takes them back before
 * those windows stop. The network state lives in an atomic: a connect change can start a run, and
 * being offline skips scheduled ones.
 */
#include "service/WeatherService.h"
#include "trace/ServiceTrace.h"

#include <win/kernel.h>

#include "commands/CommandIds.h"
#include "engine/WeatherDownloader.h"
#include "objects/Exports.h"
#include "service/NetworkState.h"
#include "servicesettings/service_settings.h"
#include "store/WeatherStore.h"

namespace {

// Lets a client that just attached or added a request set itself up before its data arrives.
constexpr DWORD kSendDelayMs = 100;

}  // namespace

// Starting as NETWORK_UNKNOWN means the first network tick only records the state, because
// IsConnectChange refuses any change from unknown.
CWeatherService::CWeatherService()
    : m_commands(GetWeatherStore(), m_clientWindows), m_networkState(qor::ambrel::NETWORK_UNKNOWN) {
  GetWeatherStore().Load();
  GetServiceSettings().Load();

  m_commandWindow.SetCopyDataCallback(&CWeatherCommands::OnCopyData, &m_commands);
  m_workerWindow.SetMessageCallback(&CWeatherService::OnWorkerMessage, this);
  m_internalWindow.SetMessageCallback(&CWeatherService::OnInternalMessage, this);

  m_workerWindow.Create(kWeatherWorkerClass);
  m_internalWindow.Create();

  const HWND worker = m_workerWindow.GetWindowHandle();
  if (worker != nullptr) {
    // Without a worker window no timer is set, so no scheduled runs or network checks happen.
    SetTimer(worker, WEATHER_TIMER_SCHEDULE, kScheduleTimerMs, nullptr);
    SetTimer(worker, WEATHER_TIMER_NETWORK, kNetworkTimerMs, nullptr);
  }
  m_commands.SetWorkerWindow(worker);
  m_commands.SetInternalWindow(m_internalWindow.GetWindowHandle());
  // Clients find the service by this window and it answers on its own thread from the moment it
  // exists, so it comes last: made earlier, an update or a new request could be refused or left
  // unsent while the worker and internal windows were still being made.
  m_commandWindow.Create(kWeatherServiceClass);

  CWeatherDownloader& downloader = GetWeatherDownloader();
  // The downloader is given null when the command window wasn't made.
  downloader.SetCommandWindow(m_commandWindow.GetWindowHandle() != nullptr ? &m_commandWindow : nullptr);
  downloader.SetClientWindows(&m_clientWindows);
}

// Timers stop first so no tick runs during teardown. m_commands loses the worker and internal
// windows before they stop, so a command arriving meanwhile has no window to post to.
CWeatherService::~CWeatherService() {
  const HWND worker = m_workerWindow.GetWindowHandle();
  if (worker != nullptr) {
    KillTimer(worker, WEATHER_TIMER_SCHEDULE);
    KillTimer(worker, WEATHER_TIMER_NETWORK);
  }
  m_commands.SetWorkerWindow(nullptr);
  m_commands.SetInternalWindow(nullptr);
  // The engine outlives the service: it must stop sending from windows that are about to go.
  CWeatherDownloader& downloader = GetWeatherDownloader();
  downloader.SetCommandWindow(nullptr);
  downloader.SetClientWindows(nullptr);
  m_clientWindows.Clear();
  m_internalWindow.Stop();
  m_workerWindow.Stop();
  m_commandWindow.Stop();
}

// All of these run on the worker window's thread, one message at a time, so timer ticks, updates
// and reloads never overlap.
void CWeatherService::OnWorkerMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, void* context) {
  auto* self = static_cast<CWeatherService*>(context);
  switch (message) {
    case WM_TIMER:
      if (wParam == WEATHER_TIMER_SCHEDULE) self->OnScheduleTimer();
      else if (wParam == WEATHER_TIMER_NETWORK) self->CheckNetwork(qor::ambrel::GetNetworkState());
      break;
    case WM_WEATHER_UPDATE_DUE:
    case WM_WEATHER_UPDATE_ALL:
      self->OnUpdateMessage(message, wParam, lParam);
      break;
    case WM_WEATHER_RELOAD:
      self->OnReload();
      break;
    default:
      break;
  }
}

// wParam carries a request or client id, and lParam the client's window. Sleep blocks this
// window's thread, so queued sends each wait kSendDelayMs in turn.
void CWeatherService::OnInternalMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, void* context) {
  auto* self = static_cast<CWeatherService*>(context);
  const HWND client = reinterpret_cast<HWND>(lParam);
  switch (message) {
    case WM_WEATHER_SEND_REQUEST:
      Sleep(kSendDelayMs);
      if (client != nullptr && wParam != 0) GetWeatherDownloader().NotifyClient(client, static_cast<UINT32>(wParam));
      break;
    case WM_WEATHER_SEND_CLIENT:
      Sleep(kSendDelayMs);
      self->SendClientData(client, static_cast<UINT32>(wParam));
      break;
    default:
      break;
  }
}

// Notifies the client once for each request the store lists under its id.
void CWeatherService::SendClientData(HWND client, UINT32 clientId) {
  if (client == nullptr || clientId == 0) return;
  CIdSet requests;
  GetWeatherStore().GetClientRequests(clientId, requests);
  for (UINT32 requestId : requests) GetWeatherDownloader().NotifyClient(client, requestId);
}

void CWeatherService::OnScheduleTimer() {
  // Only the offline state skips a run; unknown and desktop still run. Settings are reloaded first
  // so a changed schedule is seen.
  if (m_networkState.load() == qor::ambrel::NETWORK_OFFLINE) return;
  GetServiceSettings().Load();
  GetWeatherDownloader().Run(false, true);
}

// A request id wins over a client id, and with both 0 nothing runs: wParam 3 and lParam 0 selects
// client 3. The message decides whether only due requests run.
void CWeatherService::OnUpdateMessage(UINT message, WPARAM clientId, LPARAM requestId) {
  CWeatherDownloader& downloader = GetWeatherDownloader();
  if (requestId != 0) downloader.SelectRequest(static_cast<UINT32>(requestId));
  else if (clientId != 0) downloader.SelectClient(static_cast<UINT32>(clientId));
  else return;
  downloader.Run(true, message == WM_WEATHER_UPDATE_DUE);
}

void CWeatherService::OnReload() {
  qor::ambrel::Trace(qor::ambrel::TraceLevel::Events, "settings and sources reloaded");
  GetServiceSettings().Load();
  IWeatherSourceManager* sources = CreateWeatherSourceManager();
  if (sources == nullptr) return;
  sources->AddRef();
  sources->Reload();
  sources->Release();
}

// exchange records the new state even when no run follows. Offline to online with the network bit
// set in the schedule starts a scheduled run. Desktop with that bit starts an unscheduled run.
// Unknown to online is only traced.
void CWeatherService::CheckNetwork(int newState) {
  const int old = m_networkState.exchange(newState);
  if (old != newState)
    qor::ambrel::Trace(qor::ambrel::TraceLevel::Events, "network: state %d (%s) -> %d (%s)", old,
                       qor::ambrel::NetworkStateName(old), newState, qor::ambrel::NetworkStateName(newState));
  if (!qor::ambrel::IsConnectChange(old, newState)) return;
  CServiceSettings& settings = GetServiceSettings();
  settings.Load();
  const qor::ambrel::NETWORK_RUN run = qor::ambrel::RunOnConnect(newState, settings.GetSchedule());
  qor::ambrel::Trace(qor::ambrel::TraceLevel::Events, "network: connected; %s", run.run ? "a run starts" : "no run");
  if (run.run) GetWeatherDownloader().Run(false, run.scheduled);
}
