// A file cache that fills itself from the network. An owner asks for a URL; the download is
// queued with the process's HTTP request queue, written into "00000" in the cache folder while
// it arrives, stored under a number with the URL as its name, and announced to the receivers.
// The queue serves one request at a time, so one download file serves every download. An
// answer is refused as soon as it passes the cache's size limit (it could never be kept) or the
// length its server announced.
//
// Events arrive on the queue's worker thread and the receivers are called there; owners call
// from their own thread. The cache's lock guards the maps and the download file; the file
// cache's lock guards the index.
#pragma once

#include "filecache/file_cache.h"
#include "http/http_request.h"
#include "inetcache/internet_cache_receiver.h"
#include "maps/scalar_map.h"
#include "streams/file_stream.h"

#include <condition_variable>

class CInternetCache : public CFileCache, public IHttpClientCallback, public IInternetCacheReceiveCallback {
 public:
  // Method "GET", no request flags, downloads on.
  CInternetCache();
  // Withdraws this cache from the queue (no event reaches it afterwards), deletes "00000".
  ~CInternetCache() override;

  // Switching off cancels every download of this cache and refuses new ones until it is
  // switched on again; then as CFileCache::Enable.
  BOOL Enable(BOOL on, LPCWSTR folder) override;

  // Method and request flags of every later download.
  void SetRequestMethod(LPCWSTR method, DWORD flags);
  // Registers a receiver (null is ignored; one registration per object).
  void AddReceiver(IInternetCacheReceiveCallback* callback);

  // Queues a download of url, to be stored under `number` (0: a new number) with the group and
  // extra word. Asking again for a URL still pending downloads it once. FALSE when downloads are
  // off or the queue refuses.
  BOOL RequestFile(DWORD number, DWORD group, DWORD extra, LPCWSTR url);
  // Downloads a cached file again from the URL it was recorded with, keeping its number, group
  // and extra word. FALSE for an unknown number.
  BOOL RefreshFile(DWORD number);
  // Cancels this cache's downloads, then refreshes every file of the group. FALSE (and nothing
  // cancelled) when the group has no file; otherwise TRUE when at least one was queued.
  BOOL RefreshGroup(DWORD group);
  // Cancels every download of this cache in the queue and forgets them.
  void CancelAll();
  // Withdraws this cache from the queue: once this returns no download event reaches it, even
  // one being delivered on the queue's thread meanwhile. A derived cache calls it first in its
  // destructor, before its own members go (this class's destructor would come too late).
  void StopEvents();

  BOOL OnHttpEvent(DWORD result, DWORD requestId, DWORD event, DWORD value1, DWORD value2, const void* data,
                   DWORD size) override;
  // Derived caches that want the announcements register themselves with AddReceiver; this
  // default does nothing.
  void OnFileReceived(DWORD number, DWORD group, DWORD reserved, DWORD result) override;

 private:
  class CScope;
  BOOL Queue(LPCWSTR url, DWORD* id);
  bool IsKnown(DWORD id) const;
  // With the cache's lock held once, through `held`: waits until the id is recorded or no
  // registration is open, for at most a second; whether the id is known.
  bool WaitUntilKnown(DWORD id, CScope& held);
  // Ends a registration that Queue began, with the lock held, and wakes the events waiting for it.
  void EndRegistration();
  BOOL BeginDownload(DWORD id);
  BOOL WriteChunk(DWORD id, const void* data, DWORD size);
  void EndDownload(DWORD id, DWORD status);
  void DiscardDownload();
  void Announce(DWORD number, DWORD group, DWORD result);

  CString m_method;
  DWORD m_flags = 0;
  bool m_downloads = true;
  CScalarMap<DWORD, INT_FILE_INFO> m_requests;
  CScalarMap<DWORD, CACHE_FILE_REC> m_refreshes;
  CScalarMap<IInternetCacheReceiveCallback*, DWORD> m_receivers;
  int m_registering = 0;  // RequestFile calls between queueing and recording their id
  // Told whenever a registration ends; waited on with m_lock.
  std::condition_variable_any m_registrationEnded;
  CFileStream m_download;
  CString m_downloadPath;
  DWORD m_downloadId = 0;
  DWORD m_downloadSize = 0;       // bytes written to "00000" so far
  DWORD m_downloadLimit = 0;      // the cache's size limit when the download began; 0 = none
  DWORD m_announcedLength = 0;    // the answer's Content-Length; 0 = not announced
  CString m_contentType;
  mutable CRITICAL_SECTION m_lock;
};
