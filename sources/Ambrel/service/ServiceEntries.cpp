// The device-service entries through which the service host runs this library as the service
// "QSW". The service has no stream interface: opening, reading, writing and seeking do nothing.
#include "objects/Exports.h"
#include "service/WeatherService.h"
#include "trace/ServiceTrace.h"

#include <mutex>
#include <new>

namespace {

constexpr DWORD kNothingDone = 0;

std::mutex g_serviceLock;
CWeatherService* g_service = nullptr;

}  // namespace

DWORD_PTR QSW_Init(DWORD_PTR /*context*/) {
  std::lock_guard<std::mutex> lock(g_serviceLock);
  if (g_service == nullptr) {
    // Without memory for the service the host still counts it as started; Deinit then has
    // nothing to stop.
    try {
      g_service = new CWeatherService();
      qor::ambrel::Trace(qor::ambrel::TraceLevel::Events, "started");
    } catch (const std::bad_alloc&) {
      g_service = nullptr;
      qor::ambrel::Trace(qor::ambrel::TraceLevel::Events, "not started: out of memory");
    }
  }
  return 1;
}

BOOL QSW_Deinit(DWORD_PTR /*deviceContext*/) {
  std::lock_guard<std::mutex> lock(g_serviceLock);
  if (g_service != nullptr) qor::ambrel::Trace(qor::ambrel::TraceLevel::Events, "stopping");
  delete g_service;
  g_service = nullptr;
  return 0;
}

DWORD_PTR QSW_Open(DWORD_PTR, DWORD, DWORD) { return kNothingDone; }

BOOL QSW_Close(DWORD_PTR) { return kNothingDone; }

DWORD QSW_Read(DWORD_PTR, LPVOID, DWORD) { return kNothingDone; }

DWORD QSW_Write(DWORD_PTR, LPCVOID, DWORD) { return kNothingDone; }

DWORD QSW_Seek(DWORD_PTR, LONG, WORD) { return kNothingDone; }

BOOL QSW_IOControl(DWORD_PTR, DWORD, PBYTE, DWORD, PBYTE, DWORD, PDWORD) { return 1; }
