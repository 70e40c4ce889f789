// A named set of pictures, raw files and typed values read from one skin archive. The archive
// is open only while somebody reads; every bitmap and file handed out can be cached.
// Skins are made with new and held through CRefPtr.
#pragma once

#include "bitmap_buffer.h"
#include "data_bag.h"
#include "skin_image.h"
#include "xml_data_processor.h"
#include "zip_data_reader.h"

#include <cstdint>
#include <mutex>
#include <vector>

// flags of CSkin::GetImage and CSkin::LoadImageFiles
enum : int {
  SKIN_IMAGE_REQUIRED = 1,
  SKIN_MASK_REQUIRED = 2,
};

namespace UniformSkin {

class CSkin : public CBaseRefCount, public CXmlDataProcessor {
 public:
  struct CBitmapDesc {
    CString name;
    CBitmapBufferPtr bitmap;
    bool loaded = false;
  };
  struct CImageDesc {
    CString name;
    CString imageFile;
    CString maskFile;
  };
  struct CDataDesc {
    CString name;
    CSharedBytes bytes;
    bool loaded = false;
  };

  // Throws CQorException when no reader is given.
  explicit CSkin(CDataReader* reader);
  ~CSkin() override;

  bool BeginRead(bool loadIndex, bool open);
  void EndRead();

  bool GetBitmap(LPCWSTR name, CBitmapBufferPtr& out, bool cache);
  bool GetFile(LPCWSTR name, CSharedBytes& out, bool cache);
  bool GetImage(LPCWSTR descriptorName, CSkinImage& out, bool cache, int flags);
  bool LoadImageFiles(LPCWSTR imageFile, LPCWSTR maskFile, CSkinImage& out, bool cache, int flags);

  // Values of the archive's Index.xml, once an index load has run.
  const CDataBag& GetDataBag() const { return m_bag; }

  void ReadElement(const char* tag, const pugi::xml_node& element, CDataBag& bag) override;

 private:
  void LoadIndex();
  bool LoadImagePair(LPCWSTR imageFile, LPCWSTR maskFile, CSkinImage& out, bool cache, int flags);

  CDataBag m_bag;
  int m_readerCount = 0;
  bool m_readerOpen = false;
  uint64_t m_keptForSession = 0;  // open between read scopes for this thread's session (0: none)
  bool m_indexLoaded = false;
  CRefPtr<CDataReader> m_reader;
  std::vector<CBitmapDesc> m_bitmaps;   // newest last
  std::vector<CImageDesc> m_images;     // newest last
  std::vector<CDataDesc> m_files;       // newest last
  std::recursive_mutex m_lock;
};

}  // namespace UniformSkin

// Holds a skin open for reading for its lifetime.
class CSkinReadScope {
 public:
  CSkinReadScope(UniformSkin::CSkin* skin, bool loadIndex, bool open);
  ~CSkinReadScope();
  CSkinReadScope(const CSkinReadScope&) = delete;
  CSkinReadScope& operator=(const CSkinReadScope&) = delete;
  bool Begun() const { return m_begun; }

 private:
  bool m_begun = false;
  CRefPtr<UniformSkin::CSkin> m_skin;
};

// While one lives on a thread, a skin that thread reads keeps its archive open from one read scope
// to the next instead of looking at the file again at each (a look up of the file on the device:
// a screen's layout and paint make some thirty scopes). The first read after the session, or on
// another thread, looks again, so a skin put in place meanwhile is read from then on. Sessions
// nest; the outermost one counts.
class CSkinReadSession {
 public:
  CSkinReadSession();
  ~CSkinReadSession();
  CSkinReadSession(const CSkinReadSession&) = delete;
  CSkinReadSession& operator=(const CSkinReadSession&) = delete;
  // This thread's session, 0 when none.
  static uint64_t Current();
};

// A Windows bitmap file's bytes as a shared buffer; null when they are not one this engine reads.
CBitmapBufferPtr BitmapFromFileBytes(const BYTE* bytes, size_t size);
