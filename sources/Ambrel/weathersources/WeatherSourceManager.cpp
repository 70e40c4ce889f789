/*
 * Keeps a reference-counted list of weather sources that mirrors the registry key kSourcesKey,
 * where each source is a subkey named by its decimal id holding Name, File and CodeType. Reload
 * rebuilds the list under the kSourcesMutex lock. AddSource and DeleteSource change the in-memory
 * list under the same lock, then write the change back. New ids come from m_maxSourceId, which is
 * kept at least as high as every stored id and the stored MaxSourceID value; id 0 means "no id".
 */
#include "weathersources/WeatherSourceManager.h"

#include "registry/key_tree.h"
#include "registry/mutex_lock.h"
#include "registry/vo_registry.h"
#include "weathersources/SourceKeys.h"
#include "weathersources/WeatherSource.h"

#include <win/registry.h>
#include <win/text.h>

#include <algorithm>

using namespace qor::ambrel;

namespace {

bool IsEmptyText(LPCWSTR text) { return text == nullptr || text[0] == 0; }

// Formatted unsigned, so the text matches what ParseSourceId reads back; an id of -1 becomes
// "4294967295".
CString IdText(INT32 id) {
  CString text;
  text.Format(u"%u", static_cast<unsigned>(id));
  return text;
}

// A subkey name that is one unsigned decimal number and nothing else.
bool ParseSourceId(const CString& name, DWORD& id) {
  // Ten digits is the most a DWORD can need, so value stays well inside unsigned long long;
  // "4294967296" passes this test and is refused below.
  if (name.IsEmpty() || name.GetLength() > 10) return false;
  unsigned long long value = 0;
  for (int i = 0; i < name.GetLength(); ++i) {
    const WCHAR c = name[i];
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + static_cast<unsigned>(c - u'0');
  }
  if (value > 0xFFFFFFFFull) return false;
  id = static_cast<DWORD>(value);
  return true;
}

}  // namespace

CWeatherSourceManager::CWeatherSourceManager() { Reload(); }

CWeatherSourceManager::~CWeatherSourceManager() { ReleaseAll(); }

void CWeatherSourceManager::ReleaseAll() {
  std::vector<IWeatherSource*> sources;
  // The member is emptied first, so m_sources holds none of the pointers while they are being
  // released.
  sources.swap(m_sources);
  for (IWeatherSource* source : sources) source->Release();
}

void CWeatherSourceManager::SortByName() {
  // Stable and case-sensitive: equal names keep their order, "Zeta" sorts before "alpha", and a
  // null name sorts as empty.
  std::stable_sort(m_sources.begin(), m_sources.end(), [](IWeatherSource* a, IWeatherSource* b) {
    LPCWSTR left = a->GetName();
    LPCWSTR right = b->GetName();
    return wcscmp(left ? left : u"", right ? right : u"") < 0;
  });
}

IWeatherSource* CWeatherSourceManager::GetSource(INT32 index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_sources[static_cast<size_t>(index)];
}

INT32 CWeatherSourceManager::FindSource(INT32 id) {
  // Id 0 marks a source not yet stored, so it never matches.
  if (id == 0) return -1;
  for (size_t i = 0; i < m_sources.size(); ++i)
    if (m_sources[i]->GetId() == id) return static_cast<INT32>(i);
  return -1;
}

IWeatherSource* CWeatherSourceManager::GetSourceById(INT32 id) {
  if (id == 0) return nullptr;
  return GetSource(FindSource(id));
}

// With no default set, m_defaultSourceId is 0, FindSource returns -1 and this returns null.
IWeatherSource* CWeatherSourceManager::GetDefaultSource() { return GetSource(FindSource(m_defaultSourceId)); }

HRESULT CWeatherSourceManager::SetDefaultSourceId(INT32 id) {
  m_defaultSourceId = id;
  CVORegistry key(HKEY_LOCAL_MACHINE, kSourcesKey, TRUE, TRUE);
  if (!key.GetKey() || !key.SetDWORD(kDefaultSourceIdValue, static_cast<DWORD>(id))) return E_FAIL;
  return S_OK;
}

INT32 CWeatherSourceManager::CheckNewSource(LPCWSTR name, LPCWSTR file, INT32 codeType) {
  for (IWeatherSource* source : m_sources) {
    LPCWSTR sourceName = source->GetName();
    // Each source is checked for a name clash, ignoring case, then for a file clash; the first
    // match in list order is returned.
    if (!IsEmptyText(name) && _wcsicmp(name, sourceName ? sourceName : u"") == 0) return WEATHER_SOURCE_NAME_CLASH;
    LPCWSTR sourceFile = source->GetFile();
    if (!IsEmptyText(file) && _wcsicmp(file, sourceFile ? sourceFile : u"") == 0) {
      // The same file may be added again with another default code type: a library with type 0 and
      // again with type 3 is no clash, while a negative codeType makes every same-file source a
      // clash.
      if (codeType < 0 || codeType == source->GetDefaultCodeType()) return WEATHER_SOURCE_FILE_CLASH;
    }
  }
  return WEATHER_SOURCE_OK;
}

HRESULT CWeatherSourceManager::AddSource(IWeatherSource* source) {
  if (source == nullptr || IsEmptyText(source->GetName()) || IsEmptyText(source->GetFile())) return E_FAIL;
  // May ask the provider library, so it runs before the lock is taken.
  if (source->GetDefaultCodeType() < 0) return E_FAIL;
  const CString name = source->GetName();
  const CString file = source->GetFile();
  const INT32 defaultCodeType = source->GetDefaultCodeType();

  // Held until return, so the id choice and the registry writes below form one step for other
  // processes using the same mutex.
  CMutexLock lock(kSourcesMutex);
  if (!lock.IsHeld()) return E_FAIL;
  // Other processes may have given out ids since this list was read. A new id must not be one
  // of theirs (their source would be overwritten), and the stored highest id must never go
  // back.
  {
    CVORegistry key(HKEY_LOCAL_MACHINE, kSourcesKey, FALSE, FALSE);
    DWORD stored = 0;
    if (key.GetKey() && key.QueryDWORD(kMaxSourceIdValue, &stored))
      m_maxSourceId = std::max(m_maxSourceId, static_cast<INT32>(stored));
  }
  // Example: this list's highest id is 5 and another process stored MaxSourceID 8, so
  // m_maxSourceId is 8 and a new source gets 9; a source that brings its own id 12 raises it to
  // 12.
  INT32 id = source->GetId();
  const bool newId = id == 0;
  if (!newId) {
    m_maxSourceId = std::max(m_maxSourceId, id);
  } else {
    id = ++m_maxSourceId;
    source->SetId(id);
  }

  // A known id replaces the entry with that id without the clash check; the same object already in
  // place is left as is.
  const INT32 index = FindSource(id);
  if (index < 0) {
    if (CheckNewSource(name, file, defaultCodeType) != WEATHER_SOURCE_OK) {
      // A refused source leaves no trace: neither the id it would have had nor a used number.
      if (newId) {
        source->SetId(0);
        --m_maxSourceId;
      }
      return E_FAIL;
    }
    source->AddRef();
    m_sources.push_back(source);
  } else if (m_sources[static_cast<size_t>(index)] != source) {
    // AddRef before the old entry's Release keeps each element at one reference.
    source->AddRef();
    m_sources[static_cast<size_t>(index)]->Release();
    m_sources[static_cast<size_t>(index)] = source;
  }
  SortByName();

  CVORegistry key(HKEY_LOCAL_MACHINE, kSourcesKey, TRUE, TRUE);
  if (!key.GetKey()) return E_FAIL;
  // The new highest id is stored before the source's own key is made.
  key.SetDWORD(kMaxSourceIdValue, static_cast<DWORD>(m_maxSourceId));
  CVORegistry sourceKey(HKEY_LOCAL_MACHINE, CString(kSourcesKey) + u"\\" + IdText(id), TRUE, TRUE);
  if (!sourceKey.GetKey()) return E_FAIL;
  sourceKey.SetString(kSourceNameValue, name);
  sourceKey.SetString(kSourceFileValue, file);
  sourceKey.SetDWORD(kSourceCodeTypeValue, static_cast<DWORD>(source->GetDefaultCodeType()));
  return S_OK;
}

HRESULT CWeatherSourceManager::DeleteSource(INT32 index) {
  if (index < 0 || index >= GetCount()) return E_FAIL;
  CMutexLock lock(kSourcesMutex);
  if (!lock.IsHeld()) return E_FAIL;
  IWeatherSource* source = m_sources[static_cast<size_t>(index)];
  const INT32 id = source->GetId();
  m_sources.erase(m_sources.begin() + index);
  source->Release();
  DeleteKeyTree(HKEY_LOCAL_MACHINE, CString(kSourcesKey) + u"\\" + IdText(id));
  RegFlushKey(HKEY_LOCAL_MACHINE);
  return S_OK;
}

HRESULT CWeatherSourceManager::DeleteSourceById(INT32 id) {
  if (id == 0) return E_FAIL;
  // A missing id makes FindSource return -1, which DeleteSource refuses; S_OK is returned either
  // way.
  DeleteSource(FindSource(id));
  return S_OK;
}

HRESULT CWeatherSourceManager::Reload() {
  CMutexLock lock(kSourcesMutex);
  if (!lock.IsHeld()) return E_FAIL;  // the list read before stays
  // Reset before reading, so a missing key leaves an empty list with no default, and new ids start
  // from 1.
  m_defaultSourceId = 0;
  m_maxSourceId = 0;
  ReleaseAll();

  CVORegistry key(HKEY_LOCAL_MACHINE, kSourcesKey, FALSE, FALSE);
  if (key.GetKey()) {
    m_defaultSourceId = static_cast<INT32>(key.GetDWORD(kDefaultSourceIdValue, 0));
    m_maxSourceId = static_cast<INT32>(key.GetDWORD(kMaxSourceIdValue, 0));
    CString subkey;
    for (BOOL more = key.EnumFirstKey(subkey); more; more = key.EnumNextKey(subkey)) {
      DWORD id = 0;
      // Subkeys that aren't plain decimal numbers, such as "x1" or "+3", are skipped.
      if (!ParseSourceId(subkey, id)) continue;
      CVORegistry sourceKey(HKEY_LOCAL_MACHINE, CString(kSourcesKey) + u"\\" + subkey, FALSE, FALSE);
      if (!sourceKey.GetKey()) continue;
      auto* source = new CWeatherSource();
      source->AddRef();
      source->SetId(static_cast<INT32>(id));
      // Raised past MaxSourceID when a subkey has a higher id, so later ids can't collide with a
      // stored source.
      m_maxSourceId = std::max(m_maxSourceId, static_cast<INT32>(id));
      source->SetName(sourceKey.GetString(kSourceNameValue, u""));
      source->SetFile(sourceKey.GetString(kSourceFileValue, u""));
      DWORD codeType = 0;
      // Without a stored CodeType the source keeps -1 and works out its default from its provider
      // when asked.
      if (sourceKey.QueryDWORD(kSourceCodeTypeValue, &codeType)) source->SetDefaultCodeType(static_cast<INT32>(codeType));
      m_sources.push_back(source);
    }
  }
  SortByName();
  return S_OK;
}
