// HTTP client calls of the device (the WinInet subset the suite uses), carried out by libcurl.
//
// What callers can rely on:
// - Requests go out as HTTP/1.0 with the user agent given to InternetOpen, the header lines and
//   the body exactly as given to HttpSendRequest (a body is sent with any method, GET included).
// - Any HTTP status is an answer: a 404 page is read like any other. Redirects are followed and
//   the headers seen are those of the last answer. Bodies are never decompressed.
// - Redirects lead only to http and https addresses (another scheme fails the request with
//   ERROR_INTERNET_INVALID_URL), and never from an https answer to an http address
//   (ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR).
// - Secure requests (INTERNET_FLAG_SECURE on the connection or the request) always verify the
//   server's certificate and host name against the system's CA store plus the extra CA file
//   that the device setting names (HKLM "\System\Platform" "ExtraCACertificates", a device
//   path). The security-flag options are kept and reported back, but verification cannot be
//   switched off: a failed check makes HttpSendRequest fail (ERROR_INTERNET_SEC_CERT_ERRORS).
// - The receive time-out (INTERNET_OPTION_RECEIVE_TIMEOUT, set on no handle for the process or
//   on a handle for it and its children) bounds HttpSendRequest's wait for the answer's headers
//   and each InternetReadFile; a read that runs into it fails with ERROR_INTERNET_TIMEOUT.
// - InternetReadFile blocks until bytes arrive, the answer ends (TRUE with 0 bytes) or the
//   transfer fails. InternetCloseHandle of a request from another thread ends such a read at
//   once (FALSE, ERROR_INTERNET_OPERATION_CANCELLED).
// - Access type INTERNET_OPEN_TYPE_PROXY uses the proxy name given; every other access type
//   connects directly (the device has no preconfigured proxy).
#pragma once

#include <win/types.h>

#include <functional>

typedef void* HINTERNET;
typedef HINTERNET* LPHINTERNET;
typedef WORD INTERNET_PORT;

#define INTERNET_INVALID_PORT_NUMBER 0
#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_DEFAULT_HTTPS_PORT 443

// InternetOpen access types.
#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3

#define INTERNET_SERVICE_HTTP 3

// Request and connection flags.
#define INTERNET_FLAG_RELOAD 0x80000000u
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000u
#define INTERNET_FLAG_SECURE 0x00800000u
#define INTERNET_FLAG_KEEP_CONNECTION 0x00400000u
#define INTERNET_FLAG_NO_AUTO_REDIRECT 0x00200000u
#define INTERNET_FLAG_IGNORE_CERT_CN_INVALID 0x00001000u
#define INTERNET_FLAG_IGNORE_CERT_DATE_INVALID 0x00002000u

// Security flags (INTERNET_OPTION_SECURITY_FLAGS).
#define SECURITY_FLAG_SECURE 0x00000001u
#define SECURITY_FLAG_IGNORE_REVOCATION 0x00000080u
#define SECURITY_FLAG_IGNORE_UNKNOWN_CA 0x00000100u
#define SECURITY_FLAG_IGNORE_WRONG_USAGE 0x00000200u
#define SECURITY_FLAG_IGNORE_CERT_CN_INVALID 0x00001000u
#define SECURITY_FLAG_IGNORE_CERT_DATE_INVALID 0x00002000u

// Options.
#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_SEND_TIMEOUT 5
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6
#define INTERNET_OPTION_SECURITY_FLAGS 31

// HttpQueryInfo levels and modifiers.
#define HTTP_QUERY_CONTENT_TYPE 1
#define HTTP_QUERY_CONTENT_LENGTH 5
#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_FLAG_NUMBER 0x20000000u

// URL schemes.
enum INTERNET_SCHEME {
  INTERNET_SCHEME_UNKNOWN = -1,
  INTERNET_SCHEME_DEFAULT = 0,
  INTERNET_SCHEME_HTTP = 3,
  INTERNET_SCHEME_HTTPS = 4,
};

// Errors (GetLastError) of these calls.
#define INTERNET_ERROR_BASE 12000
#define ERROR_INTERNET_OUT_OF_HANDLES 12001L
#define ERROR_INTERNET_TIMEOUT 12002L
#define ERROR_INTERNET_INTERNAL_ERROR 12004L
#define ERROR_INTERNET_INVALID_URL 12005L
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME 12006L
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007L
#define ERROR_INTERNET_INVALID_OPTION 12009L
#define ERROR_INTERNET_OPERATION_CANCELLED 12017L
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018L
#define ERROR_INTERNET_CANNOT_CONNECT 12029L
#define ERROR_INTERNET_CONNECTION_ABORTED 12030L
#define ERROR_INTERNET_CONNECTION_RESET 12031L
#define ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR 12040L
#define ERROR_INTERNET_SEC_CERT_ERRORS 12055L
#define ERROR_HTTP_HEADER_NOT_FOUND 12150L
#define ERROR_HTTP_INVALID_SERVER_RESPONSE 12152L

// InternetCrackUrl. A component is returned when its length is non-zero: with a buffer, copied
// into it (length in characters on entry, the text's length on return; too small a buffer
// fails with ERROR_INSUFFICIENT_BUFFER); without a buffer, as a pointer into the URL. The URL
// path keeps the query unless lpszExtraInfo is asked for.
struct URL_COMPONENTSW {
  DWORD dwStructSize;
  LPWSTR lpszScheme;
  DWORD dwSchemeLength;
  INTERNET_SCHEME nScheme;
  LPWSTR lpszHostName;
  DWORD dwHostNameLength;
  INTERNET_PORT nPort;
  LPWSTR lpszUserName;
  DWORD dwUserNameLength;
  LPWSTR lpszPassword;
  DWORD dwPasswordLength;
  LPWSTR lpszUrlPath;
  DWORD dwUrlPathLength;
  LPWSTR lpszExtraInfo;
  DWORD dwExtraInfoLength;
};
typedef URL_COMPONENTSW URL_COMPONENTS;
typedef URL_COMPONENTSW* LPURL_COMPONENTSW;
typedef LPURL_COMPONENTSW LPURL_COMPONENTS;

BOOL InternetCrackUrlW(LPCWSTR lpszUrl, DWORD dwUrlLength, DWORD dwFlags, LPURL_COMPONENTSW lpUrlComponents);

HINTERNET InternetOpenW(LPCWSTR lpszAgent, DWORD dwAccessType, LPCWSTR lpszProxy, LPCWSTR lpszProxyBypass,
                        DWORD dwFlags);
HINTERNET InternetConnectW(HINTERNET hInternet, LPCWSTR lpszServerName, INTERNET_PORT nServerPort,
                           LPCWSTR lpszUserName, LPCWSTR lpszPassword, DWORD dwService, DWORD dwFlags,
                           DWORD_PTR dwContext);
HINTERNET HttpOpenRequestW(HINTERNET hConnect, LPCWSTR lpszVerb, LPCWSTR lpszObjectName, LPCWSTR lpszVersion,
                           LPCWSTR lpszReferrer, LPCWSTR* lplpszAcceptTypes, DWORD dwFlags, DWORD_PTR dwContext);
// Headers: lines separated by CR LF; a length of (DWORD)-1 means zero-terminated.
BOOL HttpSendRequestW(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength, LPVOID lpOptional,
                      DWORD dwOptionalLength);
// Text answers are wide and zero-terminated; the length is in bytes both ways.
BOOL HttpQueryInfoW(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID lpBuffer, LPDWORD lpdwBufferLength,
                    LPDWORD lpdwIndex);
BOOL InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                      LPDWORD lpdwNumberOfBytesRead);
BOOL InternetSetOptionW(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength);
BOOL InternetQueryOptionW(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, LPDWORD lpdwBufferLength);
BOOL InternetCloseHandle(HINTERNET hInternet);

// InternetReadFile without a buffer of the caller's: the answer's next bytes are handed to `take`
// where they were received, on this thread and before the call returns, in one or more pieces.
// It returns as InternetReadFile does, with *lpdwNumberOfBytesRead the bytes handed over (0 at
// the answer's end). `take` returning false keeps the rest of that piece and ends the transfer:
// the call fails with ERROR_INTERNET_OPERATION_CANCELLED.
namespace qor::net {
using AnswerBytesSink = std::function<bool(const BYTE* bytes, DWORD size)>;
BOOL InternetReadFileInPlace(HINTERNET hFile, const AnswerBytesSink& take, LPDWORD lpdwNumberOfBytesRead);
}  // namespace qor::net

#define InternetCrackUrl InternetCrackUrlW
#define InternetOpen InternetOpenW
#define InternetConnect InternetConnectW
#define HttpOpenRequest HttpOpenRequestW
#define HttpSendRequest HttpSendRequestW
#define HttpQueryInfo HttpQueryInfoW
#define InternetSetOption InternetSetOptionW
#define InternetQueryOption InternetQueryOptionW
