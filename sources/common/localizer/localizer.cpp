#include "localizer/localizer.h"

#include "streams/file_mapping.h"

#include <win/device.h>

#include <cstdlib>
#include <mutex>

namespace {

constexpr WCHAR kBel = 7;
constexpr int kInitialExponent = 10;  // 1024 slots: a language file has a few hundred entries

bool EndsField(WCHAR c) { return c == 0 || c == u'|' || c == u'\r' || c == u'\n'; }

// Copies one field from the read cursor to the write cursor, decoding escapes, up to the first
// unescaped '|', CR, LF or the end. The decoded text is never longer than the source.
void CopyField(WCHAR*& read, WCHAR*& write) {
  while (!EndsField(*read)) {
    WCHAR c = *read++;
    if (c == u'\\') {
      if (!*read) break;  // a backslash at the very end stands for nothing
      c = *read++;
      if (c == u'n') c = u'\n';
      else if (c == u'r') c = u'\r';
    } else if (c == u'^') {
      c = kBel;
    }
    *write++ = c;
  }
}

void SkipLine(WCHAR*& read) {
  while (*read && *read != u'\r' && *read != u'\n') ++read;
  while (*read == u'\r' || *read == u'\n') ++read;
}

}  // namespace

CQorLocalizerAPI::CQorLocalizerAPI() : m_map(TRUE, kInitialExponent), m_instance(GetModuleHandleW(nullptr)) {}

CQorLocalizerAPI::~CQorLocalizerAPI() { Unload(); }

CQorLocalizerWTL::~CQorLocalizerWTL() = default;

void CQorLocalizerAPI::Unload() {
  m_map.RemoveAll();
  std::free(m_text);
  m_text = nullptr;
}

BOOL CQorLocalizerAPI::Load(LPCWSTR path) {
  Unload();
  if (!path) return FALSE;
  DWORD length = 0;
  m_text = LoadTextFile(path, &length);
  if (!m_text) {
    // LoadTextFile gives nothing for an empty file too; an empty language file is a language
    // without entries, not a failure.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    DWORD size = GetFileSize(file, nullptr);
    CloseHandle(file);
    return size == 0 ? TRUE : FALSE;
  }
  Parse();
  return TRUE;
}

void CQorLocalizerAPI::Parse() {
  WCHAR* read = m_text;
  WCHAR* write = m_text;
  while (*read) {
    WCHAR* source = write;
    CopyField(read, write);
    if (*read != u'|') {
      write = source;  // no '|': the line is not an entry
      SkipLine(read);
      continue;
    }
    ++read;
    *write++ = 0;
    WCHAR* translation = write;
    CopyField(read, write);
    SkipLine(read);
    *write++ = 0;
    if (*source && *translation) m_map.SetAt(source, translation);
  }
}

LPCWSTR CQorLocalizerAPI::Lookup(LPCWSTR text) const {
  if (!text || !*text) return nullptr;
  LPCWSTR translation = nullptr;
  if (m_map.Lookup(text, translation) && translation && *translation) return translation;
  return nullptr;
}

LPCWSTR CQorLocalizerAPI::Translate(LPCWSTR text) const {
  if (!text || !*text) return u"";
  if (LPCWSTR translation = Lookup(text)) return translation;
  if (LPCWSTR bel = wcschr(text, kBel)) return bel + 1;
  return text;
}

int CQorLocalizerAPI::TranslateToBuffer(LPCWSTR text, LPWSTR buffer, int size) const {
  if (!buffer || size < 1) return 0;
  LPCWSTR translated = Translate(text);
  int n = static_cast<int>(wcsnlen(translated, static_cast<size_t>(size - 1)));
  for (int i = 0; i < n; ++i) buffer[i] = translated[i];
  buffer[n] = 0;
  return n;
}

int CQorLocalizerAPI::LoadString(HINSTANCE instance, UINT id, LPWSTR buffer, int size) const {
  int length = ::LoadStringW(instance, id, buffer, size);
  if (length <= 0) return 0;
  if (LPCWSTR translation = Lookup(buffer)) {
    int n = static_cast<int>(wcsnlen(translation, static_cast<size_t>(size - 1)));
    for (int i = 0; i < n; ++i) buffer[i] = translation[i];
    buffer[n] = 0;
    return n;
  }
  return length;
}

CString CQorLocalizerAPI::LoadStringById(UINT id) const {
  WCHAR buffer[2048];
  int n = LoadString(m_instance, id, buffer, 2048);
  return CString(buffer, n);
}

CString CQorLocalizerAPI::TranslateText(LPCWSTR text) const {
  WCHAR buffer[1024];
  int n = TranslateToBuffer(text, buffer, 1024);
  return CString(buffer, n);
}

CString CQorLocalizerAPI::TranslateString(const CString& text) const { return TranslateText(text.GetString()); }

CQorLocalizerWTL& GetLocalizer() {
  static CQorLocalizerWTL localizer;
  return localizer;
}

CString LoadLocalizedString(UINT id) { return GetLocalizer().LoadStringById(id); }
CString LocalizeString(const CString& text) { return GetLocalizer().TranslateString(text); }
CString LocalizeText(LPCWSTR text) { return GetLocalizer().TranslateText(text); }

BOOL IsSmartphonePlatform() {
  // Kept for the program's device; a process that moves to another device asks again.
  static std::mutex lock;
  static unsigned generation = 0;
  static BOOL smartphone = FALSE;
  static bool known = false;
  std::lock_guard<std::mutex> guard(lock);
  if (!known || generation != qor::device::RootGeneration()) {
    known = true;
    WCHAR platform[128] = {};
    smartphone = SystemParametersInfoW(SPI_GETPLATFORMTYPE, 128, platform, 0) && _wcsicmp(platform, u"Smartphone") == 0;
    generation = qor::device::RootGeneration();
  }
  return smartphone;
}
