#include "zip/unzippo.h"
#include "zip/entry_crc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace qor::zip;

namespace {

constexpr DWORD kMaxNameLength = 259;
constexpr int kIndexBaseExponent = 5;
constexpr DWORD kEntriesForBaseExponent = 16;
// The first block a deflated entry is inflated into, when its stored bytes are fewer.
constexpr DWORD kFirstExtractBlock = 0x10000;

void LowerAscii(char* text) {
  for (; *text; ++text)
    if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text + 32);
}

}  // namespace

CUnzippo::CUnzippo() : m_index(FALSE) {}

CUnzippo::~CUnzippo() { Close(); }

BOOL CUnzippo::Open(LPCWSTR path, const char* password) {
  Close();
  if (!path || !*path) return Fail(kZipCantOpen);
  return OpenSource(path, 0, kZipSourceFile, password);
}

BOOL CUnzippo::Open(const void* image, DWORD size, const char* password) {
  Close();
  if (!image || size == 0) return Fail(kZipBadFormat);
  return OpenSource(image, size, kZipSourceImage, password);
}

BOOL CUnzippo::OpenSource(const void* source, DWORD size, int mode, const char* password) {
  int error = ZipOpen(source, size, mode, password, &m_zip);
  if (!error) error = LoadCentralDirectory();
  if (!error) error = BuildIndex();
  if (error) {
    Close();
    return Fail(error);
  }
  m_open = TRUE;
  m_lastError = kZipOk;
  return TRUE;
}

BOOL CUnzippo::Fail(int error) {
  m_lastError = error;
  return FALSE;
}

BOOL CUnzippo::IsOpen() const { return m_open && m_index.GetCount() > 0; }

void CUnzippo::Close() {
  m_index.RemoveAll();
  std::free(m_directory);
  m_directory = nullptr;
  m_directorySize = 0;
  if (m_zip) ZipClose(m_zip);
  m_zip = nullptr;
  m_open = FALSE;
}

// The directory copy runs from 4 bytes into the first record to the end of the source.
int CUnzippo::LoadCentralDirectory() {
  const DWORD size = ZipSourceSize(m_zip);
  const DWORD offset = m_zip->directoryOffset;
  if (static_cast<ULONGLONG>(size) < static_cast<ULONGLONG>(offset) + 4) return kZipBadFormat;
  m_directorySize = size - offset - 4;
  m_directory = static_cast<BYTE*>(std::malloc(std::max<DWORD>(m_directorySize, 1)));
  if (!m_directory) return kZipNoMemory;
  if (!ZipSeek(m_zip, offset + 4) || ZipRead(m_zip, m_directory, m_directorySize) != m_directorySize)
    return kZipReadError;
  return kZipOk;
}

// Sized up front so the table holds at least twice the entries and never grows while filling.
int CUnzippo::BuildIndex() {
  const DWORD entries = m_zip->entryCount;
  int exponent = kIndexBaseExponent;
  for (ULONGLONG capacity = kEntriesForBaseExponent; capacity < entries; capacity *= 2) ++exponent;
  if (exponent > qor::maps::kMaxExponent) return kZipNoMemory;
  m_index.SetInitialExponent(exponent);

  DWORD at = 0;
  for (DWORD i = 0; i < entries; ++i) {
    // The fixed part, the name and the byte after it (which becomes the name's terminator)
    // must all lie inside the copy; a damaged directory stops here instead of reading past it.
    if (static_cast<ULONGLONG>(at) + kDirRecordSize > m_directorySize) return kZipBadFormat;
    const BYTE* record = m_directory + at;
    const DWORD nameLength = ReadLe16(record + dir::kNameLength);
    if (static_cast<ULONGLONG>(at) + dir::kName + nameLength >= m_directorySize) return kZipBadFormat;
    char* name = reinterpret_cast<char*>(m_directory + at + dir::kName);
    name[nameLength] = 0;
    LowerAscii(name);
    if (!m_index.SetAt(name, at)) return kZipNoMemory;
    const ULONGLONG next = static_cast<ULONGLONG>(at) + kDirRecordStep + nameLength +
                           ReadLe16(record + dir::kExtraLength) + ReadLe16(record + dir::kCommentLength);
    if (next > 0xFFFFFFFFu) return kZipBadFormat;
    at = static_cast<DWORD>(next);
  }
  return kZipOk;
}

const BYTE* CUnzippo::FindEntry(const char* name) const {
  if (!m_open || !m_directory) return nullptr;
  if (!name || !*name) return m_index.GetCount() ? m_directory : nullptr;
  const size_t length = std::strlen(name);
  if (length > kMaxNameLength) return nullptr;
  char key[kMaxNameLength + 1];
  std::memcpy(key, name, length + 1);
  LowerAscii(key);
  DWORD offset = 0;
  return m_index.Lookup(key, offset) ? m_directory + offset : nullptr;
}

BOOL CUnzippo::GetFileSize(const char* name, DWORD* size) const {
  const BYTE* record = FindEntry(name);
  if (!record || !size) return FALSE;
  *size = ReadLe32(record + dir::kUncompressedSize);
  return TRUE;
}

BOOL CUnzippo::ExtractFile(const char* name, void* buffer, DWORD size) {
  const BYTE* record = FindEntry(name);
  if (!record) return Fail(kZipBadFormat);
  const DWORD entrySize = ReadLe32(record + dir::kUncompressedSize);
  const DWORD wanted = std::min(size, entrySize);
  if (!buffer || wanted == 0) return TRUE;
  if (int error = ZipOpenCurrentEntry(m_zip, record)) return Fail(error);
  const DWORD delivered = ZipReadCurrentEntry(m_zip, buffer, wanted);
  const int error = m_zip->lastError;
  if (error == kZipMoreData && size < entrySize && delivered == wanted) {
    // Only the head was asked for; the rest stays unread.
    ZipCloseCurrentEntry(m_zip);
    m_lastError = kZipOk;
    return TRUE;
  }
  ZipCloseCurrentEntry(m_zip);
  if (error != kZipOk) return Fail(error);
  if (delivered != wanted) return Fail(kZipMoreData);
  m_lastError = kZipOk;
  return TRUE;
}

BYTE* CUnzippo::ExtractFileAlloc(const char* name, DWORD* size, DWORD limit) {
  DWORD entrySize = 0;
  if (!GetFileSize(name, &entrySize)) {
    m_lastError = kZipBadFormat;
    return nullptr;
  }
  // The size an entry claims is believed only as far as its stored bytes can make it: they lie
  // before the directory, a stored entry does not grow, and deflate expands at most 1032-fold.
  const BYTE* record = FindEntry(name);
  const DWORD compressed = ReadLe32(record + dir::kCompressedSize);
  const bool stored = ReadLe16(record + dir::kMethod) == 0;
  const unsigned long long most = stored ? compressed : static_cast<unsigned long long>(compressed) * 1032 + 1032;
  if (compressed > m_zip->directoryOffset || entrySize > most) {
    m_lastError = kZipBadFormat;
    return nullptr;
  }
  if (entrySize > limit) {
    m_lastError = kZipMoreData;
    return nullptr;
  }
  // Even so a deflated entry is read into a buffer that grows as its bytes come: a forged size
  // up to 1032 times the stored bytes costs only what the data really inflates to.
  DWORD capacity = stored ? entrySize : std::min<DWORD>(entrySize, std::max<DWORD>(kFirstExtractBlock, compressed));
  BYTE* buffer = static_cast<BYTE*>(std::malloc(std::max<DWORD>(capacity, 1)));
  if (!buffer) {
    m_lastError = kZipNoMemory;
    return nullptr;
  }
  auto fail = [&](int error) -> BYTE* {
    if (m_zip->entryOpen) ZipCloseCurrentEntry(m_zip);
    std::free(buffer);
    m_lastError = error;
    return nullptr;
  };
  if (entrySize > 0) {
    if (int error = ZipOpenCurrentEntry(m_zip, record)) return fail(error);
    DWORD filled = 0;
    for (;;) {
      filled += ZipReadCurrentEntry(m_zip, buffer + filled, capacity - filled);
      const int error = m_zip->lastError;
      if (error != kZipMoreData || filled < capacity) {
        if (error != kZipOk) return fail(error);
        if (filled != entrySize) return fail(kZipMoreData);
        break;
      }
      // The block is full and the entry goes on: twice the room, at most the entry's size.
      const DWORD grown = capacity > entrySize / 2 ? entrySize : capacity * 2;
      BYTE* larger = static_cast<BYTE*>(std::realloc(buffer, grown));
      if (!larger) return fail(kZipNoMemory);
      buffer = larger;
      capacity = grown;
    }
  }
  if (size) *size = entrySize;
  m_lastError = kZipOk;
  return buffer;
}

const BYTE* CUnzippo::FindStoredBytes(const char* name, DWORD* size) const {
  constexpr DWORD kFlagEncrypted = 1;
  constexpr ULONGLONG kLocalHeaderSize = 30;
  constexpr DWORD kLocalExtraLengthAt = 28;
  if (size) *size = 0;
  const BYTE* record = FindEntry(name);
  if (!record || !(m_zip->flags & ZIP_STATE::kFlagImage)) return nullptr;
  const DWORD length = ReadLe32(record + dir::kUncompressedSize);
  if (ReadLe16(record + dir::kMethod) != 0 || (ReadLe16(record + dir::kFlags) & kFlagEncrypted) ||
      ReadLe32(record + dir::kCompressedSize) != length)
    return nullptr;
  // Where ExtractFile would read them: after the local header, its name as long as the
  // directory's and its own extra field.
  const ULONGLONG image = m_zip->imageSize;
  const ULONGLONG local = ReadLe32(record + dir::kLocalHeaderOffset);
  if (local + kLocalHeaderSize > image) return nullptr;
  const ULONGLONG data =
      local + kLocalHeaderSize + ReadLe16(record + dir::kNameLength) + ReadLe16(m_zip->image + local + kLocalExtraLengthAt);
  if (data + length > image) return nullptr;
  const BYTE* bytes = m_zip->image + data;
  if (qor::zip::EntryCrc(0, bytes, length) != ReadLe32(record + dir::kCrc)) return nullptr;
  if (size) *size = length;
  return bytes;
}

const char* CUnzippo::GetNextEntry(DWORD* cursor) const {
  if (!cursor) return nullptr;
  if (!m_open) {
    *cursor = 0;
    return nullptr;
  }
  const CEntryIndex::CEntry* entry = m_index.NextEntry(*cursor);
  return entry ? entry->key : nullptr;
}
