#include "commands/ClientReplies.h"

#include "commands/CommandIds.h"
#include "registry/mutex_lock.h"
#include "streams/byte_storage.h"

CClientReplies::CClientReplies(CWeatherStore& store, CClientWindows& clientWindows)
    : m_store(store), m_clientWindows(clientWindows) {}

bool CClientReplies::Send(HWND client, ULONG_PTR kind, const void* bytes, DWORD size) {
  if (client == nullptr || !IsWindow(client)) return false;
  return SendToWindow(client, kind, bytes, size);
}

bool CClientReplies::SendToWindow(HWND client, ULONG_PTR kind, const void* bytes, DWORD size) {
  CHiddenWindow* window = m_commandWindow.load();
  if (window == nullptr) return false;
  CMutexLock mutex(kWeatherSendMutex);
  if (!mutex.IsHeld()) return false;
  // The target is named for this one send: the worker and internal threads both send from the
  // command window, and a target shared between them could change under either.
  window->SendCopyData(client, kind, bytes, size);
  return true;
}

bool CClientReplies::SendForecast(HWND client, UINT32 requestId) {
  if (requestId == 0 || m_commandWindow.load() == nullptr || client == nullptr || !IsWindow(client)) return false;
  CByteStorage saved;
  if (!m_store.SaveForecast(requestId, &saved)) return false;
  // The window was looked up above: asking again reads another process's record for nothing.
  return SendToWindow(client, WEATHER_REPLY_DATA, saved.GetBuffer(), saved.GetSize());
}

void CClientReplies::SendClientForecasts(HWND client, UINT32 clientId) {
  if (client == nullptr || clientId == 0) return;
  CIdSet requests;
  m_store.GetClientRequests(clientId, requests);
  for (UINT32 requestId : requests) SendForecast(client, requestId);
}

bool CClientReplies::SendNotice(HWND client, INT32 notice) {
  const BYTE bytes[4] = {static_cast<BYTE>(notice), static_cast<BYTE>(notice >> 8), static_cast<BYTE>(notice >> 16),
                         static_cast<BYTE>(notice >> 24)};
  return Send(client, WEATHER_REPLY_NOTICE, bytes, sizeof bytes);
}

void CClientReplies::BroadcastNotice(INT32 notice) {
  for (HWND client : m_clientWindows.AllWindows()) SendNotice(client, notice);
}
