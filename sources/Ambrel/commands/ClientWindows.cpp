/*
 * Keeps a two-way map between client ids and client windows under one mutex. Attach writes both
 * directions, and Detach finds the client through the window and removes both entries. Lookups
 * answer 0 or null for anything not attached.
 */
#include "commands/ClientWindows.h"

namespace {
// Passed as the size argument of both maps.
constexpr int kMapSizeBits = 5;
}

CClientWindows::CClientWindows() : m_clientWindows(kMapSizeBits), m_windowClients(kMapSizeBits) {}

UINT32 CClientWindows::ClientOf(HWND window) {
  std::lock_guard<std::mutex> lock(m_lock);
  const UINT32* id = m_windowClients.LookupPtr(window);
  return id != nullptr ? *id : 0;
}

HWND CClientWindows::WindowOf(UINT32 clientId) {
  std::lock_guard<std::mutex> lock(m_lock);
  HWND const* window = m_clientWindows.LookupPtr(clientId);
  return window != nullptr ? *window : nullptr;
}

void CClientWindows::Attach(UINT32 clientId, HWND window) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_clientWindows.SetAt(clientId, window);
  m_windowClients.SetAt(window, clientId);
}

bool CClientWindows::Detach(HWND window) {
  std::lock_guard<std::mutex> lock(m_lock);
  const UINT32* id = m_windowClients.LookupPtr(window);
  if (id == nullptr) return false;
  const UINT32 clientId = *id;
  // The client id is copied out before either removal, since the pointer points into a map that is
  // about to change.
  m_clientWindows.RemoveKey(clientId);
  m_windowClients.RemoveKey(window);
  return true;
}

std::vector<HWND> CClientWindows::AllWindows() {
  std::lock_guard<std::mutex> lock(m_lock);
  std::vector<HWND> windows;
  // NextEntry advances the cursor, and a cursor of 0 ends the walk.
  for (DWORD cursor = m_clientWindows.GetStartPosition(); cursor != 0;) {
    const auto* entry = m_clientWindows.NextEntry(cursor);
    if (entry != nullptr) windows.push_back(entry->value);
  }
  return windows;
}

void CClientWindows::Clear() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_clientWindows.RemoveAll();
  m_windowClients.RemoveAll();
}
