// The class library's string: a reference-counted, copy-on-write UTF-16 string.
//
// A CString is one pointer to its characters; a header before them holds the reference count,
// the length and the capacity. Copies share the block (the count is changed atomically, so
// copies may live on different threads); the first change to a shared string copies it. Every
// empty string shares one static block. The characters are contiguous and zero-terminated.
//
// GetBuffer hands out the characters for writing; ReleaseBuffer ends that and sets the length
// (wcslen of the buffer when no length is given). Between the two the string must not be copied.
//
// Indexes out of range for GetAt/SetAt/operator[] throw qor::text::StringException with
// E_INVALIDARG; a length that cannot be allocated throws it with E_OUTOFMEMORY. Mid, Left and
// Right clamp their arguments to the string, as the class library does.
#pragma once

#include <win/types.h>
#include <win/text.h>
#include <win/modules.h>  // LoadString is a macro there; the member must be renamed the same way

#include <cstdarg>
#include <exception>

namespace qor::text {

// The class library's error: an HRESULT (E_INVALIDARG for a bad index, E_OUTOFMEMORY).
class StringException : public std::exception {
 public:
  explicit StringException(HRESULT code) noexcept : m_code(code) {}
  HRESULT Code() const noexcept { return m_code; }
  const char* what() const noexcept override;

 private:
  HRESULT m_code;
};

}  // namespace qor::text

class CString {
 public:
  CString() noexcept;
  CString(const CString& other) noexcept;
  CString(CString&& other) noexcept;
  // Null gives the empty string; a MAKEINTRESOURCE value loads that string of the program's
  // string table.
  CString(LPCWSTR text);
  CString(LPCSTR text);  // 8-bit text in the ANSI code page (Windows-1252)
  CString(LPCWSTR text, int length);
  CString(WCHAR ch, int repeat = 1);
  ~CString();

  CString& operator=(const CString& other) noexcept;
  CString& operator=(CString&& other) noexcept;
  CString& operator=(LPCWSTR text);
  CString& operator=(LPCSTR text);
  CString& operator=(WCHAR ch);

  CString& operator+=(const CString& text);
  CString& operator+=(LPCWSTR text);
  CString& operator+=(WCHAR ch);
  void Append(LPCWSTR text, int length);
  void AppendChar(WCHAR ch);

  int GetLength() const noexcept { return Header()->length; }
  bool IsEmpty() const noexcept { return Header()->length == 0; }
  void Empty() noexcept;
  LPCWSTR GetString() const noexcept { return m_data; }
  operator LPCWSTR() const noexcept { return m_data; }

  WCHAR GetAt(int index) const;
  void SetAt(int index, WCHAR ch);
  WCHAR operator[](int index) const { return GetAt(index); }

  // Room for at least minLength characters plus the terminator, the current text kept.
  LPWSTR GetBuffer();
  LPWSTR GetBuffer(int minLength);
  // As GetBuffer, and the length becomes length at once (terminated there).
  LPWSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);
  void ReleaseBufferSetLength(int newLength);
  void Preallocate(int length);

  int Compare(LPCWSTR text) const;
  int CompareNoCase(LPCWSTR text) const;
  // Index of the first match at or after start, or -1.
  int Find(WCHAR ch, int start = 0) const noexcept;
  int Find(LPCWSTR text, int start = 0) const noexcept;
  int FindOneOf(LPCWSTR set) const noexcept;
  int ReverseFind(WCHAR ch) const noexcept;

  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;

  CString& MakeLower();
  CString& MakeUpper();
  // Whitespace (iswspace) or the given characters, from both ends / the start / the end.
  CString& Trim();
  CString& Trim(WCHAR ch);
  CString& Trim(LPCWSTR set);
  CString& TrimLeft();
  CString& TrimLeft(WCHAR ch);
  CString& TrimLeft(LPCWSTR set);
  CString& TrimRight();
  CString& TrimRight(WCHAR ch);
  CString& TrimRight(LPCWSTR set);

  // Return the number of replacements / removals; the new length for Insert and Delete.
  int Replace(WCHAR oldCh, WCHAR newCh);
  int Replace(LPCWSTR oldText, LPCWSTR newText);
  int Remove(WCHAR ch);
  int Insert(int index, WCHAR ch);
  int Insert(int index, LPCWSTR text);
  int Delete(int index, int count = 1);

  // printf-style, with the device's wide-format rules (see win/text.h); a CString argument may
  // be passed as it is.
  template <class... Args>
  void Format(LPCWSTR format, const Args&... args) {
    FormatRaw(format, qor::text::FormatArg(args)...);
  }
  template <class... Args>
  void AppendFormat(LPCWSTR format, const Args&... args) {
    AppendFormatRaw(format, qor::text::FormatArg(args)...);
  }
  void FormatV(LPCWSTR format, va_list args);
  void AppendFormatV(LPCWSTR format, va_list args);

  // The string of that id from the module's string table (the program's for a null instance);
  // FALSE, the string unchanged, when there is none.
  BOOL LoadString(UINT id);
  BOOL LoadString(HINSTANCE instance, UINT id);

  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, LPCWSTR b);
  friend CString operator+(LPCWSTR a, const CString& b);
  friend CString operator+(const CString& a, WCHAR b);
  friend CString operator+(WCHAR a, const CString& b);

  friend bool operator==(const CString& a, const CString& b) noexcept;
  friend bool operator==(const CString& a, LPCWSTR b) noexcept;
  friend bool operator==(LPCWSTR a, const CString& b) noexcept;
  friend bool operator!=(const CString& a, const CString& b) noexcept;
  friend bool operator!=(const CString& a, LPCWSTR b) noexcept;
  friend bool operator!=(LPCWSTR a, const CString& b) noexcept;
  friend bool operator<(const CString& a, const CString& b) noexcept;
  friend bool operator<(const CString& a, LPCWSTR b) noexcept;
  friend bool operator<(LPCWSTR a, const CString& b) noexcept;
  friend bool operator>(const CString& a, const CString& b) noexcept;
  friend bool operator>(const CString& a, LPCWSTR b) noexcept;
  friend bool operator>(LPCWSTR a, const CString& b) noexcept;
  friend bool operator<=(const CString& a, const CString& b) noexcept;
  friend bool operator<=(const CString& a, LPCWSTR b) noexcept;
  friend bool operator<=(LPCWSTR a, const CString& b) noexcept;
  friend bool operator>=(const CString& a, const CString& b) noexcept;
  friend bool operator>=(const CString& a, LPCWSTR b) noexcept;
  friend bool operator>=(LPCWSTR a, const CString& b) noexcept;

  // The header before the characters. refs is -1 for the shared empty block, which is never
  // freed or written.
  struct Data {
    int refs;
    int length;
    int capacity;  // characters, terminator not counted
    int reserved;
  };

 private:
  void FormatRaw(LPCWSTR format, ...);
  void AppendFormatRaw(LPCWSTR format, ...);

  Data* Header() const noexcept { return reinterpret_cast<Data*>(m_data) - 1; }
  bool IsShared() const noexcept;
  void Release() noexcept;
  // Makes the block this string's own with room for capacity characters, keeping the first
  // keep characters; afterwards the string may be written.
  void Reserve(int capacity, int keep);
  void PrepareWrite(int capacity);
  void SetLength(int length) noexcept;
  void Assign(LPCWSTR text, int length);
  // Keeps only count characters from first on.
  void KeepRange(int first, int count);

  LPWSTR m_data;
};

static_assert(sizeof(CString) == sizeof(void*), "a CString is one pointer, as in the class library");
