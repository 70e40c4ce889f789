#include "inetcache/internet_cache.h"

#include "http/requests_queue.h"
#include "inetcache/internet_cache_scope.h"

#include <win/files.h>

#include <vector>

CInternetCache::CInternetCache() : m_method(u"GET") {
  InitializeCriticalSection(&m_lock);
  // The process-wide queue is built now, so that it outlives a cache that lives until exit.
  GetRequestsQueue();
}

CInternetCache::~CInternetCache() {
  StopEvents();
  const CString folder = GetFolder();
  {
    CScope lock(m_lock);
    DiscardDownload();
    if (!folder.IsEmpty()) DeleteFileW(folder + u"00000");
    m_requests.RemoveAll();
    m_refreshes.RemoveAll();
    m_receivers.RemoveAll();
  }
  DeleteCriticalSection(&m_lock);
}

BOOL CInternetCache::Enable(BOOL on, LPCWSTR folder) {
  if (!on) CancelAll();
  {
    CScope lock(m_lock);
    m_downloads = on != FALSE;
  }
  return CFileCache::Enable(on, folder);
}

void CInternetCache::SetRequestMethod(LPCWSTR method, DWORD flags) {
  CScope lock(m_lock);
  m_method = method ? method : u"";
  m_flags = flags;
}

void CInternetCache::AddReceiver(IInternetCacheReceiveCallback* callback) {
  if (!callback) return;
  CScope lock(m_lock);
  m_receivers.SetAt(callback, 1);
}

void CInternetCache::OnFileReceived(DWORD, DWORD, DWORD, DWORD) {}

// The queue is asked without the cache's lock held: its worker holds the queue's callbacks lock
// when it calls OnHttpEvent, which takes the cache's lock. An event may therefore arrive before
// the id is recorded; m_registering tells OnHttpEvent to wait for it.
BOOL CInternetCache::RequestFile(DWORD number, DWORD group, DWORD extra, LPCWSTR url) {
  DWORD id = 0;
  if (!Queue(url, &id)) return FALSE;
  INT_FILE_INFO info;
  info.number = number;
  info.group = group;
  info.extra = extra;
  info.url = url;
  CScope lock(m_lock);
  m_requests.SetAt(id, info);
  EndRegistration();
  return TRUE;
}

BOOL CInternetCache::RefreshFile(DWORD number) {
  CACHE_FILE_REC record;
  if (!GetFileInfo(number, record, FALSE)) return FALSE;
  DWORD id = 0;
  if (!Queue(record.name, &id)) return FALSE;
  CScope lock(m_lock);
  m_refreshes.SetAt(id, record);
  EndRegistration();
  return TRUE;
}

// On success the caller records the id and ends the registration it began here.
BOOL CInternetCache::Queue(LPCWSTR url, DWORD* id) {
  CString method;
  DWORD flags = 0;
  {
    CScope lock(m_lock);
    if (!m_downloads || !url || !*url) return FALSE;
    method = m_method;
    flags = m_flags;
    ++m_registering;
  }
  *id = GetRequestsQueue()->AddRequest(url, nullptr, nullptr, method, u"", u"", flags, this);
  if (*id == 0) {
    CScope lock(m_lock);
    EndRegistration();
    return FALSE;
  }
  return TRUE;
}

void CInternetCache::EndRegistration() {
  --m_registering;
  m_registrationEnded.notify_all();
}

BOOL CInternetCache::RefreshGroup(DWORD group) {
  std::vector<DWORD> numbers;
  GetFileNumbers(numbers, group);
  if (group == 0 || numbers.empty()) return FALSE;
  CancelAll();
  BOOL queued = FALSE;
  for (DWORD number : numbers)
    if (RefreshFile(number)) queued = TRUE;
  return queued;
}

// Under the queue's callbacks lock, which its thread holds while it delivers an event.
void CInternetCache::StopEvents() { GetRequestsQueue()->RemoveCallback(this); }

void CInternetCache::CancelAll() {
  std::vector<DWORD> ids;
  {
    CScope lock(m_lock);
    DWORD cursor = m_requests.GetStartPosition();
    while (const auto* entry = m_requests.NextEntry(cursor)) ids.push_back(entry->key);
    cursor = m_refreshes.GetStartPosition();
    while (const auto* entry = m_refreshes.NextEntry(cursor)) ids.push_back(entry->key);
    m_requests.RemoveAll();
    m_refreshes.RemoveAll();
  }
  if (ids.empty()) return;
  GetRequestsQueue()->CancelRequests(ids.data(), static_cast<DWORD>(ids.size()));
  // A cancelled download gets no further events, so its file is dropped here.
  CScope lock(m_lock);
  for (DWORD id : ids)
    if (id == m_downloadId) DiscardDownload();
}
