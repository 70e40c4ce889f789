// The class library's reference-counted, copy-on-write UTF-16 string.
#include <win/cstring.h>

#include "text_internal.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <new>
#include <string>

// Maps the stored code to a fixed message. Codes other than the two known ones share the generic
// text.
const char* qor::text::StringException::what() const noexcept {
  switch (m_code) {
    case E_OUTOFMEMORY: return "string: out of memory";
    case E_INVALIDARG: return "string: index out of range";
    default: return "string: error";
  }
}

namespace {

using Data = CString::Data;

// The block every empty string shares; its count of -1 marks it as never freed nor written.
struct EmptyBlock {
  // Header and text sit back to back, as in an allocated block, so the empty text can be handled
  // like any other string's text.
  Data header;
  WCHAR text[4];
};
// The header holds count -1, length 0 and capacity 0, with the text all zeros. A count of -1 never
// equals 1, so IsShared is true and every write path allocates a fresh block instead of writing
// here.
constinit EmptyBlock g_empty = {{-1, 0, 0, 0}, {0, 0, 0, 0}};

LPWSTR EmptyText() noexcept { return g_empty.text; }

// The characters start right after the header, so one allocation holds both.
LPWSTR TextOf(Data* block) noexcept { return reinterpret_cast<LPWSTR>(block + 1); }

// The largest capacity whose whole block, the header plus capacity + 1 characters, still fits in
// INT_MAX bytes.
constexpr int kMaxLength = (INT_MAX - static_cast<int>(sizeof(Data))) / static_cast<int>(sizeof(WCHAR)) - 1;

// A new block with room for capacity characters and the terminator, count 1, length 0.
LPWSTR Allocate(int capacity) {
  // Negative requests fail the same way as oversized ones.
  if (capacity < 0 || capacity > kMaxLength) throw qor::text::StringException(E_OUTOFMEMORY);
  size_t bytes = sizeof(Data) + (static_cast<size_t>(capacity) + 1) * sizeof(WCHAR);
  // An allocation failure becomes the string's own exception, so callers see a single exception
  // type.
  void* memory = ::operator new(bytes, std::nothrow);
  if (!memory) throw qor::text::StringException(E_OUTOFMEMORY);
  // Data{1, 0, capacity, 0} gives one owner, length 0 and the requested room.
  Data* block = new (memory) Data{1, 0, capacity, 0};
  TextOf(block)[0] = 0;
  return TextOf(block);
}

// An atomic view of the plain int count, so that copies on several threads can share one block.
std::atomic_ref<int> Refs(Data* block) noexcept { return std::atomic_ref<int>(block->refs); }

// Told by address, so that no thread reads a count another thread may be changing.
bool IsEmptyBlock(const Data* block) noexcept { return block == &g_empty.header; }

// Null counts as empty. Lengths beyond kMaxLength throw before any narrowing to int.
int Length(LPCWSTR text) {
  if (!text) return 0;
  size_t n = wcslen(text);
  if (n > static_cast<size_t>(kMaxLength)) throw qor::text::StringException(E_OUTOFMEMORY);
  return static_cast<int>(n);
}

// Whether text points into [begin, begin + length].
bool PointsInto(LPCWSTR text, LPCWSTR begin, int length) noexcept {
  // std::less_equal gives a total order even for unrelated pointers. The range includes the
  // terminator's position.
  return text && std::less_equal<>()(begin, text) && std::less_equal<>()(text, begin + length);
}

// A zero character never matches, because wcschr would otherwise find the set's terminator. A null
// set matches nothing.
bool InSet(WCHAR c, LPCWSTR set) noexcept { return set && c && wcschr(set, c); }

}  // namespace

// ---- life ------------------------------------------------------------------------------------

CString::CString() noexcept : m_data(EmptyText()) {}

CString::CString(const CString& other) noexcept : m_data(other.m_data) {
  // The source already holds a reference, so the block cannot be freed while the count rises. That
  // is why relaxed ordering is enough.
  if (!IsEmptyBlock(Header())) Refs(Header()).fetch_add(1, std::memory_order_relaxed);
}

// The source is left holding the empty text rather than null, so it stays usable.
CString::CString(CString&& other) noexcept : m_data(other.m_data) { other.m_data = EmptyText(); }

CString::CString(LPCWSTR text) : m_data(EmptyText()) {
  // A value that is an integer resource is taken as a string id, and the string is loaded instead
  // of read.
  if (text && IS_INTRESOURCE(text))
    LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)));
  else
    Assign(text, Length(text));
}

CString::CString(LPCSTR text) : m_data(EmptyText()) {
  if (text && IS_INTRESOURCE(text)) {
    LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)));
  } else if (text) {
    // Narrow text is read as Windows-1252, one unit per byte.
    std::u16string wide = qor::text::AnsiToWide(text);
    if (wide.size() > static_cast<size_t>(kMaxLength)) throw qor::text::StringException(E_OUTOFMEMORY);
    Assign(wide.data(), static_cast<int>(wide.size()));
  }
}

CString::CString(LPCWSTR text, int length) : m_data(EmptyText()) {
  // Null text or a non-positive length gives the empty string.
  if (text && length > 0) Assign(text, length);
}

CString::CString(WCHAR ch, int repeat) : m_data(EmptyText()) {
  if (repeat <= 0) return;
  // keep is 0 because there is nothing to copy, and fill then covers the whole new block.
  Reserve(repeat, 0);
  std::fill(m_data, m_data + repeat, ch);
  SetLength(repeat);
}

CString::~CString() { Release(); }

void CString::Release() noexcept {
  Data* block = Header();
  if (IsEmptyBlock(block)) return;
  // fetch_sub returns the count before the drop. Only a result of 1 means this was the last owner,
  // and only then is the block freed.
  if (Refs(block).fetch_sub(1, std::memory_order_acq_rel) == 1) {
    block->~Data();
    ::operator delete(block);
  }
  // Reset even when others still hold the block, so this object no longer points at it.
  m_data = EmptyText();
}

// Also true for the empty block, whose count is -1.
bool CString::IsShared() const noexcept { return Refs(Header()).load(std::memory_order_acquire) != 1; }

void CString::Empty() noexcept { Release(); }

// ---- blocks ----------------------------------------------------------------------------------

void CString::Reserve(int capacity, int keep) {
  Data* block = Header();
  // Returns early only when this object is the sole owner and the block is big enough. A shared or
  // empty block always gets a new one.
  if (!IsShared() && block->capacity >= capacity) return;
  int grown = capacity;
  if (!IsShared() && capacity > block->capacity)  // appending: grow by half to stay linear
    grown = std::max(capacity, std::min(kMaxLength, block->capacity + block->capacity / 2));
  LPWSTR fresh = Allocate(grown);
  // keep cannot exceed the old length, so only existing characters are copied.
  keep = std::min(keep, block->length);
  std::memcpy(fresh, m_data, static_cast<size_t>(keep) * sizeof(WCHAR));
  // The old characters are copied before the reference is dropped, because dropping it may free
  // them.
  Release();
  m_data = fresh;
  SetLength(keep);
}

void CString::PrepareWrite(int capacity) { Reserve(capacity, GetLength()); }

void CString::SetLength(int length) noexcept {
  Data* block = Header();
  if (IsEmptyBlock(block)) return;  // the shared empty block stays as it is
  block->length = length;
  // The terminator is rewritten at the new length every time.
  m_data[length] = 0;
}

void CString::Assign(LPCWSTR text, int length) {
  if (!text || length <= 0) {
    Empty();
    return;
  }
  // The new block is filled before the old reference goes, so text may point into this string's
  // own block.
  if (IsShared() || Header()->capacity < length) {
    LPWSTR fresh = Allocate(length);
    std::memcpy(fresh, text, static_cast<size_t>(length) * sizeof(WCHAR));
    Release();
    m_data = fresh;
  } else {
    // memmove is used because text may overlap this buffer, as when KeepRange passes a part of it.
    std::memmove(m_data, text, static_cast<size_t>(length) * sizeof(WCHAR));
  }
  SetLength(length);
}

void CString::KeepRange(int first, int count) {
  // Nothing to do when the range is the whole string.
  if (first == 0 && count == GetLength()) return;
  if (IsShared()) {
    // A shared block is left to its other owners, and Assign copies just the range into a new one.
    Assign(m_data + first, count);
    return;
  }
  std::memmove(m_data, m_data + first, static_cast<size_t>(count) * sizeof(WCHAR));
  SetLength(count);
}

// ---- assignment and appending ----------------------------------------------------------------

CString& CString::operator=(const CString& other) noexcept {
  // Copy and swap: the copy takes a reference to other's block, and its destructor drops this
  // string's old block. Equal pointers mean nothing needs to change.
  if (m_data != other.m_data) {
    CString copy(other);
    std::swap(m_data, copy.m_data);
  }
  return *this;
}

CString& CString::operator=(CString&& other) noexcept {
  // Without this guard, Release would drop the block before it could be taken back.
  if (this != &other) {
    Release();
    m_data = other.m_data;
    other.m_data = EmptyText();
  }
  return *this;
}

CString& CString::operator=(LPCWSTR text) {
  Assign(text, Length(text));
  return *this;
}

CString& CString::operator=(LPCSTR text) {
  *this = CString(text);
  return *this;
}

CString& CString::operator=(WCHAR ch) {
  Assign(&ch, 1);
  return *this;
}

void CString::Append(LPCWSTR text, int length) {
  if (!text || length <= 0) return;
  Data* block = Header();
  int old = block->length;
  if (block->capacity - old >= length && !IsShared()) {
    // Room in an unshared block: the text (even a part of this string) lies before the end.
    std::memcpy(m_data + old, text, static_cast<size_t>(length) * sizeof(WCHAR));
    block->length = old + length;
    m_data[old + length] = 0;
    return;
  }
  // Written as length > kMaxLength - old so that old + length cannot overflow int.
  if (length > kMaxLength - old) throw qor::text::StringException(E_OUTOFMEMORY);
  if (PointsInto(text, m_data, old)) {  // appending part of itself: the block may move
    // Copied out first because PrepareWrite may release and free the block that text points into.
    std::u16string copy(text, static_cast<size_t>(length));
    PrepareWrite(old + length);
    std::memcpy(m_data + old, copy.data(), copy.size() * sizeof(WCHAR));
  } else {
    PrepareWrite(old + length);
    std::memcpy(m_data + old, text, static_cast<size_t>(length) * sizeof(WCHAR));
  }
  SetLength(old + length);
}

void CString::AppendChar(WCHAR ch) { Append(&ch, 1); }

CString& CString::operator+=(const CString& text) {
  if (IsEmpty() && !text.IsEmpty()) return *this = text;  // share instead of copying
  Append(text.m_data, text.GetLength());
  return *this;
}

CString& CString::operator+=(LPCWSTR text) {
  Append(text, Length(text));
  return *this;
}

CString& CString::operator+=(WCHAR ch) {
  Append(&ch, 1);
  return *this;
}

// ---- characters and buffers ------------------------------------------------------------------

WCHAR CString::GetAt(int index) const {
  // An index equal to the length is accepted and returns the terminating zero.
  if (index < 0 || index > GetLength()) throw qor::text::StringException(E_INVALIDARG);
  return m_data[index];
}

void CString::SetAt(int index, WCHAR ch) {
  if (index < 0 || index >= GetLength()) throw qor::text::StringException(E_INVALIDARG);
  // Unshares before writing, so other copies of the string keep the old character.
  PrepareWrite(GetLength());
  m_data[index] = ch;
}

LPWSTR CString::GetBuffer() { return GetBuffer(0); }

LPWSTR CString::GetBuffer(int minLength) {
  // Even with nothing to reserve, this yields a private, writable block: an empty or shared string
  // gets a fresh one.
  Reserve(std::max(minLength, GetLength()), GetLength());
  return m_data;
}

LPWSTR CString::GetBufferSetLength(int length) {
  // A negative length throws. Otherwise the length is set at once, and the terminator is written
  // there.
  if (length < 0) throw qor::text::StringException(E_INVALIDARG);
  GetBuffer(length);
  SetLength(length);
  return m_data;
}

void CString::ReleaseBuffer(int newLength) {
  int capacity = Header()->capacity;
  // A negative length means measure up to the first zero, never looking past the capacity. For
  // capacity 10 holding "abc", the length becomes 3.
  if (newLength < 0) newLength = static_cast<int>(wcsnlen(m_data, static_cast<size_t>(capacity)));
  // Clamped to the capacity, so the terminator stays inside the block.
  SetLength(std::min(newLength, capacity));
}

// Negative lengths become 0 here instead of being measured.
void CString::ReleaseBufferSetLength(int newLength) { ReleaseBuffer(std::max(newLength, 0)); }

void CString::Preallocate(int length) {
  // Only grows. A smaller request leaves the block as it is.
  if (length > GetLength()) Reserve(length, GetLength());
}

// ---- comparison and search -------------------------------------------------------------------

int CString::Compare(LPCWSTR text) const { return wcscmp(m_data, text ? text : u""); }

// Null is compared as the empty string, and case is folded with ToLower one unit at a time.
int CString::CompareNoCase(LPCWSTR text) const { return _wcsicmp(m_data, text ? text : u""); }

int CString::Find(WCHAR ch, int start) const noexcept {
  // A start equal to the length finds nothing.
  if (start < 0 || start >= GetLength()) return -1;
  const WCHAR* found = wcschr(m_data + start, ch);
  return found ? static_cast<int>(found - m_data) : -1;
}

int CString::Find(LPCWSTR text, int start) const noexcept {
  // Unlike the character search, start may equal the length here.
  if (!text || start < 0 || start > GetLength()) return -1;
  const WCHAR* found = wcsstr(m_data + start, text);
  return found ? static_cast<int>(found - m_data) : -1;
}

int CString::FindOneOf(LPCWSTR set) const noexcept {
  if (!set) return -1;
  const WCHAR* found = wcspbrk(m_data, set);
  return found ? static_cast<int>(found - m_data) : -1;
}

int CString::ReverseFind(WCHAR ch) const noexcept {
  const WCHAR* found = wcsrchr(m_data, ch);
  return found ? static_cast<int>(found - m_data) : -1;
}

// ---- pieces ----------------------------------------------------------------------------------

CString CString::Mid(int first) const { return Mid(first, INT_MAX); }

CString CString::Mid(int first, int count) const {
  int length = GetLength();
  first = std::clamp(first, 0, length);
  count = std::clamp(count, 0, length - first);
  // Clamping comes first: for length 5, Mid(3, 10) keeps 2 characters, and Mid(-2, 3) starts at 0.
  // Asking for the whole string returns a shared copy.
  if (first == 0 && count == length) return *this;
  return CString(m_data + first, count);
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  // Right(2) of "hello" is Mid(3, 2), which is "lo". A count past the length gives the whole
  // string.
  return Mid(GetLength() - count, count);
}

// ---- changes ---------------------------------------------------------------------------------

CString& CString::MakeLower() {
  // Skipped when empty, so no fresh block is allocated just to convert nothing.
  if (IsEmpty()) return *this;
  PrepareWrite(GetLength());
  _wcslwr(m_data);
  return *this;
}

CString& CString::MakeUpper() {
  if (IsEmpty()) return *this;
  PrepareWrite(GetLength());
  _wcsupr(m_data);
  return *this;
}

CString& CString::TrimLeft() {
  int first = 0;
  while (first < GetLength() && iswspace(m_data[first])) ++first;
  // KeepRange does nothing when no whitespace was found.
  KeepRange(first, GetLength() - first);
  return *this;
}

CString& CString::TrimLeft(WCHAR ch) {
  int first = 0;
  while (first < GetLength() && m_data[first] == ch) ++first;
  KeepRange(first, GetLength() - first);
  return *this;
}

CString& CString::TrimLeft(LPCWSTR set) {
  int first = 0;
  while (first < GetLength() && InSet(m_data[first], set)) ++first;
  KeepRange(first, GetLength() - first);
  return *this;
}

CString& CString::TrimRight() {
  int end = GetLength();
  while (end > 0 && iswspace(m_data[end - 1])) --end;
  KeepRange(0, end);
  return *this;
}

CString& CString::TrimRight(WCHAR ch) {
  int end = GetLength();
  while (end > 0 && m_data[end - 1] == ch) --end;
  KeepRange(0, end);
  return *this;
}

CString& CString::TrimRight(LPCWSTR set) {
  int end = GetLength();
  while (end > 0 && InSet(m_data[end - 1], set)) --end;
  KeepRange(0, end);
  return *this;
}

// Trimming the end first leaves fewer characters for TrimLeft to move.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(WCHAR ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(LPCWSTR set) { return TrimRight(set).TrimLeft(set); }

int CString::Replace(WCHAR oldCh, WCHAR newCh) {
  // Replacing a character with itself changes nothing and reports 0.
  if (oldCh == newCh) return 0;
  // Counted first, so a string without oldCh is never unshared.
  int count = static_cast<int>(std::count(m_data, m_data + GetLength(), oldCh));
  if (count == 0) return 0;
  PrepareWrite(GetLength());
  std::replace(m_data, m_data + GetLength(), oldCh, newCh);
  return count;
}

int CString::Replace(LPCWSTR oldText, LPCWSTR newText) {
  int oldLength = Length(oldText);
  // An empty oldText replaces nothing.
  if (oldLength == 0 || IsEmpty()) return 0;
  int newLength = Length(newText);
  // The result is built apart from this string, since newText may point into it.
  std::u16string result;
  int count = 0;
  const WCHAR* p = m_data;
  const WCHAR* end = m_data + GetLength();
  // Matches are found left to right without overlap: "aaa" with "aa" replaced by "b" becomes "ba",
  // with count 1. A null newText removes the matches.
  while (const WCHAR* found = wcsstr(p, oldText)) {
    result.append(p, found);
    result.append(newText ? newText : u"", static_cast<size_t>(newLength));
    p = found + oldLength;
    ++count;
  }
  if (count == 0) return 0;
  result.append(p, end);
  if (result.size() > static_cast<size_t>(kMaxLength)) throw qor::text::StringException(E_OUTOFMEMORY);
  Assign(result.data(), static_cast<int>(result.size()));
  return count;
}

int CString::Remove(WCHAR ch) {
  int count = static_cast<int>(std::count(m_data, m_data + GetLength(), ch));
  if (count == 0) return 0;
  // Unshares before compacting, as SetAt does.
  PrepareWrite(GetLength());
  WCHAR* end = std::remove(m_data, m_data + GetLength(), ch);
  SetLength(static_cast<int>(end - m_data));
  return count;
}

int CString::Insert(int index, WCHAR ch) { return Insert(index, std::u16string(1, ch).c_str()); }

int CString::Insert(int index, LPCWSTR text) {
  int length = GetLength();
  int add = Length(text);
  // Empty text inserts nothing. The return value is always the length afterwards.
  if (add == 0) return length;
  if (add > kMaxLength - length) throw qor::text::StringException(E_OUTOFMEMORY);
  // Out-of-range indexes are clamped, so the text goes at the start or the end.
  index = std::clamp(index, 0, length);
  std::u16string result(m_data, static_cast<size_t>(index));
  result.append(text, static_cast<size_t>(add));
  result.append(m_data + index, static_cast<size_t>(length - index));
  Assign(result.data(), static_cast<int>(result.size()));
  return GetLength();
}

int CString::Delete(int index, int count) {
  int length = GetLength();
  if (index < 0) index = 0;
  // A negative index starts at 0. A non-positive count, or an index at or past the end, changes
  // nothing. "hello" with Delete(3, 10) clamps the count to 2, leaving "hel" and returning 3.
  if (count <= 0 || index >= length) return length;
  count = std::min(count, length - index);
  PrepareWrite(length);
  // Moves the tail over the deleted part, and SetLength then writes the terminator.
  std::memmove(m_data + index, m_data + index + count, static_cast<size_t>(length - index - count) * sizeof(WCHAR));
  SetLength(length - count);
  return GetLength();
}

// ---- formatting and resources ----------------------------------------------------------------

void CString::FormatV(LPCWSTR format, va_list args) {
  // A null format throws instead of producing text.
  if (!format) throw qor::text::StringException(E_INVALIDARG);
  std::u16string text;  // a separate buffer: the arguments may point into this string
  qor::text::StringSink sink(text);
  qor::text::FormatInto(sink, format, args);
  if (text.size() > static_cast<size_t>(kMaxLength)) throw qor::text::StringException(E_OUTOFMEMORY);
  Assign(text.data(), static_cast<int>(text.size()));
}

void CString::AppendFormatV(LPCWSTR format, va_list args) {
  if (!format) throw qor::text::StringException(E_INVALIDARG);
  // A separate buffer, as in FormatV, and Append then copes with text drawn from this string.
  std::u16string text;
  qor::text::StringSink sink(text);
  qor::text::FormatInto(sink, format, args);
  if (text.size() > static_cast<size_t>(kMaxLength)) throw qor::text::StringException(E_OUTOFMEMORY);
  Append(text.data(), static_cast<int>(text.size()));
}

void CString::FormatRaw(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  // va_end must follow va_start on every path, so it also runs before an exception is passed on.
  try {
    FormatV(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
}

void CString::AppendFormatRaw(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  try {
    AppendFormatV(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
}

BOOL CString::LoadString(UINT id) { return LoadString(nullptr, id); }

BOOL CString::LoadString(HINSTANCE instance, UINT id) {
  // A string table entry holds at most 65535 characters; grow until the text is not cut.
  for (int size = 256; size <= 65536; size *= 4) {
    // The sizes tried are 256, 1024, 4096, 16384 and 65536.
    std::u16string buffer(static_cast<size_t>(size), u'\0');
    int length = qor::text::LoadStringFromModule(instance, id, buffer.data(), size);
    // If no string is found or the load fails, the result is FALSE and this string is unchanged.
    if (length <= 0) return FALSE;
    // A result of size - 1 filled the buffer and may be cut, so the next size is tried. A
    // 300-character string gives 255 at size 256, then 300 at size 1024, which is kept. At 65536
    // any result is kept.
    if (length < size - 1 || size == 65536) {
      Assign(buffer.data(), length);
      return TRUE;
    }
  }
  return FALSE;
}

// ---- operators -------------------------------------------------------------------------------

CString operator+(const CString& a, const CString& b) {
  // r starts as a shared copy of a, and the append copies the text only if b adds something.
  CString r(a);
  r += b;
  return r;
}

CString operator+(const CString& a, LPCWSTR b) {
  CString r(a);
  r += b;
  return r;
}

// a goes through the LPCWSTR constructor, so a null a gives the empty string.
CString operator+(LPCWSTR a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}

CString operator+(const CString& a, WCHAR b) {
  CString r(a);
  r += b;
  return r;
}

CString operator+(WCHAR a, const CString& b) {
  // The repeat constructor with a count of 1 turns the character into a string.
  CString r(a, 1);
  r += b;
  return r;
}

namespace {
// Null on either side compares as the empty string, and comparison stops at the first zero.
int CompareTexts(LPCWSTR a, LPCWSTR b) noexcept { return wcscmp(a ? a : u"", b ? b : u""); }
}  // namespace

bool operator==(const CString& a, const CString& b) noexcept {
  // The same block means equal without looking further. Otherwise lengths are compared, then every
  // unit, zeros inside the text included, whereas the mixed comparisons stop at the first zero.
  if (a.m_data == b.m_data) return true;
  if (a.GetLength() != b.GetLength()) return false;
  return std::memcmp(a.m_data, b.m_data, static_cast<size_t>(a.GetLength()) * sizeof(WCHAR)) == 0;
}
bool operator==(const CString& a, LPCWSTR b) noexcept { return CompareTexts(a, b) == 0; }
bool operator==(LPCWSTR a, const CString& b) noexcept { return CompareTexts(a, b) == 0; }
bool operator!=(const CString& a, const CString& b) noexcept { return !(a == b); }
bool operator!=(const CString& a, LPCWSTR b) noexcept { return CompareTexts(a, b) != 0; }
bool operator!=(LPCWSTR a, const CString& b) noexcept { return CompareTexts(a, b) != 0; }
bool operator<(const CString& a, const CString& b) noexcept { return CompareTexts(a, b) < 0; }
bool operator<(const CString& a, LPCWSTR b) noexcept { return CompareTexts(a, b) < 0; }
bool operator<(LPCWSTR a, const CString& b) noexcept { return CompareTexts(a, b) < 0; }
bool operator>(const CString& a, const CString& b) noexcept { return CompareTexts(a, b) > 0; }
bool operator>(const CString& a, LPCWSTR b) noexcept { return CompareTexts(a, b) > 0; }
bool operator>(LPCWSTR a, const CString& b) noexcept { return CompareTexts(a, b) > 0; }
bool operator<=(const CString& a, const CString& b) noexcept { return CompareTexts(a, b) <= 0; }
bool operator<=(const CString& a, LPCWSTR b) noexcept { return CompareTexts(a, b) <= 0; }
bool operator<=(LPCWSTR a, const CString& b) noexcept { return CompareTexts(a, b) <= 0; }
bool operator>=(const CString& a, const CString& b) noexcept { return CompareTexts(a, b) >= 0; }
bool operator>=(const CString& a, LPCWSTR b) noexcept { return CompareTexts(a, b) >= 0; }
bool operator>=(LPCWSTR a, const CString& b) noexcept { return CompareTexts(a, b) >= 0; }
