// The service's update runs: which requests a run takes, whether each is due, fetching the due
// ones through their source, storing the results and sending them to the attached clients,
// with notice 0 before the first fetch and notice 1 at the end. Runs execute on the worker
// window's thread, one at a time; the sends come from the command window.
#pragma once

#include <win/types.h>

#include "commands/ClientReplies.h"
#include "commands/ClientWindows.h"
#include "interfaces/IWeatherData.h"
#include "interfaces/IWeatherSourceManager.h"
#include "store/WeatherStore.h"
#include "template/TemplateCompiler.h"
#include "template/TemplateVocabulary.h"
#include "window/hidden_window.h"

#include <atomic>
#include <memory>
#include <mutex>

// Status words this engine writes into a request's data.
enum : INT32 {
  WEATHER_STATUS_NO_SOURCE = 1,
  WEATHER_STATUS_TEMPLATE_FAILED = 4,
  WEATHER_STATUS_TIMED_OUT = 7,
  WEATHER_STATUS_PROVIDER_FAILED = 11,
};

class CWeatherDownloader {
 public:
  CWeatherDownloader();
  ~CWeatherDownloader();
  CWeatherDownloader(const CWeatherDownloader&) = delete;
  CWeatherDownloader& operator=(const CWeatherDownloader&) = delete;

  // One run, unless a run is in progress (then nothing; the selection is cleared when the
  // running one ends).
  void Run(bool forced, bool scheduled);
  // Limit the next run to one request, or to one client's requests.
  void SelectRequest(UINT32 requestId);
  void SelectClient(UINT32 clientId);

  // The request's stored data to the client window (dwData 0); false when nothing was sent.
  bool NotifyClient(HWND client, UINT32 requestId);
  // The notice (dwData 1) to every attached client window.
  void BroadcastNotice(INT32 notice);

  // Set by the service when it starts, and cleared (null) when it stops.
  void SetCommandWindow(CHiddenWindow* window);
  void SetClientWindows(CClientWindows* windows);

  bool IsRunning() const { return m_running.load(); }

 private:
  void ProcessRequests();
  void FetchRequest(const REQUEST_REC& request, IWeatherData* data);
  void FetchFromLibrary(IWeatherSource* source, const REQUEST_REC& request, IWeatherData* data);
  void FetchFromTemplate(IWeatherSource* source, const REQUEST_REC& request, IWeatherData* data);
  // The request's stored data to the window of every attached client that holds it.
  void SendToHolders(UINT32 requestId);

  std::atomic<bool> m_running{false};
  INT32 m_mode = 0;
  bool m_forced = false;
  bool m_scheduled = false;
  std::atomic<UINT32> m_selectedRequest{0};
  std::atomic<UINT32> m_selectedClient{0};

  CTemplateVocabulary m_vocabulary;
  CTemplateCompiler m_compiler;
  IWeatherSourceManager* m_sources = nullptr;

  // The replies are made when the client-window map is set; the lock keeps them alive while a
  // send from the worker or internal thread is under way and the service stops.
  std::mutex m_repliesLock;
  CHiddenWindow* m_commandWindow = nullptr;
  CClientWindows* m_clientWindows = nullptr;
  std::unique_ptr<CClientReplies> m_replies;
};

// The process's engine, made on first use.
CWeatherDownloader& GetWeatherDownloader();
