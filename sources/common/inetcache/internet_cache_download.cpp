// The download of one answer into "00000" and its end: stored in the file cache and announced.
#include "filecache/cache_folder.h"
#include "http/requests_queue.h"
#include "inetcache/internet_cache.h"
#include "inetcache/internet_cache_scope.h"

#include <win/files.h>

#include <chrono>
#include <vector>

namespace {
// How long an event waits for the requester to record an id it has just been given. The
// requester only needs the cache's lock for that, so this ends at once in practice.
constexpr std::chrono::milliseconds kRegistrationWait{1000};
}  // namespace

BOOL CInternetCache::OnHttpEvent(DWORD result, DWORD requestId, DWORD event, DWORD value1, DWORD, const void* data,
                                 DWORD size) {
  switch (event) {
    case HTTP_EVENT_START:
      if (result != HTTP_STATUS_DONE) {
        CScope lock(m_lock);
        DiscardDownload();
        return TRUE;
      }
      if (BeginDownload(requestId)) return TRUE;
      {
        CScope lock(m_lock);
        DiscardDownload();
      }
      return FALSE;
    case HTTP_EVENT_CONTENT_TYPE: {
      CScope lock(m_lock);
      if (requestId == m_downloadId) m_announcedLength = value1;
      m_contentType.Empty();
      const WCHAR* text = static_cast<const WCHAR*>(data);
      for (DWORD i = 0; text && i < size / sizeof(WCHAR) && text[i]; ++i) m_contentType += text[i];
      return TRUE;
    }
    case HTTP_EVENT_CHUNK:
      if (result != HTTP_STATUS_DONE) {
        CScope lock(m_lock);
        DiscardDownload();
        return TRUE;
      }
      if (WriteChunk(requestId, data, size)) return TRUE;
      {
        CScope lock(m_lock);
        DiscardDownload();
      }
      return FALSE;
    case HTTP_EVENT_FINISHED:
      EndDownload(requestId, result);
      return TRUE;
    default:
      return TRUE;
  }
}

bool CInternetCache::IsKnown(DWORD id) const {
  return m_requests.LookupPtr(id) != nullptr || m_refreshes.LookupPtr(id) != nullptr;
}

bool CInternetCache::WaitUntilKnown(DWORD id, CScope& held) {
  // Woken by the registration's end, not by looking again and again: a loaded machine stretches
  // every look, and the time limit is a time, not a number of looks.
  m_registrationEnded.wait_for(held, kRegistrationWait, [&] { return IsKnown(id) || m_registering == 0; });
  return IsKnown(id);
}

BOOL CInternetCache::BeginDownload(DWORD id) {
  // The folder is read before the cache's lock is taken: the file cache's lock is never taken
  // inside this one's, so an owner holding the file cache's lock cannot deadlock with us.
  const CString folder = GetFolder();
  const DWORD limit = GetMaxTotalSize();
  CScope lock(m_lock);
  if (!WaitUntilKnown(id, lock) || folder.IsEmpty() || !CreateFolderPath(folder)) return FALSE;
  DiscardDownload();
  m_downloadPath = folder + u"00000";
  if (!m_download.Open(m_downloadPath, QOR_STREAM_WRITE, 0)) return FALSE;
  m_downloadId = id;
  m_downloadSize = 0;
  m_downloadLimit = limit;
  m_announcedLength = 0;
  m_contentType.Empty();
  return TRUE;
}

BOOL CInternetCache::WriteChunk(DWORD id, const void* data, DWORD size) {
  CScope lock(m_lock);
  if (id != m_downloadId || m_download.GetHandle() == INVALID_HANDLE_VALUE) return FALSE;
  // Bytes past what the cache may hold, or past what the server announced, are not written: a
  // chunked or endless answer would otherwise fill the device's storage.
  const unsigned long long total = static_cast<unsigned long long>(m_downloadSize) + size;
  if ((m_downloadLimit && total > m_downloadLimit) || (m_announcedLength && total > m_announcedLength)) return FALSE;
  if (size != 0 && !m_download.Write(data, size)) return FALSE;
  m_downloadSize = static_cast<DWORD>(total);
  return TRUE;
}

void CInternetCache::EndDownload(DWORD id, DWORD status) {
  // Until the worker unlinks it, the ended request still counts as pending for its URL, and a
  // request for the same URL made meanwhile (a receiver asking again at once) would be merged
  // into it and never served. Marking it ended here, on the worker inside its last event, lets
  // such a request be queued afresh.
  GetRequestsQueue()->RemoveRequest(id, FALSE);
  INT_FILE_INFO target;
  bool known = false;
  CString file;
  {
    CScope lock(m_lock);
    bool complete = false;
    if (id == m_downloadId && m_download.GetHandle() != INVALID_HANDLE_VALUE) {
      complete = m_download.Flush() != FALSE;
      m_download.Close();
      file = m_downloadPath;
    }
    m_downloadId = 0;
    if (WaitUntilKnown(id, lock)) {
      known = true;
      if (const CACHE_FILE_REC* record = m_refreshes.LookupPtr(id)) {
        target.number = record->number;
        target.group = record->group;
        target.extra = record->extra;
        target.url = record->name;
      } else {
        target = *m_requests.LookupPtr(id);
      }
      // The request has ended whatever its status; its id is not served again.
      m_refreshes.RemoveKey(id);
      m_requests.RemoveKey(id);
    }
    // An answer that did not reach the file whole is no answer.
    if (status == HTTP_STATUS_DONE && !complete) status = HTTP_STATUS_REFUSED;
  }

  DWORD number = target.number;
  DWORD group = target.group;
  if (known && status == HTTP_STATUS_DONE) {
    const DWORD stored = AddFile(target.group, target.extra, target.url, file, target.number);
    if (stored) {
      number = stored;
      if (group == 0) group = stored;
    } else {
      status = HTTP_STATUS_REFUSED;
    }
  }
  {
    CScope lock(m_lock);
    if (!file.IsEmpty() && IsExistingFile(file)) DeleteFileW(file);
    if (file == m_downloadPath) m_downloadPath.Empty();
  }
  if (known) Announce(number, group, status);
}

// With m_lock held.
void CInternetCache::DiscardDownload() {
  if (m_download.GetHandle() != INVALID_HANDLE_VALUE) m_download.Close();
  if (!m_downloadPath.IsEmpty()) DeleteFileW(m_downloadPath);
  m_downloadPath.Empty();
  m_downloadId = 0;
}

void CInternetCache::Announce(DWORD number, DWORD group, DWORD result) {
  std::vector<IInternetCacheReceiveCallback*> receivers;
  {
    CScope lock(m_lock);
    DWORD cursor = m_receivers.GetStartPosition();
    while (const auto* entry = m_receivers.NextEntry(cursor)) receivers.push_back(entry->key);
  }
  for (IInternetCacheReceiveCallback* receiver : receivers) receiver->OnFileReceived(number, group, 0, result);
}
