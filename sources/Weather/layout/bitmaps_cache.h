// Small pictures (icons in several sizes) that list items and weather pages draw again and again,
// kept with their masks under a name and two caller-chosen numbers so that each is loaded or
// scaled once. Entries stay until Clear or the cache's end; there is no eviction.
#pragma once

#include "base_ref_count.h"
#include "bitmap_buffer.h"
#include "skin.h"

#include "maps/generic_map.h"

#include <win/cstring.h>

class CBitmapsCache {
 public:
  struct BITMAP_KEY {
    CString name;
    int a = 0;  // the caller's size or variant numbers
    int b = 0;
  };
  // The buffers are shared: a skin that caches its bitmaps keeps the same buffer the cache holds.
  struct BITMAP_VALUE {
    CBitmapBufferPtr image;
    CBitmapBufferPtr mask;  // may be null
    DWORD data1 = 0;        // the caller's bookkeeping
    DWORD data2 = 0;
  };

  // Names match ignoring the case of 'A'-'Z' only; other characters compare as they are.
  class CBitmapsMap : public CGenericMap<BITMAP_KEY, BITMAP_VALUE> {
   public:
    CBitmapsMap();
    static DWORD HashKey(const BITMAP_KEY* key);
    static BOOL EqualKeys(const BITMAP_KEY* first, const BITMAP_KEY* second);
  };

  CBitmapsCache() = default;
  virtual ~CBitmapsCache();
  CBitmapsCache(const CBitmapsCache&) = delete;
  CBitmapsCache& operator=(const CBitmapsCache&) = delete;

  // Loads the picture (or its mask) of a name from wherever the cache takes pictures.
  virtual bool LoadBitmap(LPCWSTR name, bool isMask, CBitmapBufferPtr& buffer) = 0;

  BOOL Lookup(const BITMAP_KEY& key, BITMAP_VALUE& value) const { return m_map.Lookup(key, value); }
  BOOL SetAt(const BITMAP_KEY& key, const BITMAP_VALUE& value) { return m_map.SetAt(key, value); }
  // Drops every picture and frees the whole table.
  void Clear();

  const CBitmapsMap& GetMap() const { return m_map; }

  // The picture a caller falls back to when the one it names is missing (empty: none).
  void SetDefaultName(LPCWSTR name) { m_defaultName = name ? name : u""; }
  const CString& GetDefaultName() const { return m_defaultName; }

 protected:
  CBitmapsMap m_map;
  CString m_path;
  CString m_defaultName;
};

// Loads "<name>.bmp" and "<name>_m.bmp" from a skin its owner sets after construction.
class CSkinBitmapsCache : public CBitmapsCache {
 public:
  CSkinBitmapsCache() = default;
  ~CSkinBitmapsCache() override;

  void SetSkin(UniformSkin::CSkin* skin) { m_skin = skin; }
  UniformSkin::CSkin* GetSkin() const { return m_skin.Get(); }

  bool LoadBitmap(LPCWSTR name, bool isMask, CBitmapBufferPtr& buffer) override;

 private:
  CRefPtr<UniformSkin::CSkin> m_skin;
};
