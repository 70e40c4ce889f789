#include "caches/weather_planes_cache.h"

#include "bitmap_buffer.h"
#include "caches/current_weather_cache.h"
#include "component/program_links.h"
#include "http/connection_answer.h"
#include "program/file_bytes.h"
#include "registry/vo_registry.h"
#include "images/bmp_data.h"
#include "time/time_helpers.h"
#include "xml/simple_xml.h"

#include <win/text.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char16_t* const kKindNames[WEATHER_LAYER_KINDS] = {u"Clouds", u"Sky", u"Temperatures", u"Rains"};
const char kArchivePassword[] = "47C21F80";
// Posted to the cache's window: start the notify timer there; tell the subscribers that the file
// numbered wParam arrived.
constexpr UINT kStartNotifyTimer = WM_APP + 1;
constexpr UINT kTellArrival = WM_APP + 2;


// Bits per pixel of a layer's frames: coverage masks, and RGB565 pictures for temperatures.
constexpr DWORD kFrameDepth[WEATHER_LAYER_KINDS] = {8, 8, 16, 8};
// A BMP file's headers at their largest: file header, a version 5 info header, a full colour
// table and three colour masks.
constexpr unsigned long long kLargestBmpHeaders = 14 + 124 + 256 * 4 + 3 * 4;

bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// An expiry that does not make a valid time (a damaged index) counts as passed.
bool Before(const SYSTEMTIME& now, const SYSTEMTIME& expiry) {
  FILETIME a, b;
  if (!SystemTimeToFileTime(&now, &a) || !SystemTimeToFileTime(&expiry, &b)) return false;
  return CompareFileTime(&a, &b) < 0;
}

// The frame's hour from its name: the text after the first '-' as year, month, day, hour.
bool FrameTime(const std::string& name, SYSTEMTIME* time) {
  const size_t dash = name.find('-');
  unsigned year, month, day, hour;
  if (dash == std::string::npos || std::sscanf(name.c_str() + dash + 1, "%04u%02u%02u%02u", &year, &month, &day, &hour) != 4)
    return false;
  *time = SYSTEMTIME{};
  time->wYear = static_cast<WORD>(year);
  time->wMonth = static_cast<WORD>(month);
  time->wDay = static_cast<WORD>(day);
  time->wHour = static_cast<WORD>(hour);
  return true;
}

}  // namespace

DWORD WeatherFrameLimit(DWORD layerId, DWORD kind) {
  if (kind >= WEATHER_LAYER_KINDS) return 0;
  const unsigned long long width = 6ull * layerId;
  const unsigned long long stride = (width * kFrameDepth[kind] + 31) / 32 * 4;
  return static_cast<DWORD>(std::min<unsigned long long>(kLargestBmpHeaders + stride * layerId, 0xFFFFFFFFu));
}

void ForceConnectionAnswer() {
  CVORegistry key(HKEY_LOCAL_MACHINE, u"\\Software\\Qor Software House\\Shared\\Weather", TRUE, TRUE);
  key.SetDWORD(u"ConnAnswer", 2);
}

CWeatherPlanesCache::CWeatherPlanesCache() { InitializeCriticalSection(&m_lock); }

CWeatherPlanesCache::~CWeatherPlanesCache() {
  StopEvents();
  CancelAll();
  if (m_window) DestroyWindow(m_window);
  if (CTimersManager* timers = CTimersManager::Existing()) timers->KillTimers(this);
  CloseArchive();
  DeleteCriticalSection(&m_lock);
}

BOOL CWeatherPlanesCache::Init(LPCWSTR folder) {
  // Timers run on the thread that runs the user interface, the one that initialises the cache.
  GetTimersManager();
  if (!m_window) {
    m_windowClass = std::make_unique<CUniqueWindowClass>(u"QorWeatherPlanes", &CWeatherPlanesCache::WindowProc, nullptr);
    m_window = CreateWindowExW(0, m_windowClass->GetName(), u"", 0, -1, -1, 1, 1, nullptr, nullptr,
                               m_windowClass->GetInstance(), nullptr);
    if (m_window) SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  SetRequestMethod(u"GET", 3);
  SetLimits(30, 0x1400000);
  SetFolder(folder);
  AddReceiver(this);
  CVORegistry settings(HKEY_LOCAL_MACHINE, QOR_WEATHER_APP_KEY, FALSE, FALSE, KEY_READ);
  SetServer(settings.GetString(IMAGE_SERVER_VALUE, nullptr));
  return TRUE;
}

void CWeatherPlanesCache::SetServer(LPCWSTR baseUrl) {
  CSectionLock lock(m_lock);
  m_server = baseUrl ? baseUrl : u"";
  m_server.TrimRight(u'/');
}

CString CWeatherPlanesCache::BuildIndexUrl(DWORD layerId, DWORD kind) const {
  if (kind >= WEATHER_LAYER_KINDS) return CString();
  WCHAR path[96];
  swprintf(path, 96, u"/QorOrvandSkyTool/Xml/%s_%u.xml", kKindNames[kind], layerId);
  CSectionLock lock(m_lock);
  return m_server.IsEmpty() ? CString() : m_server + path;
}

SYSTEMTIME CWeatherPlanesCache::GetExpiry(DWORD kind) const {
  CSectionLock lock(m_lock);
  return kind < WEATHER_LAYER_KINDS ? m_expiry[kind] : SYSTEMTIME{};
}

void CWeatherPlanesCache::GetProgress(DWORD* received, DWORD* total) const {
  if (received) *received = m_received.load();
  if (total) *total = m_total.load();
}

void CWeatherPlanesCache::CloseArchive() {
  CSectionLock lock(m_lock);
  m_archive.Close();
  ForgetFrames();
  m_archivePath.Empty();
  m_archiveNumber = 0;
}

BOOL CWeatherPlanesCache::SetFolder(LPCWSTR folder) {
  CString shownIndex;
  {
    CSectionLock lock(m_lock);
    shownIndex = m_indexUrl;
  }
  const bool hadIndex = !shownIndex.IsEmpty() && FindByName(shownIndex) != 0;
  const BOOL result = CInternetCache::SetFolder(folder);
  std::vector<DWORD> listed;
  GetFileNumbers(listed, 0);  // every group
  CString orphan, indexUrl;
  {
    CSectionLock lock(m_lock);
    if (!m_archivePath.IsEmpty() && std::find(listed.begin(), listed.end(), m_archiveNumber) == listed.end())
      orphan = m_archivePath;
    indexUrl = m_indexUrl;
  }
  if (!orphan.IsEmpty()) {
    CloseArchive();
    DeleteFileW(orphan);
  }
  if (hadIndex && indexUrl == shownIndex && FindByName(indexUrl) == 0) {
    // The layer's index went with the files: what it said (when the layer expires) goes too, and
    // the layer is chosen afresh the next time it is shown, so it is fetched again then.
    CancelAll();
    CSectionLock lock(m_lock);
    m_archive.Close();
    ForgetFrames();
    m_archivePath.Empty();
    m_archiveNumber = 0;
    m_indexUrl.Empty();
    m_archiveUrl.Empty();
    m_layerId = m_kind = 0;
    m_frameIndex = 0;
    for (SYSTEMTIME& expiry : m_expiry) expiry = SYSTEMTIME{};
    for (BOOL& changed : m_changed) changed = FALSE;
    m_updatePending = FALSE;
  }
  return result;
}

DWORD CWeatherPlanesCache::CachedFile(DWORD variant) {
  CString url;
  {
    CSectionLock lock(m_lock);
    url = variant == WEATHER_PLANES_INDEX ? m_indexUrl : m_archiveUrl;
  }
  return url.IsEmpty() ? 0 : FindByName(url);
}

BOOL CWeatherPlanesCache::SetLayer(DWORD layerId, DWORD kind) {
  if (layerId == 0 || kind >= WEATHER_LAYER_KINDS) return FALSE;
  {
    CSectionLock lock(m_lock);
    if (layerId == m_layerId && kind == m_kind) return TRUE;
  }
  CancelAll();
  {
    CSectionLock lock(m_lock);
    m_frameIndex = 0;
    m_archiveUrl.Empty();
    m_archive.Close();
    ForgetFrames();
  }
  const CString indexUrl = BuildIndexUrl(layerId, kind);
  {
    CSectionLock lock(m_lock);
    m_indexUrl = indexUrl;
    m_layerId = layerId;
    m_kind = kind;
  }
  if (DWORD index = CachedFile(WEATHER_PLANES_INDEX)) LoadFile(index, WEATHER_PLANES_INDEX, FALSE);
  if (DWORD archive = CachedFile(WEATHER_PLANES_ARCHIVE)) LoadFile(archive, WEATHER_PLANES_ARCHIVE, FALSE);
  {
    CSectionLock lock(m_lock);
    m_changed[kind] = FALSE;
  }
  Update(FALSE);
  return TRUE;
}

void CWeatherPlanesCache::Update(BOOL force) {
  CString indexUrl;
  DWORD kind, group;
  bool changed;
  {
    CSectionLock lock(m_lock);
    if (m_indexUrl.IsEmpty()) return;
    indexUrl = m_indexUrl;
    kind = m_kind;
    group = GroupKey();
    if (force) {
      m_expiry[kind] = SYSTEMTIME{};
      m_changed[kind] = FALSE;
    } else if (m_expiry[kind].wYear != 0) {
      SYSTEMTIME now;
      GetSystemTime(&now);
      if (Before(now, m_expiry[kind])) return;
    }
    changed = m_changed[kind];
  }
  if (force) {
    DWORD answer = 0;
    if (GetRememberedConnectionAnswer(&answer) && answer == 0) ForceConnectionAnswer();
  }
  m_updatePending = TRUE;
  const DWORD index = FindByName(indexUrl);
  BOOL queued;
  if (index == 0)
    queued = RequestFile(0, group, WEATHER_PLANES_INDEX, indexUrl);
  else if (!force && changed)
    queued = RefreshGroup(group);
  else
    queued = RefreshFile(index);
  if (!queued) m_updatePending = FALSE;
}

BOOL CWeatherPlanesCache::ParseIndex(LPCWSTR path) {
  std::vector<char> text;
  CSimpleXmlDocument document;
  if (!ReadFileWithZero(path, text) || !document.Load(text.data()) || !document.GetRoot()) return FALSE;
  CSimpleXmlNode* root = document.GetRoot();
  CSimpleXmlNode* files = root->FindChild("files", TRUE);
  CSimpleXmlNode* file = files ? files->FindChild("file", TRUE) : nullptr;
  CSimpleXmlNode* info = root->FindChild("info", TRUE);
  CSimpleXmlNode* expire = info ? info->FindChild("expire", TRUE) : nullptr;
  SYSTEMTIME expiry{};
  unsigned a = 0, b = 0, c = 0;
  if (const char* date = expire ? expire->GetAttribute("date") : nullptr) {
    a = b = c = 0;
    std::sscanf(date, "%u-%u-%u", &a, &b, &c);
    expiry.wYear = static_cast<WORD>(a);
    expiry.wMonth = static_cast<WORD>(b);
    expiry.wDay = static_cast<WORD>(c);
  }
  if (const char* time = expire ? expire->GetAttribute("time") : nullptr) {
    a = b = 0;
    std::sscanf(time, "%u:%u", &a, &b);
    expiry.wHour = static_cast<WORD>(a);
    expiry.wMinute = static_cast<WORD>(b);
  }
  CSectionLock lock(m_lock);
  m_archiveUrl = CStringFromAnsi(file ? file->GetAttribute("url") : nullptr);
  m_changed[m_kind] = !SameTime(expiry, m_expiry[m_kind]);
  m_expiry[m_kind] = expiry;
  return TRUE;
}

void CWeatherPlanesCache::OpenArchive(LPCWSTR path, DWORD number) {
  CSectionLock lock(m_lock);
  ForgetFrames();
  // The frames begin again with the new archive's first: a place in the old list means nothing in
  // the new one, which may be shorter.
  m_frameIndex = 0;
  m_archive.Close();
  m_archivePath.Empty();
  m_archiveNumber = 0;
  if (!m_archive.Open(path, kArchivePassword)) return;
  m_archivePath = path;
  m_archiveNumber = number;
  DWORD cursor = 1;
  while (const char* name = m_archive.GetNextEntry(&cursor)) m_frames.emplace_back(name);
  std::sort(m_frames.begin(), m_frames.end());
  // Entry names are readable without the password; an archive whose first entry does not
  // decrypt does not open.
  BYTE first = 0;
  if (!m_frames.empty() && !m_archive.ExtractFile(m_frames.front().c_str(), &first, 1)) {
    m_archive.Close();
    ForgetFrames();
    m_archivePath.Empty();
    m_archiveNumber = 0;
  }
}

BOOL CWeatherPlanesCache::LoadFile(DWORD number, DWORD variant, BOOL notify) {
  if (!Load(number, variant, notify)) return FALSE;
  TellSinks(number);
  return TRUE;
}

bool CWeatherPlanesCache::Load(DWORD number, DWORD variant, BOOL notify) {
  CString path;
  if (variant == WEATHER_PLANES_INDEX) {
    if (!GetFilePath(number, path)) return false;
    const BOOL parsed = ParseIndex(path);
    bool startTimer;
    {
      CSectionLock lock(m_lock);
      startTimer = parsed && m_changed[m_kind];
    }
    if (notify) {
      if (startTimer && m_window)
        PostMessageW(m_window, kStartNotifyTimer, 0, 0);
      else
        m_updatePending = FALSE;
    }
  } else if (variant == WEATHER_PLANES_ARCHIVE) {
    if (!GetFilePath(number, path)) return false;
    OpenArchive(path, number);
  } else {
    return false;
  }
  return true;
}

void CWeatherPlanesCache::TellSinks(DWORD number) {
  for (IWeatherImageReady* sink : m_sinks.Snapshot()) sink->OnImageReady(number);
}

LRESULT CALLBACK CWeatherPlanesCache::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kStartNotifyTimer || message == kTellArrival) {
    auto* self = reinterpret_cast<CWeatherPlanesCache*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == kStartNotifyTimer) self->StartNotifyTimer();
    if (self && message == kTellArrival) self->TellSinks(static_cast<DWORD>(wParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void CWeatherPlanesCache::StartNotifyTimer() {
  CTimersManager& timers = GetTimersManager();
  if (m_notifyTimer) timers.KillTimer(m_notifyTimer);
  m_notifyTimer = timers.SetTimer(500, this);
  if (!m_notifyTimer) m_updatePending = FALSE;
}

void CWeatherPlanesCache::OnTimer(UINT id) {
  GetTimersManager().KillTimer(id);
  m_notifyTimer = 0;
  CString url;
  DWORD group;
  {
    CSectionLock lock(m_lock);
    url = m_archiveUrl;
    group = GroupKey();
  }
  if (url.IsEmpty() || !RequestFile(FindByName(url), group, WEATHER_PLANES_ARCHIVE, url)) m_updatePending = FALSE;
}

void CWeatherPlanesCache::OnFileReceived(DWORD number, DWORD, DWORD, DWORD result) {
  CACHE_FILE_REC info;
  if (result != 0 || number == 0 || !GetFileInfo(number, info, FALSE)) {
    m_updatePending = FALSE;
    return;
  }
  const bool loaded = Load(number, info.extra, TRUE);
  if (info.extra == WEATHER_PLANES_ARCHIVE) {
    // The first frame is what the globe shows as soon as it hears of the archive: it is read
    // here, on the download's thread, rather than there, on the thread that draws.
    if (loaded) KeepFirstFrame(number);
    m_updatePending = FALSE;
  }
  if (!loaded) return;
  // The subscribers draw: they hear of the file on the thread that runs the user interface,
  // once the cache says it is no longer busy with the archive.
  if (!m_window || !PostMessageW(m_window, kTellArrival, number, 0)) TellSinks(number);
}

void CWeatherPlanesCache::KeepFirstFrame(DWORD number) {
  std::string name;
  CString path;
  DWORD limit;
  {
    CSectionLock lock(m_lock);
    if (m_archiveNumber != number || m_frames.empty() || (!m_kept.empty() && m_kept.front())) return;
    name = m_frames.front();
    path = m_archivePath;
    limit = WeatherFrameLimit(m_layerId, m_kind);
  }
  // A reader of its own: the open archive is the drawing thread's, under the lock, meanwhile.
  CUnzippo reader;
  if (!reader.Open(path, kArchivePassword)) return;
  DWORD size = 0;
  BYTE* data = reader.ExtractFileAlloc(name.c_str(), &size, limit);
  auto frame = std::make_shared<CBitmapBuffer>();
  if (!TakeFrame(data, size, frame.get())) return;
  const size_t bytes = static_cast<size_t>(frame->GetStride()) * static_cast<size_t>(frame->GetHeight());
  CSectionLock lock(m_lock);
  // Another archive or layer may have come meanwhile.
  if (m_archiveNumber != number || m_frames.empty() || m_frames.front() != name) return;
  if (m_kept.size() != m_frames.size()) m_kept.assign(m_frames.size(), nullptr);
  if (m_kept.front() || m_keptBytes + bytes > kKeptFramesBytes) return;
  m_kept.front() = std::move(frame);
  m_keptBytes += bytes;
}

BOOL CWeatherPlanesCache::OnHttpEvent(DWORD result, DWORD requestId, DWORD event, DWORD value1, DWORD value2,
                                      const void* data, DWORD size) {
  // The client reports the announced total (or the bytes so far, when more) first and the bytes
  // received second.
  if (event != 3) {
    m_total = value1;
    m_received = value2;
  }
  return CInternetCache::OnHttpEvent(result, requestId, event, value1, value2, data, size);
}

BOOL CWeatherPlanesCache::GetFrameBitmap(CBitmapBuffer* bitmap, SYSTEMTIME* time) {
  BYTE* data = nullptr;
  DWORD size = 0;
  {
    CSectionLock lock(m_lock);
    if (!m_archive.IsOpen() || m_frames.empty()) return FALSE;
    if (m_frameIndex >= m_frames.size()) m_frameIndex = 0;
    const std::string& name = m_frames[m_frameIndex];
    if (time) FrameTime(name, time);
    // An entry larger than a frame of this layer can be is passed over unread, like data that
    // is no BMP: an archive's directory would otherwise decide what is allocated here.
    data = m_archive.ExtractFileAlloc(name.c_str(), &size, WeatherFrameLimit(m_layerId, m_kind));
    m_frameIndex = (m_frameIndex + 1) % static_cast<DWORD>(m_frames.size());
  }
  return TakeFrame(data, size, bitmap) ? TRUE : FALSE;
}

bool CWeatherPlanesCache::TakeFrame(BYTE* data, DWORD size, CBitmapBuffer* bitmap) {
  if (!data) return true;  // passed over: an empty frame
  // The bitmap takes the frame's section and deletes it when it gets the next one.
  const BMP_BITMAP frame = BitmapFromBmpData(data, size);
  std::free(data);
  return !frame.bitmap || !bitmap || bitmap->Attach(frame.bitmap, true);
}

void CWeatherPlanesCache::ForgetFrames() {
  m_frames.clear();
  m_kept.clear();
  m_keptBytes = 0;
}

CBitmapBufferPtr CWeatherPlanesCache::GetFrame(SYSTEMTIME* time) {
  CSectionLock lock(m_lock);
  if (!m_archive.IsOpen() || m_frames.empty()) return nullptr;
  if (m_frameIndex >= m_frames.size()) m_frameIndex = 0;
  const DWORD index = m_frameIndex;
  m_frameIndex = (m_frameIndex + 1) % static_cast<DWORD>(m_frames.size());
  const std::string& name = m_frames[index];
  if (time) FrameTime(name, time);
  if (m_kept.size() != m_frames.size()) m_kept.assign(m_frames.size(), nullptr);
  if (m_kept[index]) return m_kept[index];
  // An entry that is too large or no BMP gives an empty frame, as GetFrameBitmap gives it.
  auto frame = std::make_shared<CBitmapBuffer>();
  DWORD size = 0;
  BYTE* data = m_archive.ExtractFileAlloc(name.c_str(), &size, WeatherFrameLimit(m_layerId, m_kind));
  if (!TakeFrame(data, size, frame.get())) return nullptr;
  const size_t bytes = static_cast<size_t>(frame->GetStride()) * static_cast<size_t>(frame->GetHeight());
  if (m_keptBytes + bytes <= kKeptFramesBytes) {
    m_kept[index] = frame;
    m_keptBytes += bytes;
  }
  return frame;
}

void CWeatherPlanesCache::DropKeptFrames() {
  CSectionLock lock(m_lock);
  m_kept.clear();
  m_keptBytes = 0;
}

BOOL CWeatherPlanesCache::GetLayerTime(DWORD layerId, DWORD kind, SYSTEMTIME* time) {
  if (kind >= WEATHER_LAYER_KINDS) return FALSE;
  std::vector<DWORD> numbers;
  GetFileNumbers(numbers, layerId | (kind << 16));
  for (DWORD number : numbers) {
    CACHE_FILE_REC info;
    if (GetFileInfo(number, info, FALSE) && info.extra == WEATHER_PLANES_ARCHIVE) {
      if (time) *time = UnpackDateTime(info.createdDate, info.createdTime);
      return TRUE;
    }
  }
  return FALSE;
}

void CWeatherPlanesCache::Advise(IWeatherImageReady* sink) { m_sinks.Add(sink); }

void CWeatherPlanesCache::Unadvise(IWeatherImageReady* sink) { m_sinks.Remove(sink); }

BOOL CWeatherPlanesCache::Enable(BOOL on, LPCWSTR folder) {
  if ((on != FALSE) == (IsEnabled() != FALSE)) return TRUE;
  if (on) {
    const BOOL result = CInternetCache::Enable(on, folder);
    if (DWORD index = CachedFile(WEATHER_PLANES_INDEX)) LoadFile(index, WEATHER_PLANES_INDEX, FALSE);
    if (DWORD archive = CachedFile(WEATHER_PLANES_ARCHIVE)) LoadFile(archive, WEATHER_PLANES_ARCHIVE, FALSE);
    return result;
  }
  CloseArchive();
  return CInternetCache::Enable(on, folder);
}

// A new archive replaces the open one, whose file is about to go: the frames go with it. A new
// index leaves the frames alone; they stay valid until another archive arrives, and an index
// with an unchanged expiry brings none.
DWORD CWeatherPlanesCache::AddFile(DWORD group, DWORD extra, LPCWSTR name, LPCWSTR sourcePath, DWORD number) {
  if (extra == WEATHER_PLANES_ARCHIVE) CloseArchive();
  return CInternetCache::AddFile(group, extra, name, sourcePath, number);
}

DWORD CWeatherPlanesCache::AddData(DWORD group, DWORD extra, LPCWSTR name, const BYTE* data, DWORD size, DWORD number) {
  if (extra == WEATHER_PLANES_ARCHIVE) CloseArchive();
  return CInternetCache::AddData(group, extra, name, data, size, number);
}
