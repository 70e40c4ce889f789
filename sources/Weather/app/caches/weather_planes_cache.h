// Animated weather images for the globe: per layer (a surface size) and kind (clouds, sky,
// temperatures, rain) an index document names a zip archive of BMP frames and says until when it
// holds. Both files are kept in a file cache; the archive is fetched again only when a new index
// brings another expiry. Frames are handed out one after another, round and round.
#pragma once

#include "inetcache/internet_cache.h"
#include "program/subscribers.h"
#include "window/timers_manager.h"
#include "window/unique_window_class.h"
#include "zip/unzippo.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CBitmapBuffer;

// HKEY_LOCAL_MACHINE value naming the image server ("http://host[:port]"), below the program's key.
#define IMAGE_SERVER_VALUE u"Image Server"

enum : DWORD { WEATHER_LAYER_CLOUDS = 0, WEATHER_LAYER_SKY, WEATHER_LAYER_TEMPERATURES, WEATHER_LAYER_RAINS, WEATHER_LAYER_KINDS };
// Cache variants of a layer's files.
enum : DWORD { WEATHER_PLANES_INDEX = 0, WEATHER_PLANES_ARCHIVE = 1 };

class IWeatherImageReady {
 public:
  // A file of the current layer was loaded (cache file number). A downloaded file is told on the
  // thread that initialised the cache; one loaded from the cache, on the thread that loaded it.
  virtual void OnImageReady(DWORD fileNumber) = 0;

 protected:
  ~IWeatherImageReady() = default;
};

class CWeatherPlanesCache : public CInternetCache, public ITimerCallback {
 public:
  CWeatherPlanesCache();
  ~CWeatherPlanesCache() override;

  BOOL Enable(BOOL on, LPCWSTR folder) override;
  // A new archive first closes the open one and its frames.
  DWORD AddFile(DWORD group, DWORD extra, LPCWSTR name, LPCWSTR sourcePath, DWORD number) override;
  DWORD AddData(DWORD group, DWORD extra, LPCWSTR name, const BYTE* data, DWORD size, DWORD number) override;

  // GET with request flags 3, at most 30 days and 20 MiB, the folder; the server from the settings.
  BOOL Init(LPCWSTR folder);
  // Points the cache at the folder and reads its index again. Another program may have cleared
  // the cache meanwhile; the open archive's file, held open here, outlived the clear: when the
  // index no longer lists it, the archive and its frames close and the file goes, so the layer is
  // fetched anew and no file is left that no index counts.
  BOOL SetFolder(LPCWSTR folder);
  void SetServer(LPCWSTR baseUrl);
  // Selects a layer (loading what the cache holds) and updates it when due. FALSE for layer 0 or
  // a kind of 4 or more.
  BOOL SetLayer(DWORD layerId, DWORD kind);
  // Fetches the index when its expiry passed (or at once when forced).
  void Update(BOOL force);
  // Loads the file and tells the subscribers.
  BOOL LoadFile(DWORD number, DWORD variant, BOOL notify);
  // The next frame into the bitmap (which then owns it) and its time; FALSE without frames. A
  // frame larger than the layer's frames can be is skipped (it counts as taken).
  BOOL GetFrameBitmap(CBitmapBuffer* bitmap, SYSTEMTIME* time);
  // The next frame as GetFrameBitmap hands it out, shared, and its time; null without frames. A
  // frame is read from the archive the first time it comes round and kept, decoded, while the
  // archive stays open (up to kKeptFramesBytes in all): frames shown round and round are not
  // read and decrypted again each time. The frame is not to be written into.
  std::shared_ptr<CBitmapBuffer> GetFrame(SYSTEMTIME* time);
  // Lets go of the kept frames (nobody shows them for now).
  void DropKeptFrames();
  static constexpr size_t kKeptFramesBytes = 32u << 20;
  // The download time of the layer's cached archive.
  BOOL GetLayerTime(DWORD layerId, DWORD kind, SYSTEMTIME* time);
  void Advise(IWeatherImageReady* sink);
  void Unadvise(IWeatherImageReady* sink);
  CString BuildIndexUrl(DWORD layerId, DWORD kind) const;

  BOOL IsUpdatePending() const { return m_updatePending.load(); }
  // Received and announced sizes of the download under way.
  void GetProgress(DWORD* received, DWORD* total) const;
  SYSTEMTIME GetExpiry(DWORD kind) const;

  void OnTimer(UINT id) override;
  void OnFileReceived(DWORD number, DWORD group, DWORD reserved, DWORD result) override;
  BOOL OnHttpEvent(DWORD result, DWORD requestId, DWORD event, DWORD value1, DWORD value2, const void* data,
                   DWORD size) override;

 private:
  DWORD GroupKey() const { return m_layerId | (m_kind << 16); }
  // LoadFile without telling anyone.
  bool Load(DWORD number, DWORD variant, BOOL notify);
  void TellSinks(DWORD number);
  // Reads and keeps the first frame of the archive of that number while it is the open one.
  void KeepFirstFrame(DWORD number);
  BOOL ParseIndex(LPCWSTR path);
  void OpenArchive(LPCWSTR path, DWORD number);
  void CloseArchive();
  void ForgetFrames();  // the frame list and the frames kept for it
  // Decodes a frame's extracted bytes (freed here) into the bitmap; null bytes or no BMP leave
  // it empty. False only when the bitmap could not take the decoded frame.
  static bool TakeFrame(BYTE* data, DWORD size, CBitmapBuffer* bitmap);
  DWORD CachedFile(DWORD variant);
  void StartNotifyTimer();
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  mutable CRITICAL_SECTION m_lock;
  DWORD m_layerId = 0;
  DWORD m_kind = 0;
  CString m_indexUrl;
  CString m_archiveUrl;
  CString m_server;
  UINT m_notifyTimer = 0;
  SYSTEMTIME m_expiry[WEATHER_LAYER_KINDS] = {};
  BOOL m_changed[WEATHER_LAYER_KINDS] = {};
  CUnzippo m_archive;
  CString m_archivePath;  // the open archive's file and its number in the cache
  DWORD m_archiveNumber = 0;
  std::vector<std::string> m_frames;
  std::vector<std::shared_ptr<CBitmapBuffer>> m_kept;  // by frame, once read
  size_t m_keptBytes = 0;
  CSubscribers<IWeatherImageReady> m_sinks;
  DWORD m_frameIndex = 0;
  std::atomic<BOOL> m_updatePending{FALSE};
  std::atomic<DWORD> m_received{0};
  std::atomic<DWORD> m_total{0};
  // A window on the thread that initialised the cache, where the notify timer is started (an
  // index arrives on the download thread).
  std::unique_ptr<CUniqueWindowClass> m_windowClass;
  HWND m_window = nullptr;
};

// The most bytes a frame of a layer can be as a BMP file: 6 x height wide (the height is the
// layer id), height high, at the kind's depth (8 bits, 16 for temperatures); 0 for a bad kind.
DWORD WeatherFrameLimit(DWORD layerId, DWORD kind);

// Tells the connection prompt that the user allowed connections ("ConnAnswer" = 2).
void ForceConnectionAnswer();
