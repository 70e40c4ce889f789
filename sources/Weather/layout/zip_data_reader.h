// The source of a skin's files: a passphrase-protected zip archive opened on demand and kept open,
// mapped with its directory read, while the file stays the same.
#pragma once

#include "base_ref_count.h"

#include "streams/file_mapping.h"
#include "zip/unzippo.h"

#include <win/cstring.h>
#include <win/files.h>

#include <memory>
#include <string>
#include <vector>

typedef std::shared_ptr<const std::vector<BYTE>> CSharedBytes;

// An entry's bytes read where they lie, and what keeps them there while the view is held.
struct CBytesView {
  const BYTE* data = nullptr;
  size_t size = 0;
  std::shared_ptr<const void> keeper;
  explicit operator bool() const { return data != nullptr && size > 0; }
};

namespace UniformSkin {

class CDataReader : public CBaseRefCount {
 public:
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // The entry's bytes; empty (null) when missing, empty or unreadable.
  virtual CSharedBytes ReadFile(LPCWSTR name) = 0;
  // The same bytes for reading at once and letting go, without a copy where the source allows
  // (a picture decoded into its bitmap); empty when missing, empty or unreadable.
  virtual CBytesView ReadFileView(LPCWSTR name) {
    CSharedBytes bytes = ReadFile(name);
    if (!bytes) return {};
    return CBytesView{bytes->data(), bytes->size(), bytes};
  }
};

}  // namespace UniformSkin

namespace skin {

// Holds the one archive of a reader, opened over the file mapped read-only: entries kept
// without compression are read where they lie.
class CSkinStorage {
 public:
  virtual ~CSkinStorage() = default;
  std::shared_ptr<const CFileMapping> file;  // outlives the archive read over it
  CUnzippo archive;
};

}  // namespace skin

class CZipDataReader2 : public UniformSkin::CDataReader {
 public:
  explicit CZipDataReader2(LPCWSTR archivePath);
  ~CZipDataReader2() override;

  bool Open() override;
  void Close() override;
  CSharedBytes ReadFile(LPCWSTR name) override;
  CBytesView ReadFileView(LPCWSTR name) override;

 private:
  CString m_path;
  skin::CSkinStorage m_storage;
  // The entry's name in the archive's 8-bit code page; false for a name out of bounds.
  static bool EntryName(LPCWSTR name, char (&entry)[261]);

  WIN32_FILE_ATTRIBUTE_DATA m_opened{};  // the file the open archive was read from
};

// The archives' passphrase: the "SkinPassphrase" setting of the shared weather key, written
// with its default the first time it is read.
std::string GetSkinArchivePassphrase();
extern const char kDefaultSkinPassphrase[];
