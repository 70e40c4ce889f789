/*
 * Manages the Today item's skins: a case-insensitive map from skin name to folder, loaded from and
 * saved to the registry, plus the current skin's name. FindSkinFile looks a file up in the skin's
 * folder and then the default skin's folder, trying the "_vga" twin first on high-resolution
 * screens. LoadSkinImage opens the archive found that way, decodes its first entry as a BMP and
 * slices it. It records in a locked map, keyed by the image's address, whether a marker-sliced
 * image came from a low-resolution file on a high-resolution screen, and IsDoubled reads that
 * record. Two clean-up routines delete files that the current screen class never reads.
 */
#include "today_skins.h"

#include "config/client_config.h"
#include "handset/screen_helpers.h"
#include "images/bmp_data.h"
#include "registry/key_tree.h"
#include "registry/vo_registry.h"
#include "zip/unzippo.h"

#include <win/files.h>
#include <win/system_info.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {

// A null text gives an empty string. Lowering each character makes the map keys, and every lookup,
// ignore case.
std::u16string Lower(LPCWSTR text) {
  std::u16string out = text ? text : u"";
  for (auto& c : out) c = static_cast<char16_t>(towlower(c));
  return out;
}

// Keyed by an image's address. LoadSkinImage writes entries and IsDoubled reads them, both under
// the lock.
std::mutex g_doubledLock;
std::map<const CSlicedBitmap*, bool> g_doubled;

bool IsRegularFile(const CString& path) {
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// An empty folder stays empty, so callers can skip it instead of searching the root.
CString WithSlash(const CString& folder) {
  if (folder.IsEmpty()) return folder;
  const WCHAR last = folder[folder.GetLength() - 1];
  return last == u'\\' || last == u'/' ? folder : folder + u"\\";
}

// Checks the four characters before the last dot, or before the end when there is no dot. For
// example, "16_16_vga.zip" matches and "16_16vga.zip" does not.
bool EndsWithVga(const CString& name) {
  const int dot = name.ReverseFind(u'.');
  const int end = dot < 0 ? name.GetLength() : dot;
  return end >= 4 && _wcsnicmp(static_cast<LPCWSTR>(name) + end - 4, u"_vga", 4) == 0;
}

// The read-only attribute is cleared first because DeleteFileW fails on read-only files.
void DeleteFileForced(const CString& path) {
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY);
  DeleteFileW(path);
}

}  // namespace

// Rebuilds the map from the registry. Values with empty names are skipped, and names that lower to
// the same key leave the last one read. Without the skins key, the map stays empty and the current
// skin is "default".
void CSkinMap::Load() {
  m_folders.clear();
  CVORegistry key(HKEY_CURRENT_USER, TODAY_SKINS_KEY, FALSE, FALSE);
  if (key.GetKey()) {
    CString name;
    for (BOOL more = key.EnumFirstValue(name); more; more = key.EnumNextValue(name)) {
      const CString folder = key.GetString(name, u"");
      if (!name.IsEmpty()) m_folders[Lower(name)] = folder;
    }
    // Created when missing, so the default name is written back like every setting read.
    CVORegistry current(HKEY_CURRENT_USER, TODAY_SKINS_KEY u"\\Current", TRUE, TRUE);
    m_current = current.GetKey() ? CString(Lower(current.GetString(u"Name", u"Default")).c_str()) : CString(u"default");
  } else {
    m_current = u"default";
  }
}

// Deletes the whole key tree before writing, so skins removed from the map also leave the
// registry. The Current subkey is written first, then one value per skin.
void CSkinMap::Save() {
  DeleteKeyTree(HKEY_CURRENT_USER, TODAY_SKINS_KEY);
  RegFlushKey(HKEY_CURRENT_USER);
  CVORegistry key(HKEY_CURRENT_USER, TODAY_SKINS_KEY, TRUE, TRUE);
  if (!key.GetKey()) return;
  {
    CVORegistry current(HKEY_CURRENT_USER, TODAY_SKINS_KEY u"\\Current", TRUE, TRUE);
    current.SetString(u"Name", m_current);
  }
  for (const auto& [name, folder] : m_folders) key.SetString(name.c_str(), folder);
}

CString CSkinMap::FolderOf(LPCWSTR name) const {
  if (!name || !*name) return CString();
  auto found = m_folders.find(Lower(name));
  return found == m_folders.end() ? CString() : found->second;
}

void CSkinMap::SetCurrentName(LPCWSTR name) { m_current = Lower(name).c_str(); }

std::vector<CString> CSkinMap::SortedNames() const {
  std::vector<CString> names;
  for (const auto& entry : m_folders) names.emplace_back(entry.first.c_str());
  std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return _wcsicmp(a, b) < 0; });
  return names;
}

// The first call loads the map once across threads. Later changes to the registry are seen only
// through an explicit Load, as CleanUpSkinArchives does.
CSkinMap& GetSkinMap() {
  static CSkinMap map;
  static std::once_flag once;
  std::call_once(once, [] { map.Load(); });
  return map;
}

// Inserts before the last dot, so "a.b.zip" becomes "a.b_vga.zip". An empty name stays empty.
CString MakeVgaName(LPCWSTR name) {
  CString text(name ? name : u"");
  const int dot = text.ReverseFind(u'.');
  if (text.IsEmpty() || dot < 0) return text;
  return text.Left(dot) + u"_vga" + text.Mid(dot);
}

// Searches the skin's folder and then the default skin's folder, skipping empty ones. In each
// folder, a high-resolution screen tries the "_vga" twin first, which is not doubled, then the
// plain name, which is doubled only on such a screen. A null or empty name finds nothing.
bool FindSkinFile(const SKIN_RECORD& skin, LPCWSTR name, CString& path, bool& doubled) {
  if (!name || !*name) return false;
  const bool hiRes = IsHiResScreen() != FALSE;
  const CString folders[2] = {WithSlash(skin.folder), WithSlash(GetSkinMap().FolderOf(u"default"))};
  for (const CString& folder : folders) {
    if (folder.IsEmpty()) continue;
    if (hiRes && IsRegularFile(folder + MakeVgaName(name))) {
      path = folder + MakeVgaName(name);
      doubled = false;
      return true;
    }
    if (IsRegularFile(folder + name)) {
      path = folder + name;
      doubled = hiRes;
      return true;
    }
  }
  return false;
}

// The image is reset first, so every failure leaves it empty. The archive's first entry is
// extracted, decoded as a BMP and freed; the decoded bitmap is deleted once it has been sliced.
// Icon strips are never recorded as doubled.
bool LoadSkinImage(const SKIN_RECORD& skin, CSlicedBitmap& image, LPCWSTR name, bool iconStrip) {
  image.Reset();
  CString path;
  bool doubled = false;
  if (!FindSkinFile(skin, name, path, doubled)) return false;
  CUnzippo archive;
  if (!archive.Open(path, nullptr)) return false;
  DWORD size = 0;
  BYTE* bytes = archive.ExtractFileAlloc(nullptr, &size);
  if (!bytes) return false;
  const BMP_BITMAP bmp = BitmapFromBmpData(bytes, size);
  std::free(bytes);
  if (!bmp.bitmap) return false;
  const bool loaded = iconStrip ? image.LoadInSquares(bmp.bitmap) : image.LoadWithMarkers(bmp.bitmap);
  DeleteObject(bmp.bitmap);
  std::lock_guard<std::mutex> lock(g_doubledLock);
  if (loaded && !iconStrip) g_doubled[&image] = doubled;
  else g_doubled.erase(&image);
  return loaded;
}

// For example, 24 gives "16_16.zip", 48 gives "32_32.zip" and 64 gives "64_64.zip".
bool LoadIconSet(const SKIN_RECORD& skin, CSlicedBitmap& image, int size) {
  return LoadSkinImage(skin, image, size < 32 ? u"16_16.zip" : size < 64 ? u"32_32.zip" : u"64_64.zip", true);
}

bool IsDoubled(const CSlicedBitmap& image) {
  std::lock_guard<std::mutex> lock(g_doubledLock);
  auto found = g_doubled.find(&image);
  return found != g_doubled.end() && found->second;
}

// Only ".dat" names whose third character is '_' are considered. Those starting with 'v' are
// deleted on low-resolution screens, and the others on high-resolution ones. Paths are collected
// first and deleted after the search handle closes.
void RemoveUnusedSkinData() {
  const CString folder = GetClientConfig().GetAppPath() + u"skins\\default\\";
  const bool hiRes = IsHiResScreen() != FALSE;
  std::vector<CString> doomed;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(folder + u"*.dat", &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::u16string name = Lower(found.cFileName);
    if (name.size() < 3 || name[2] != u'_') continue;
    if ((name[0] == u'v') != hiRes) doomed.push_back(folder + found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const CString& path : doomed) DeleteFileForced(path);
}

// Reloads the map from the registry, then cleans each folder. On a high-resolution screen,
// "32_32.zip" is deleted when "32_32_vga.zip" sits beside it, while the twin itself stays because
// "32_32_vga_vga.zip" does not exist. Deleting waits until each search is closed.
void CleanUpSkinArchives() {
  const bool hiRes = IsHiResScreen() != FALSE;
  CSkinMap& skins = GetSkinMap();
  skins.Load();
  for (const auto& entry : skins.Folders()) {
    const CString folder = WithSlash(entry.second);
    if (folder.IsEmpty()) continue;
    std::vector<CString> doomed;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(folder + u"*.*", &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const CString name = found.cFileName;
      bool unused = _wcsicmp(name, u"PopupIconsVGA.zip") == 0 || _wcsicmp(name, u"World_map.zip") == 0;
      if (hiRes) unused = unused || _wcsicmp(name, u"16_16.zip") == 0 || IsRegularFile(folder + MakeVgaName(name));
      else unused = unused || _wcsicmp(name, u"64_64.zip") == 0 || EndsWithVga(name);
      if (unused) doomed.push_back(folder + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const CString& path : doomed) DeleteFileForced(path);
  }
}

// True only when the platform type reads "PocketPC", ignoring case, and GetOSVersionClass returns
// more than 2.
bool IsPocketPcWm5() {
  WCHAR platform[64] = {};
  if (!SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof(platform), platform, 0)) return false;
  return _wcsicmp(platform, u"PocketPC") == 0 && GetOSVersionClass() > 2;
}
