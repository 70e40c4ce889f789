#include "zip_data_reader.h"

#include "com/qor_exception.h"
#include "registry/vo_registry.h"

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

CZipDataReader2::~CZipDataReader2() { Close(); }

bool CZipDataReader2::Open() {
  const int length = m_path.GetLength();
  if (length < 1 || length > 258) return false;
  m_storage.archive.Close();
  const std::string passphrase = GetSkinArchivePassphrase();
  return m_storage.archive.Open(m_path, passphrase.c_str()) != FALSE;
}

void CZipDataReader2::Close() { m_storage.archive.Close(); }

CSharedBytes CZipDataReader2::ReadFile(LPCWSTR name) {
  if (!name) return nullptr;
  const size_t length = wcslen(name);
  if (length < 1 || length > 259) return nullptr;
  char entry[261] = {};
  const int bytes = WideCharToMultiByte(CP_ACP, 0, name, -1, entry, 260, nullptr, nullptr);
  if (bytes <= 0) return nullptr;
  DWORD size = 0;
  if (!m_storage.archive.GetFileSize(entry, &size) || size == 0) return nullptr;
  // A damaged directory can claim gigabytes; no skin file comes near this.
  if (size > kMaxEntryBytes) return nullptr;
  std::shared_ptr<std::vector<BYTE>> data;
  try {
    data = std::make_shared<std::vector<BYTE>>(size);
  } catch (const std::bad_alloc&) {
    throw CQorException(E_OUTOFMEMORY);
  }
  if (!m_storage.archive.ExtractFile(entry, data->data(), size)) return nullptr;
  return data;
}
