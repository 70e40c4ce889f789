// Typed properties under names or small integer identifiers, held as an immutable list of
// values, newest first. A bag that extends another shares the other's values as its tail, so
// layouts inherit and override without copying.
#pragma once

#include "base_ref_count.h"
#include "font_cell.h"

#include <win/cstring.h>
#include <win/types.h>

#include <cstdint>

// A key is a string name or an identifier 1-65535 carried as the pointer value itself.
typedef LPCWSTR DATABAG_KEY;
inline DATABAG_KEY DataBagId(unsigned id) {
  return reinterpret_cast<DATABAG_KEY>(static_cast<uintptr_t>(id));
}
inline bool IsDataBagId(DATABAG_KEY key) { return reinterpret_cast<uintptr_t>(key) <= 0xFFFF; }

class CDataBag {
 public:
  class CData : public CBaseRefCount {
   public:
    explicit CData(DATABAG_KEY name);
    ~CData() override;

    virtual int GetInt() const { return 0; }
    virtual CString GetString() const { return CString(); }
    virtual POINT GetPoint() const { return POINT{0, 0}; }
    virtual RECT GetRect() const { return RECT{0, 0, 0, 0}; }
    virtual CSharedFont GetFont() const { return CSharedFont(); }
    virtual const CDataBag* GetCollection() const { return nullptr; }

    bool Matches(DATABAG_KEY key) const;
    bool HasName() const { return m_name != nullptr; }
    const CRefPtr<CData>& Next() const { return m_next; }

   private:
    friend class CDataBag;
    DATABAG_KEY m_name = nullptr;  // owned copy when a string
    CRefPtr<CData> m_next;
  };

  CDataBag() = default;
  bool IsEmpty() const { return !m_first; }
  const CRefPtr<CData>& First() const { return m_first; }
  bool operator==(const CDataBag& other) const { return m_first == other.m_first; }

  // Puts a value in front; the values already there are not changed.
  void Push(CData* value);
  void Assign(const CDataBag& other) { m_first = other.m_first; }

 private:
  CRefPtr<CData> m_first;
};

typedef CRefPtr<CDataBag::CData> CDataPtr;

void AddDataBagInt(CDataBag& bag, DATABAG_KEY name, int value);
void AddDataBagPoint(CDataBag& bag, DATABAG_KEY name, const POINT& point);
void AddDataBagRect(CDataBag& bag, DATABAG_KEY name, const RECT& rect);
void AddDataBagFont(CDataBag& bag, DATABAG_KEY name, const CSharedFont& font);
void AddDataBagString(CDataBag& bag, DATABAG_KEY name, const CString& text);
// An empty bag becomes `other` itself; otherwise `other` is put in front as a collection.
void AddDataBagCollection(CDataBag& bag, const CDataBag& other);

// Null when the key is not in the bag or in a collection it holds.
const CDataBag::CData* FindDataBagItem(const CDataBag& bag, DATABAG_KEY key);
bool GetDataBagInt(const CDataBag& bag, DATABAG_KEY key, int& value);
bool GetDataBagPoint(const CDataBag& bag, DATABAG_KEY key, POINT& point);
bool GetDataBagRect(const CDataBag& bag, DATABAG_KEY key, RECT& rect);
bool GetDataBagFont(const CDataBag& bag, DATABAG_KEY key, CSharedFont& font);
bool GetDataBagString(const CDataBag& bag, DATABAG_KEY key, CString& text);
