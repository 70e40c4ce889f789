#include "bitmaps_cache.h"

#include "maps/map_hashes.h"

namespace {

// Only the ASCII capitals fold: a cached name must match the same file name on every device,
// whatever the locale's idea of case.
WCHAR FoldAsciiCapital(WCHAR c) { return (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c + 32) : c; }

bool NamesMatch(LPCWSTR first, LPCWSTR second) {
  if (!first) first = u"";
  if (!second) second = u"";
  for (;; ++first, ++second) {
    if (FoldAsciiCapital(*first) != FoldAsciiCapital(*second)) return false;
    if (!*first) return true;
  }
}

}  // namespace

CBitmapsCache::CBitmapsMap::CBitmapsMap() : CGenericMap(&HashKey, &EqualKeys, 5) {}

DWORD CBitmapsCache::CBitmapsMap::HashKey(const BITMAP_KEY* key) {
  const DWORD nameHash = qor::maps::HashWideString(key->name, FALSE);
  return nameHash * 65536u + static_cast<DWORD>(key->a) * 256u + static_cast<DWORD>(key->b);
}

BOOL CBitmapsCache::CBitmapsMap::EqualKeys(const BITMAP_KEY* first, const BITMAP_KEY* second) {
  return first->a == second->a && first->b == second->b && NamesMatch(first->name, second->name);
}

CBitmapsCache::~CBitmapsCache() { Clear(); }

void CBitmapsCache::Clear() { m_map.RemoveAll(); }

CSkinBitmapsCache::~CSkinBitmapsCache() { m_skin = CRefPtr<UniformSkin::CSkin>(); }

bool CSkinBitmapsCache::LoadBitmap(LPCWSTR name, bool isMask, CBitmapBufferPtr& buffer) {
  buffer.reset();
  if (!m_skin || !name) return false;
  const CString file = CString(name) + (isMask ? u"_m.bmp" : u".bmp");
  // The archive may be closed between screens; keep it open for this one read.
  CSkinReadScope scope(m_skin.Get(), false, true);
  return m_skin->GetBitmap(file, buffer, true);
}
