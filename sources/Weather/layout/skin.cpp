/*
 * Reads bitmaps and files from the archive behind a CDataReader, under a recursive lock.
 * CSkinReadScope pairs BeginRead with EndRead, which count readers and open the reader on demand.
 * The last EndRead closes the reader unless a CSkinReadSession is current on the thread; then it
 * stays open until a BeginRead from outside that session. Results may be cached in the descriptor
 * lists. Bitmap elements given to ReadElement add image descriptors, and GetImage turns one into
 * an image and mask pair.
 */
#include "skin.h"

#include "com/qor_exception.h"

#include <win/text.h>

#include <atomic>
#include <cstring>
#include <new>

namespace UniformSkin {
namespace {

template <class Desc>
Desc* FindDesc(std::vector<Desc>& list, LPCWSTR name) {
  // The search runs from the back, so the latest entry with a name wins; names compare ignoring
  // case.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (_wcsicmp(it->name, name) == 0) return &*it;
  }
  return nullptr;
}

bool IsBlank(LPCWSTR text) { return !text || !*text; }

std::atomic<uint64_t> g_lastSession{0};
thread_local int t_sessionDepth = 0;
thread_local uint64_t t_session = 0;

// What the skin holds under `name`: with `cache`, the entry of `descs` once loaded; otherwise
// what `read` makes of the archive while it is open. An archive that could not be opened is not
// remembered as a missing entry: it may open on the next call.
template <class Desc, class Value, class Read>
bool CachedRead(CSkin* skin, std::vector<Desc>& descs, Value Desc::*slot, LPCWSTR name, bool cache, Value& out,
                Read read) {
  // The entry is found again by index after read(), because a pointer into the vector would not
  // survive the vector growing.
  size_t descIndex = 0;
  if (cache) {
    Desc* desc = FindDesc(descs, name);
    if (!desc) {
      descs.push_back(Desc{CString(name), nullptr, false});
      desc = &descs.back();
    }
    if (desc->loaded) {
      out = desc->*slot;
      // A loaded null stands for a missing entry and returns false without touching the archive.
      return out != nullptr;
    }
    descIndex = static_cast<size_t>(desc - descs.data());
  }
  Value result;
  bool archiveRead = false;
  {
    // This scope opens the reader if needed and leaves the index alone.
    CSkinReadScope scope(skin, false, true);
    if (scope.Begun()) {
      archiveRead = true;
      result = read();
    }
  }
  // The slot is filled only when the archive was open, so a failed open leaves the entry unloaded.
  if (cache && archiveRead) {
    descs[descIndex].*slot = result;
    descs[descIndex].loaded = true;
  }
  out = result;
  return out != nullptr;
}

}  // namespace

CSkin::CSkin(CDataReader* reader) : m_reader(reader) {
  if (!reader) CQorException::ThrowCheckFailed();
}

CSkin::~CSkin() {
  if (m_readerOpen) m_reader->Close();
}

bool CSkin::BeginRead(bool loadIndex, bool open) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // A reader left open for an ended session, or for another thread's session, is closed here, but
  // only while no reader is counted.
  if (m_readerCount == 0 && m_readerOpen && m_keptForSession != CSkinReadSession::Current()) {
    // Kept open for a session that ended, or another thread's: the file is looked at again.
    m_readerOpen = false;
    m_reader->Close();
  }
  if (open && !m_readerOpen) {
    try {
      // An open that fails or throws returns false without counting a reader, so the scope will
      // not call EndRead for it.
      if (!m_reader->Open()) return false;
    } catch (const CQorException&) {
      return false;
    }
    m_readerOpen = true;
  }
  // The count rises even when open is false and the reader stays closed, which lets an outer scope
  // hold the reader open across nested scopes.
  ++m_readerCount;
  if (loadIndex) LoadIndex();
  return true;
}

void CSkin::EndRead() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // The count never drops below zero; an extra EndRead does nothing.
  if (m_readerCount > 0 && --m_readerCount == 0 && m_readerOpen) {
    // Records the current session; a nonzero session keeps the reader open.
    if ((m_keptForSession = CSkinReadSession::Current()) != 0) return;
    m_readerOpen = false;
    m_reader->Close();
  }
}

void CSkin::LoadIndex() {
  if (m_indexLoaded) return;
  m_indexLoaded = true;  // a broken index is not read again
  try {
    CSharedBytes bytes;
    if (!GetFile(u"Index.xml", bytes, false) || !bytes) return;
    pugi::xml_document document;
    if (!document.load_buffer(bytes->data(), bytes->size(), pugi::parse_default, pugi::encoding_utf8))
      return;
    const pugi::xml_node item = document.find_node([](const pugi::xml_node& node) {
      return node.type() == pugi::node_element && std::strcmp(node.name(), "item") == 0;
    });
    if (!item) return;
    CDataBag bag;
    LoadDataBag(*this, item, bag);
    // The bag is replaced only after it has loaded completely.
    m_bag = bag;
  } catch (const CQorException&) {
  } catch (const std::bad_alloc&) {
  }
}

void CSkin::ReadElement(const char* tag, const pugi::xml_node& element, CDataBag&) {
  // Only Bitmap elements with a name are kept; a repeated name is appended and wins through the
  // back-to-front search.
  if (std::strcmp(tag, "Bitmap") != 0) return;
  const CString name = qor::layout::Utf8Text(element.attribute("Name").value());
  if (name.IsEmpty()) return;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_images.push_back(CImageDesc{name, qor::layout::Utf8Text(element.attribute("Image").value()),
                                qor::layout::Utf8Text(element.attribute("Mask").value())});
}

bool CSkin::GetBitmap(LPCWSTR name, CBitmapBufferPtr& out, bool cache) {
  // out is cleared first, so every failure leaves it null.
  out.reset();
  if (IsBlank(name)) return false;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  try {
    return CachedRead(this, m_bitmaps, &CBitmapDesc::bitmap, name, cache, out, [&] {
      const CBytesView bytes = m_reader->ReadFileView(name);
      // A missing file gives a null bitmap, which caching remembers as missing.
      return bytes ? BitmapFromFileBytes(bytes.data, bytes.size) : CBitmapBufferPtr();
    });
  } catch (const CQorException&) {
  } catch (const std::bad_alloc&) {
  }
  return false;
}

bool CSkin::GetFile(LPCWSTR name, CSharedBytes& out, bool cache) {
  out.reset();
  if (IsBlank(name)) return false;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  try {
    return CachedRead(this, m_files, &CDataDesc::bytes, name, cache, out, [&] { return m_reader->ReadFile(name); });
  } catch (const CQorException&) {
  } catch (const std::bad_alloc&) {
  }
  return false;
}

bool CSkin::LoadImagePair(LPCWSTR imageFile, LPCWSTR maskFile, CSkinImage& out, bool cache,
                          int flags) {
  out.Reset();
  CBitmapBufferPtr image, mask;
  GetBitmap(imageFile, image, cache);
  // The image is read before the mask, and a missing required part fails at once; a missing
  // optional part stays null in the pair.
  if (!image && (flags & SKIN_IMAGE_REQUIRED)) return false;
  GetBitmap(maskFile, mask, cache);
  if (!mask && (flags & SKIN_MASK_REQUIRED)) return false;
  out = CSkinImage(image, mask);
  return true;
}

bool CSkin::GetImage(LPCWSTR descriptorName, CSkinImage& out, bool cache, int flags) {
  out.Reset();
  if (IsBlank(descriptorName)) return false;
  // This scope counts a reader without opening one, so a reader opened by the first read stays
  // open for the second and closes when this scope ends.
  CSkinReadScope scope(this, false, false);
  CImageDesc desc;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const CImageDesc* found = FindDesc(m_images, descriptorName);
    if (!found) return false;
    // The descriptor is copied so that the lock can be released before loading.
    desc = *found;
  }
  return LoadImagePair(desc.imageFile, desc.maskFile, out, cache, flags);
}

bool CSkin::LoadImageFiles(LPCWSTR imageFile, LPCWSTR maskFile, CSkinImage& out, bool cache,
                           int flags) {
  CSkinReadScope scope(this, false, false);
  return LoadImagePair(imageFile, maskFile, out, cache, flags);
}

}  // namespace UniformSkin

CSkinReadSession::CSkinReadSession() {
  using namespace UniformSkin;
  // Nested sessions on a thread share the id of the outermost, taken from a global counter that
  // starts at 1.
  if (t_sessionDepth++ == 0) t_session = ++g_lastSession;
}

CSkinReadSession::~CSkinReadSession() {
  using namespace UniformSkin;
  // A session of 0 means none is current.
  if (--t_sessionDepth == 0) t_session = 0;
}

uint64_t CSkinReadSession::Current() { return UniformSkin::t_session; }

CSkinReadScope::CSkinReadScope(UniformSkin::CSkin* skin, bool loadIndex, bool open) : m_skin(skin) {
  // m_begun is set only when BeginRead succeeded, so the destructor calls EndRead only for a read
  // that was counted.
  m_begun = skin && skin->BeginRead(loadIndex, open);
}

CSkinReadScope::~CSkinReadScope() {
  if (m_begun) m_skin->EndRead();
}
