// The source of a skin's files: a passphrase-protected zip archive opened on demand and kept open,
// with its directory, while the file stays the same.
#pragma once

#include "base_ref_count.h"

#include "zip/unzippo.h"

#include <win/cstring.h>
#include <win/files.h>

#include <memory>
#include <string>
#include <vector>

typedef std::shared_ptr<const std::vector<BYTE>> CSharedBytes;

namespace UniformSkin {

class CDataReader : public CBaseRefCount {
 public:
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // The entry's bytes; empty (null) when missing, empty or unreadable.
  virtual CSharedBytes ReadFile(LPCWSTR name) = 0;
};

}  // namespace UniformSkin

namespace skin {

// Holds the one archive of a reader.
class CSkinStorage {
 public:
  virtual ~CSkinStorage() = default;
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

 private:
  CString m_path;
  skin::CSkinStorage m_storage;
  WIN32_FILE_ATTRIBUTE_DATA m_opened{};  // the file the open archive was read from
};

// The archives' passphrase: the "SkinPassphrase" setting of the shared weather key, written
// with its default the first time it is read.
std::string GetSkinArchivePassphrase();
extern const char kDefaultSkinPassphrase[];
