#include "zip_data_reader.h"

#include "com/qor_exception.h"
#include "registry/vo_registry.h"

#include <win/files.h>
#include <win/kernel.h>
#include <win/text.h>

#include <new>

const char kDefaultSkinPassphrase[] = "k4tr92wx";

namespace {
constexpr DWORD kMaxEntryBytes = 64u << 20;
}

std::string GetSkinArchivePassphrase() {
  CVORegistry key(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Weather", TRUE);
  const CString value = key.GetString(u"SkinPassphrase", u"k4tr92wx");
  char buffer[260] = {};
  const int bytes = WideCharToMultiByte(CP_ACP, 0, value, -1, buffer, sizeof(buffer), nullptr, nullptr);
  if (bytes <= 0) return kDefaultSkinPassphrase;
  return buffer;
}

CZipDataReader2::CZipDataReader2(LPCWSTR archivePath) : m_path(archivePath) {}

CZipDataReader2::~CZipDataReader2() {
  m_storage.archive.Close();
  m_storage.file.reset();
}

bool CZipDataReader2::Open() {
  const int length = m_path.GetLength();
  if (length < 1 || length > 258) return false;
  WIN32_FILE_ATTRIBUTE_DATA file{};
  const bool found = GetFileAttributesExW(m_path, GetFileExInfoStandard, &file) != FALSE;
  // The archive kept from an earlier read serves as long as the file is the one it was opened
  // from: staging puts a new skin in place by renaming a new file over it, with its own size and
  // time of writing.
  if (found && m_storage.archive.IsOpen() && file.nFileSizeLow == m_opened.nFileSizeLow &&
      file.nFileSizeHigh == m_opened.nFileSizeHigh &&
      CompareFileTime(&file.ftLastWriteTime, &m_opened.ftLastWriteTime) == 0)
    return true;
  m_storage.archive.Close();
  m_storage.file.reset();
  if (!found) return false;
  auto mapped = std::make_shared<CFileMapping>();
  if (!mapped->Open(m_path)) return false;
  const std::string passphrase = GetSkinArchivePassphrase();
  if (!m_storage.archive.Open(mapped->GetData(), mapped->GetSize(), passphrase.c_str())) return false;
  m_storage.file = std::move(mapped);
  m_opened = file;
  return true;
}

// The archive and its directory stay open for the next read: a screen's images are read in
// many short read scopes, and each opened the file and read its whole directory again.
void CZipDataReader2::Close() {}

bool CZipDataReader2::EntryName(LPCWSTR name, char (&entry)[261]) {
  if (!name) return false;
  const size_t length = wcslen(name);
  if (length < 1 || length > 259) return false;
  entry[0] = 0;
  return WideCharToMultiByte(CP_ACP, 0, name, -1, entry, 260, nullptr, nullptr) > 0;
}

CSharedBytes CZipDataReader2::ReadFile(LPCWSTR name) {
  char entry[261] = {};
  if (!EntryName(name, entry)) return nullptr;
  DWORD size = 0;
  if (!m_storage.archive.GetFileSize(entry, &size) || size == 0) return nullptr;
  // A damaged directory can claim gigabytes; no skin file comes near this.
  if (size > kMaxEntryBytes) return nullptr;
  std::shared_ptr<std::vector<BYTE>> data;
  try {
    DWORD stored = 0;
    if (const BYTE* bytes = m_storage.archive.FindStoredBytes(entry, &stored))
      return std::make_shared<std::vector<BYTE>>(bytes, bytes + stored);
    data = std::make_shared<std::vector<BYTE>>(size);
  } catch (const std::bad_alloc&) {
    throw CQorException(E_OUTOFMEMORY);
  }
  if (!m_storage.archive.ExtractFile(entry, data->data(), size)) return nullptr;
  return data;
}

CBytesView CZipDataReader2::ReadFileView(LPCWSTR name) {
  char entry[261] = {};
  if (!EntryName(name, entry)) return {};
  DWORD size = 0;
  if (!m_storage.archive.GetFileSize(entry, &size) || size == 0 || size > kMaxEntryBytes) return {};
  if (const BYTE* bytes = m_storage.archive.FindStoredBytes(entry, &size))
    return CBytesView{bytes, size, m_storage.file};
  return UniformSkin::CDataReader::ReadFileView(name);
}
