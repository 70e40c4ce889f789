// InternetCrackUrl: scheme://[user[:password]@]host[:port][/path][?query]
#include <win/text.h>
#include <win/wininet.h>
#include <win/kernel.h>

#include <string_view>

namespace {

// Hands one component to the caller as the structure asks: copied into its buffer, or as a
// pointer into the URL. Fails (ERROR_INSUFFICIENT_BUFFER) when the buffer is too small.
bool Give(std::u16string_view part, const WCHAR* urlStart, size_t offset, LPWSTR& buffer, DWORD& length) {
  // A null buffer with a zero length means the component is not wanted; a buffer with a zero
  // length fails the size check below.
  if (length == 0 && buffer == nullptr) return true;  // not asked for
  if (buffer == nullptr) {
    // A null buffer with a nonzero length asks for a pointer into the caller's URL, so offset must
    // be where the part starts there; length then counts characters without the terminator.
    buffer = const_cast<LPWSTR>(urlStart + offset);
    length = static_cast<DWORD>(part.size());
    return true;
  }
  // Room is needed for the terminator: a 4-character host needs a length of 5, and a failure
  // reports that 5, while a success reports 4.
  if (part.size() + 1 > length) {
    length = static_cast<DWORD>(part.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  part.copy(buffer, part.size());
  buffer[part.size()] = 0;
  length = static_cast<DWORD>(part.size());
  return true;
}

bool IsSchemeChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' ||
         c == u'-' || c == u'.';
}

}  // namespace

BOOL InternetCrackUrlW(LPCWSTR lpszUrl, DWORD dwUrlLength, DWORD, LPURL_COMPONENTSW c) {
  if (!lpszUrl || !c || c->dwStructSize < sizeof(URL_COMPONENTSW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A zero length means the URL runs to its terminator.
  std::u16string_view url(lpszUrl, dwUrlLength ? dwUrlLength : wcslen(lpszUrl));
  size_t schemeEnd = url.find(u"://");
  // An empty scheme, as in ://host, is refused like a missing separator.
  if (schemeEnd == std::u16string_view::npos || schemeEnd == 0) {
    SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    return FALSE;
  }
  std::u16string_view scheme = url.substr(0, schemeEnd);
  for (char16_t ch : scheme) {
    if (!IsSchemeChar(ch)) {
      SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
      return FALSE;
    }
  }
  INTERNET_SCHEME kind = INTERNET_SCHEME_UNKNOWN;
  WORD defaultPort = 0;
  // Schemes compare without case; any other well-formed scheme is kept as unknown, with port 0
  // unless the URL names one.
  if (_wcsnicmp(scheme.data(), u"http", 4) == 0 && scheme.size() == 4) {
    kind = INTERNET_SCHEME_HTTP;
    defaultPort = INTERNET_DEFAULT_HTTP_PORT;
  } else if (_wcsnicmp(scheme.data(), u"https", 5) == 0 && scheme.size() == 5) {
    kind = INTERNET_SCHEME_HTTPS;
    defaultPort = INTERNET_DEFAULT_HTTPS_PORT;
  }

  size_t authorityStart = schemeEnd + 3;
  size_t authorityEnd = url.find_first_of(u"/?#", authorityStart);
  if (authorityEnd == std::u16string_view::npos) authorityEnd = url.size();
  std::u16string_view authority = url.substr(authorityStart, authorityEnd - authorityStart);

  std::u16string_view user, password;
  size_t userOffset = authorityStart, passwordOffset = authorityStart;
  // The last @ ends the credentials, so in a:b@c@host the password is b@c; the first colon splits
  // user from password.
  size_t at = authority.rfind(u'@');
  size_t hostOffset = authorityStart;
  if (at != std::u16string_view::npos) {
    std::u16string_view credentials = authority.substr(0, at);
    size_t colon = credentials.find(u':');
    user = credentials.substr(0, colon);
    if (colon != std::u16string_view::npos) {
      password = credentials.substr(colon + 1);
      passwordOffset = authorityStart + colon + 1;
    }
    authority = authority.substr(at + 1);
    hostOffset = authorityStart + at + 1;
  }

  std::u16string_view host = authority;
  WORD port = defaultPort;
  size_t portColon = authority.rfind(u':');
  bool bracketed = !authority.empty() && authority.front() == u'[';
  // A colon counts as a port separator only after the closing bracket of an IPv6 host: [::1]:8080
  // gives host [::1] and port 8080, while [::1] alone keeps the default port.
  if (portColon != std::u16string_view::npos && (!bracketed || portColon > authority.find(u']'))) {
    host = authority.substr(0, portColon);
    std::u16string_view digits = authority.substr(portColon + 1);
    // Five digits cannot overflow the sum: 99999 passes here and is refused below as above 65535.
    if (digits.empty() || digits.size() > 5) {
      SetLastError(ERROR_INTERNET_INVALID_URL);
      return FALSE;
    }
    unsigned value = 0;
    for (char16_t ch : digits) {
      if (ch < u'0' || ch > u'9') {
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return FALSE;
      }
      value = value * 10 + (ch - u'0');
    }
    if (value > 65535) {
      SetLastError(ERROR_INTERNET_INVALID_URL);
      return FALSE;
    }
    port = static_cast<WORD>(value);
  }
  if (host.empty()) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return FALSE;
  }

  // The fragment belongs to neither the path nor the extra info.
  size_t fragment = url.find(u'#', authorityEnd);
  std::u16string_view rest = url.substr(authorityEnd, fragment == std::u16string_view::npos
                                                          ? std::u16string_view::npos
                                                          : fragment - authorityEnd);
  std::u16string_view path = rest, extra;
  size_t extraOffset = authorityEnd;
  // The query leaves the path only when extra info is asked for; otherwise a path of /a?b stays
  // whole.
  bool wantExtra = c->lpszExtraInfo != nullptr || c->dwExtraInfoLength != 0;
  if (wantExtra) {
    size_t query = rest.find(u'?');
    if (query != std::u16string_view::npos) {
      path = rest.substr(0, query);
      extra = rest.substr(query);
      extraOffset = authorityEnd + query;
    }
  }

  // Scheme and port are set before the components, so they hold even when a later buffer proves
  // too small.
  c->nScheme = kind;
  c->nPort = port;
  if (!Give(scheme, lpszUrl, 0, c->lpszScheme, c->dwSchemeLength)) return FALSE;
  if (!Give(host, lpszUrl, hostOffset, c->lpszHostName, c->dwHostNameLength)) return FALSE;
  if (!Give(user, lpszUrl, userOffset, c->lpszUserName, c->dwUserNameLength)) return FALSE;
  if (!Give(password, lpszUrl, passwordOffset, c->lpszPassword, c->dwPasswordLength)) return FALSE;
  if (!Give(path, lpszUrl, authorityEnd, c->lpszUrlPath, c->dwUrlPathLength)) return FALSE;
  if (wantExtra && !Give(extra, lpszUrl, extraOffset, c->lpszExtraInfo, c->dwExtraInfoLength)) return FALSE;
  return TRUE;
}
