// Basic Win32 types, result codes and small macros of the device platform.
//
// 64-bit native build: pointer-sized integers are 64 bits, DWORD and LONG are 32 bits as on the
// device, WCHAR is UTF-16. Kernel and window handles are pointer-typed but their values fit in
// 32 bits, so a handle can be stored in a REG_DWORD and sent to another process.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- integers --------------------------------------------------------------------------------
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// Fixed-width types keep DWORD, LONG and ULONG at 32 bits whatever the host's long is, so records
// built from them keep the device's sizes.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT32;
typedef uint32_t UINT32;
typedef int64_t INT64;
typedef uint64_t UINT64;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint64_t DWORD64;
typedef int INT;
typedef unsigned int UINT;
typedef short SHORT;
typedef unsigned short USHORT;
typedef unsigned char UCHAR;
typedef char CHAR;
typedef float FLOAT;
// The _PTR types follow the pointer width, 64 bits here; DWORD_PTR and SIZE_T are unsigned,
// SSIZE_T is signed.
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef ULONG_PTR SIZE_T;
typedef LONG_PTR SSIZE_T;
typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BOOL* LPBOOL;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef const BYTE* LPCBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* LPLONG;
typedef LONG* PLONG;
typedef INT* LPINT;
typedef UINT* LPUINT;

// WPARAM and LPARAM are pointer-sized so a message can carry a pointer; LRESULT is signed, so a
// negative answer keeps its sign.
typedef LONG_PTR LRESULT;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef DWORD LCID;
typedef DWORD ACCESS_MASK;
typedef ACCESS_MASK REGSAM;

// ---- text ------------------------------------------------------------------------------------
// The device's wide character is UTF-16, on the wire and on disk as well as in memory.
typedef char16_t WCHAR;
// TCHAR is WCHAR unconditionally, so every T name here is the wide type.
typedef WCHAR TCHAR;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;
typedef LPWSTR LPTSTR;
typedef LPCWSTR LPCTSTR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR OLECHAR;
typedef OLECHAR* BSTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* LPOLESTR;

// TEXT and _T paste the u prefix, so TEXT("ab") is u"ab", a const char16_t[3] that matches WCHAR;
// a bare "ab" is char text and won't convert to LPCWSTR.
#define TEXT(s) u##s
#define _T(s) u##s

// ---- booleans and nulls ----------------------------------------------------------------------
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
// With this definition NULL converts to any pointer but not to an integer.
#define NULL nullptr
#endif

#define WINAPI
#define CALLBACK
#define APIENTRY
#define STDMETHODCALLTYPE
// The calling-convention macros expand to nothing; STDAPI also gives C linkage, so the name is not
// mangled.
#define STDAPI extern "C" HRESULT
#define STDMETHOD(name) virtual HRESULT name
#define STDMETHOD_(type, name) virtual type name
#define STDMETHODIMP HRESULT
#define STDMETHODIMP_(type) type

// ---- handles ---------------------------------------------------------------------------------
#define QOR_DECLARE_HANDLE(name) \
  struct name##__ { int unused; };  \
  typedef struct name##__* name

// HANDLE is void*, so any pointer converts to it; the handles below are each a pointer to their
// own struct, so passing an HDC where an HWND is expected fails to compile.
typedef void* HANDLE;
typedef HANDLE* LPHANDLE;
QOR_DECLARE_HANDLE(HWND);
QOR_DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
QOR_DECLARE_HANDLE(HKEY);
QOR_DECLARE_HANDLE(HDC);
QOR_DECLARE_HANDLE(HGDIOBJ__);
// Being void*, HGDIOBJ takes HBITMAP, HBRUSH, HPEN, HFONT and the other handle types without a
// cast.
typedef void* HGDIOBJ;
QOR_DECLARE_HANDLE(HBITMAP);
QOR_DECLARE_HANDLE(HBRUSH);
QOR_DECLARE_HANDLE(HPEN);
QOR_DECLARE_HANDLE(HFONT);
QOR_DECLARE_HANDLE(HRGN);
QOR_DECLARE_HANDLE(HPALETTE);
QOR_DECLARE_HANDLE(HICON);
typedef HICON HCURSOR;
QOR_DECLARE_HANDLE(HMENU);
QOR_DECLARE_HANDLE(HRSRC);
QOR_DECLARE_HANDLE(HIMAGELIST__);
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HKEY* PHKEY;

// -1 goes through LONG_PTR, so every bit is set (0xFFFFFFFFFFFFFFFF here), a value distinct from a
// null handle.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// Handle values are small integers; these convert both ways without warnings.
inline DWORD HandleToULong(const void* h) { return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(h)); }
// HandleToULong keeps the low 32 bits and ULongToHandle zero-extends, so only a handle whose value
// fits in 32 bits survives the round trip; INVALID_HANDLE_VALUE becomes 0xFFFFFFFF and returns as
// 0x00000000FFFFFFFF, which no longer equals it.
inline void* ULongToHandle(DWORD v) { return reinterpret_cast<void*>(static_cast<ULONG_PTR>(v)); }

// ---- HRESULT ---------------------------------------------------------------------------------
typedef LONG HRESULT;
typedef LONG SCODE;

// Only bit 31 decides: S_FALSE (1) succeeds like S_OK, and anything with bit 31 set fails.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
// MAKE_HRESULT(1, FACILITY_WIN32, 5) is 0x80000000 | 0x70000 | 5 = 0x80070005, the E_ACCESSDENIED
// below.
#define MAKE_HRESULT(sev, fac, code) \
  static_cast<HRESULT>((static_cast<ULONG>(sev) << 31) | (static_cast<ULONG>(fac) << 16) | static_cast<ULONG>(code))
#define HRESULT_CODE(hr) ((hr)&0xFFFF)
// The 0x1FFF mask keeps the 13 facility bits and drops the severity bit and any sign bits the
// shift copied in, so HRESULT_FACILITY(E_OUTOFMEMORY) is 7.
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1FFF)
#define FACILITY_WIN32 7
#define FACILITY_ITF 4
// Zero, and any value already negative once narrowed to HRESULT, pass through unchanged; other
// codes keep their low 16 bits under facility 7 with bit 31 set, so ERROR_INVALID_PARAMETER (87 =
// 0x57) becomes 0x80070057, which is E_INVALIDARG.
inline HRESULT HRESULT_FROM_WIN32(unsigned long x) {
  return static_cast<HRESULT>(x) <= 0 ? static_cast<HRESULT>(x)
                                      : static_cast<HRESULT>((x & 0x0000FFFF) | (FACILITY_WIN32 << 16) | 0x80000000);
}

#define S_OK static_cast<HRESULT>(0)
#define S_FALSE static_cast<HRESULT>(1)
#define E_NOTIMPL static_cast<HRESULT>(0x80004001L)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002L)
#define E_POINTER static_cast<HRESULT>(0x80004003L)
#define E_ABORT static_cast<HRESULT>(0x80004004L)
#define E_FAIL static_cast<HRESULT>(0x80004005L)
#define E_UNEXPECTED static_cast<HRESULT>(0x8000FFFFL)
// These 0x8007xxxx values are HRESULT_FROM_WIN32 of the matching codes: ERROR_ACCESS_DENIED (5),
// ERROR_INVALID_HANDLE (6), ERROR_OUTOFMEMORY (14).
#define E_ACCESSDENIED static_cast<HRESULT>(0x80070005L)
#define E_HANDLE static_cast<HRESULT>(0x80070006L)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000EL)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057L)
#define E_PENDING static_cast<HRESULT>(0x8000000AL)
#define CLASS_E_NOAGGREGATION static_cast<HRESULT>(0x80040110L)
#define CLASS_E_CLASSNOTAVAILABLE static_cast<HRESULT>(0x80040111L)
#define REGDB_E_CLASSNOTREG static_cast<HRESULT>(0x80040154L)

// ---- Win32 error codes (GetLastError) --------------------------------------------------------
#define ERROR_SUCCESS 0L
// Plain positive codes as GetLastError reports them; where an HRESULT is expected, pass them
// through HRESULT_FROM_WIN32 first.
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_BAD_FORMAT 11L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_NOT_READY 21L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_CANNOT_MAKE 82L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BROKEN_PIPE 109L
#define ERROR_DISK_FULL 112L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_BUSY 170L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L
#define WAIT_TIMEOUT 258L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_DIRECTORY 267L
#define ERROR_NOT_OWNER 288L
#define ERROR_TOO_MANY_POSTS 298L
#define ERROR_OPERATION_ABORTED 995L
#define ERROR_IO_PENDING 997L
#define ERROR_NOACCESS 998L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_REGISTRY_CORRUPT 1015L
#define ERROR_REGISTRY_IO_FAILED 1016L
#define ERROR_KEY_DELETED 1018L
#define ERROR_DLL_INIT_FAILED 1114L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_HOTKEY_ALREADY_REGISTERED 1409L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_NOT_ENOUGH_QUOTA 1816L
#define ERROR_TIMEOUT 1460L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_RESOURCE_LANG_NOT_FOUND 1815L
#define ERROR_INVALID_DLL 1154L
#define ERROR_NOT_FOUND 1168L

// ---- waiting ---------------------------------------------------------------------------------
#define INFINITE 0xFFFFFFFFu
// A wait on several handles reports the one that fired as WAIT_OBJECT_0 + index or
// WAIT_ABANDONED_0 + index, so with at most 64 handles the results run 0-63 and 128-191;
// WAIT_FAILED shares INFINITE's bits but is a result, not a timeout.
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_FAILED 0xFFFFFFFFu
// Shares the number 259 with ERROR_NO_MORE_ITEMS, so which one a value means depends on the call
// that returned it.
#define STILL_ACTIVE 259u
#define MAXIMUM_WAIT_OBJECTS 64

// ---- word and byte packing -------------------------------------------------------------------
#define MAKEWORD(a, b) static_cast<WORD>((static_cast<BYTE>(a)) | (static_cast<WORD>(static_cast<BYTE>(b)) << 8))
// MAKEWORD cuts each argument to a byte (MAKEWORD(2, 2) is 0x0202); MAKELONG(0x1234, 0xABCD) is
// 0xABCD1234, negative as a LONG, and the MAKE*PARAM forms go through DWORD so it is zero-extended
// to pointer width.
#define MAKELONG(a, b) static_cast<LONG>((static_cast<WORD>(a)) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16))
// The casts through DWORD_PTR let these take a WPARAM, an LPARAM or a pointer; bits above 31 are
// ignored.
#define LOWORD(l) static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xFFFF)
#define HIWORD(l) static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xFFFF)
#define LOBYTE(w) static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xFF)
#define HIBYTE(w) static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xFF)
#define MAKEWPARAM(l, h) static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h)))
#define MAKELPARAM(l, h) static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h)))
#define MAKELRESULT(l, h) static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(l, h)))
// The detour through short sign-extends, so a coordinate packed as 0xFFFF reads as -1 rather than
// the 65535 LOWORD gives.
#define GET_X_LPARAM(lp) static_cast<int>(static_cast<short>(LOWORD(lp)))
#define GET_Y_LPARAM(lp) static_cast<int>(static_cast<short>(HIWORD(lp)))
// An id becomes a pointer whose value is the id cut to 16 bits, so MAKEINTRESOURCE(500) is pointer
// value 500 and 0x10001 would become 1; IS_INTRESOURCE tells such ids from string addresses by
// checking that nothing sits above bit 15.
#define MAKEINTRESOURCE(i) reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i)))
#define MAKEINTRESOURCEW(i) MAKEINTRESOURCE(i)
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)
#define MAKEINTATOM(i) reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i)))

// RGB(0x12, 0x34, 0x56) is 0x00563412: red in the low byte, blue in bits 16-23; the Get macros
// take the bytes back out.
#define RGB(r, g, b) \
  static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                        (static_cast<DWORD>(static_cast<BYTE>(b)) << 16))
#define GetRValue(c) static_cast<BYTE>(c)
#define GetGValue(c) static_cast<BYTE>(static_cast<WORD>(c) >> 8)
#define GetBValue(c) static_cast<BYTE>((c) >> 16)

#ifndef _countof
// Takes a real array only; given a pointer it divides the pointer's size by the element size and
// compiles anyway.
#define _countof(a) (sizeof(a) / sizeof((a)[0]))
#endif
#define ARRAYSIZE(a) (sizeof(a) / sizeof((a)[0]))

#define UNREFERENCED_PARAMETER(p) (void)(p)
// A path buffer length in WCHARs, terminating zero included.
#define MAX_PATH 260

// ---- geometry --------------------------------------------------------------------------------
struct POINT { LONG x; LONG y; };
typedef POINT* LPPOINT;
typedef POINT* PPOINT;
struct POINTS { SHORT x; SHORT y; };
struct SIZE { LONG cx; LONG cy; };
typedef SIZE* LPSIZE;
typedef SIZE* PSIZE;
struct RECT { LONG left; LONG top; LONG right; LONG bottom; };
typedef RECT* LPRECT;
typedef RECT* PRECT;
typedef const RECT* LPCRECT;

// ---- time ------------------------------------------------------------------------------------
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;
typedef SYSTEMTIME* PSYSTEMTIME;

// 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME {
  // Two DWORD halves keep the record at 4-byte alignment; for arithmetic copy them into
  // ULARGE_INTEGER's LowPart and HighPart and use QuadPart rather than reading the record through
  // a 64-bit pointer.
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
typedef FILETIME* LPFILETIME;
typedef FILETIME* PFILETIME;

// The halves are reachable directly and through u, and both overlay QuadPart; HighPart is signed
// here and unsigned in ULARGE_INTEGER.
union LARGE_INTEGER {
  struct { DWORD LowPart; LONG HighPart; };
  struct { DWORD LowPart; LONG HighPart; } u;
  LONGLONG QuadPart;
};
union ULARGE_INTEGER {
  struct { DWORD LowPart; DWORD HighPart; };
  struct { DWORD LowPart; DWORD HighPart; } u;
  ULONGLONG QuadPart;
};

struct TIME_ZONE_INFORMATION {
  LONG Bias;
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
};
typedef TIME_ZONE_INFORMATION* LPTIME_ZONE_INFORMATION;
#define TIME_ZONE_ID_INVALID 0xFFFFFFFFu
#define TIME_ZONE_ID_UNKNOWN 0u
#define TIME_ZONE_ID_STANDARD 1u
#define TIME_ZONE_ID_DAYLIGHT 2u

// ---- GUID ------------------------------------------------------------------------------------
struct GUID {
  // 4 + 2 + 2 + 8 bytes, 16 in all with no padding.
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef GUID* LPGUID;

// Field by field, so two GUIDs are equal only when all 16 bytes match.
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline BOOL IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
#define InlineIsEqualGUID(a, b) IsEqualGUID(a, b)

struct SECURITY_ATTRIBUTES {
  // nLength holds the record's size in bytes, 24 on this build: 4, 4 bytes padding, an 8-byte
  // pointer, 4, and 4 more padding.
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

