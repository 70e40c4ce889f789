// InternetCrackUrl as the HTTP client uses it: host and path into fixed buffers.
#include <win/wininet.h>
#include <win/kernel.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct Cracked {
  BOOL ok;
  std::u16string host;
  INTERNET_PORT port;
  INTERNET_SCHEME scheme;
  std::u16string path;
};

// hostRoom and pathRoom are the capacities in characters given to the call. Both stay within the
// 600-character arrays, which are zeroed so that a failed call leaves empty strings.
Cracked Crack(const char16_t* url, DWORD hostRoom = 128, DWORD pathRoom = 512) {
  WCHAR host[600] = {}, path[600] = {};
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof(parts);
  parts.lpszHostName = host;
  parts.dwHostNameLength = hostRoom;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = pathRoom;
  BOOL ok = InternetCrackUrlW(url, 0, 0, &parts);
  return {ok, host, parts.nPort, parts.nScheme, path};
}

// Cases covered: default ports for http and https, a case-insensitive scheme, an explicit port
// kept even when it is another scheme's default, user info and fragment dropped, the query kept in
// the path, and IPv6 brackets kept in the host.
TEST(CrackUrl, SplitsHostPortAndPathWithTheQuery) {
  struct Case {
    const char16_t* url;
    const char16_t* host;
    INTERNET_PORT port;
    INTERNET_SCHEME scheme;
    const char16_t* path;
  } cases[] = {
      {u"http://example.com/a/b?c=1&d=2", u"example.com", 80, INTERNET_SCHEME_HTTP, u"/a/b?c=1&d=2"},
      {u"https://example.com", u"example.com", 443, INTERNET_SCHEME_HTTPS, u""},
      {u"HTTP://127.0.0.1:8080/x", u"127.0.0.1", 8080, INTERNET_SCHEME_HTTP, u"/x"},
      {u"http://example.com:443/secure", u"example.com", 443, INTERNET_SCHEME_HTTP, u"/secure"},
      {u"http://user:pw@host.net/p#frag", u"host.net", 80, INTERNET_SCHEME_HTTP, u"/p"},
      {u"http://[::1]:81/v6", u"[::1]", 81, INTERNET_SCHEME_HTTP, u"/v6"},
  };
  for (const Case& c : cases) {
    Cracked got = Crack(c.url);
    // Narrows the URL to char for the failure message, which works for these ASCII URLs.
    ASSERT_TRUE(got.ok) << std::string(c.url, c.url + std::char_traits<char16_t>::length(c.url));
    EXPECT_EQ(got.host, c.host);
    EXPECT_EQ(got.port, c.port);
    EXPECT_EQ(got.scheme, c.scheme);
    EXPECT_EQ(got.path, c.path);
  }
}

TEST(CrackUrl, RefusesWhatCannotBeSplitOrDoesNotFit) {
  // Cases refused: empty input, no scheme, empty scheme, no host, a port above 65535, a port with
  // a non-digit, and an empty host.
  for (const char16_t* bad : {u"", u"example.com/path", u"://x", u"http://", u"http://host:99999/", u"http://host:8x/",
                              u"http://:80/"})
    EXPECT_FALSE(Crack(bad).ok) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));

  // 127 characters plus the terminator fill the 128 characters of hostRoom. 128 characters leave
  // no room, so the call fails with ERROR_INSUFFICIENT_BUFFER.
  std::u16string longHost = u"http://" + std::u16string(127, u'h') + u"/";
  EXPECT_TRUE(Crack(longHost.c_str()).ok);
  longHost = u"http://" + std::u16string(128, u'h') + u"/";
  EXPECT_FALSE(Crack(longHost.c_str()).ok);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // "/" plus 511 characters makes a 512-character path that leaves no room for a terminator in
  // 512. One character fewer fits.
  std::u16string longPath = u"http://h/" + std::u16string(511, u'p');
  EXPECT_FALSE(Crack(longPath.c_str()).ok);
  longPath.pop_back();
  EXPECT_TRUE(Crack(longPath.c_str()).ok);
}

}  // namespace
