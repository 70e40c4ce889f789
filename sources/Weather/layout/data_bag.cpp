/*
 * Keeps typed values in a reference-counted singly linked list. Each add puts a new value in front
 * whose tail is the old list, so bags that share a tail never see each other's additions. Each
 * value kind is a CData subclass that overrides only its own getter. Lookups walk from newest to
 * oldest, descend into unnamed collection values and return the first match, so a later value
 * hides an earlier one with the same key.
 */
#include "data_bag.h"

#include <win/text.h>

#include <cstring>

namespace {

class CDataInt : public CDataBag::CData {
 public:
  CDataInt(DATABAG_KEY name, int value) : CData(name), m_value(value) {}
  int GetInt() const override { return m_value; }

 private:
  int m_value;
};

class CDataPoint : public CDataBag::CData {
 public:
  CDataPoint(DATABAG_KEY name, const POINT& point) : CData(name), m_point(point) {}
  POINT GetPoint() const override { return m_point; }

 private:
  POINT m_point;
};

class CDataRect : public CDataBag::CData {
 public:
  CDataRect(DATABAG_KEY name, const RECT& rect) : CData(name), m_rect(rect) {}
  RECT GetRect() const override { return m_rect; }

 private:
  RECT m_rect;
};

class CDataFont : public CDataBag::CData {
 public:
  CDataFont(DATABAG_KEY name, CSharedFont font) : CData(name), m_font(std::move(font)) {}
  CSharedFont GetFont() const override { return m_font; }

 private:
  CSharedFont m_font;
};

class CDataString : public CDataBag::CData {
 public:
  CDataString(DATABAG_KEY name, const CString& text) : CData(name), m_text(text) {}
  CString GetString() const override { return m_text; }

 private:
  CString m_text;
};

class CDataColl : public CDataBag::CData {
 public:
  // No name: FindDataBagItem searches this value's bag instead of matching the value itself.
  explicit CDataColl(const CDataBag& bag) : CData(nullptr), m_bag(bag) {}
  const CDataBag* GetCollection() const override { return &m_bag; }

 private:
  CDataBag m_bag;
};

}  // namespace

CDataBag::CData::CData(DATABAG_KEY name) {
  // String names are copied, so the caller's buffer need not outlive the value; identifiers and
  // null stay as the pointer value, and the destructor frees only the copy.
  if (name && !IsDataBagId(name)) {
    const size_t length = wcslen(name);
    auto* copy = new WCHAR[length + 1];
    std::memcpy(copy, name, (length + 1) * sizeof(WCHAR));
    m_name = copy;
  } else {
    m_name = name;
  }
}

CDataBag::CData::~CData() {
  if (m_name && !IsDataBagId(m_name)) delete[] m_name;
  // Unlink the values only this one reaches one by one, so a long list is not freed by a
  // recursion as deep as the list.
  CDataPtr next = std::move(m_next);
  // Stops at the first value that another holder still references, so that value and its tail stay
  // alive. Each value released here has had its m_next moved out first, so its own destructor has
  // nothing left to unlink.
  while (next && next->GetRefCount() == 1) {
    CDataPtr after = std::move(next->m_next);
    next = std::move(after);
  }
}

bool CDataBag::CData::Matches(DATABAG_KEY key) const {
  // Null on either side never matches, and neither does an identifier against a string;
  // identifiers compare by value, strings by content.
  if (!m_name || !key) return false;
  const bool keyIsId = IsDataBagId(key);
  if (keyIsId != IsDataBagId(m_name)) return false;
  return keyIsId ? key == m_name : wcscmp(key, m_name) == 0;
}

void CDataBag::Push(CData* value) {
  CDataPtr hold(value);
  // The old first value becomes the new value's tail, so other bags holding that value are
  // unchanged.
  value->m_next = m_first;
  m_first = std::move(hold);
}

void AddDataBagInt(CDataBag& bag, DATABAG_KEY name, int value) { bag.Push(new CDataInt(name, value)); }
void AddDataBagPoint(CDataBag& bag, DATABAG_KEY name, const POINT& point) {
  bag.Push(new CDataPoint(name, point));
}
void AddDataBagRect(CDataBag& bag, DATABAG_KEY name, const RECT& rect) {
  bag.Push(new CDataRect(name, rect));
}
void AddDataBagFont(CDataBag& bag, DATABAG_KEY name, const CSharedFont& font) {
  bag.Push(new CDataFont(name, font));
}
void AddDataBagString(CDataBag& bag, DATABAG_KEY name, const CString& text) {
  bag.Push(new CDataString(name, text));
}

void AddDataBagCollection(CDataBag& bag, const CDataBag& other) {
  // An empty other added to a non-empty bag adds nothing.
  if (bag.IsEmpty()) {
    bag.Assign(other);
  } else if (!other.IsEmpty()) {
    bag.Push(new CDataColl(other));
  }
}

const CDataBag::CData* FindDataBagItem(const CDataBag& bag, DATABAG_KEY key) {
  // A collection is searched at its place in the list, before this bag's older values; an unnamed
  // value that is not a collection is skipped.
  for (const CDataBag::CData* value = bag.First().Get(); value; value = value->Next().Get()) {
    if (!value->HasName()) {
      if (const CDataBag* inner = value->GetCollection()) {
        if (const CDataBag::CData* hit = FindDataBagItem(*inner, key)) return hit;
      }
      continue;
    }
    if (value->Matches(key)) return value;
  }
  return nullptr;
}

bool GetDataBagInt(const CDataBag& bag, DATABAG_KEY key, int& value) {
  const CDataBag::CData* item = FindDataBagItem(bag, key);
  // A value of another kind still returns true with the base getter's default, e.g. 0 for a string
  // value. When nothing matches, value is left untouched.
  if (item) value = item->GetInt();
  return item != nullptr;
}

bool GetDataBagPoint(const CDataBag& bag, DATABAG_KEY key, POINT& point) {
  const CDataBag::CData* item = FindDataBagItem(bag, key);
  if (item) point = item->GetPoint();
  return item != nullptr;
}

bool GetDataBagRect(const CDataBag& bag, DATABAG_KEY key, RECT& rect) {
  const CDataBag::CData* item = FindDataBagItem(bag, key);
  if (item) rect = item->GetRect();
  return item != nullptr;
}

bool GetDataBagFont(const CDataBag& bag, DATABAG_KEY key, CSharedFont& font) {
  const CDataBag::CData* item = FindDataBagItem(bag, key);
  if (item) font = item->GetFont();
  return item != nullptr;
}

bool GetDataBagString(const CDataBag& bag, DATABAG_KEY key, CString& text) {
  const CDataBag::CData* item = FindDataBagItem(bag, key);
  if (item) text = item->GetString();
  return item != nullptr;
}
