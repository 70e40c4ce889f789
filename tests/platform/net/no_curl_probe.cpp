// Sends two requests through the HTTP calls, reads each, and prints how each call ended, for a test that starts it
// with a libcurl that is not usable.
#include <win/kernel.h>
#include <win/wininet.h>

#include <cstdio>

int main() {
  HINTERNET session = InternetOpenW(u"Probe", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET connect = InternetConnectW(session, u"127.0.0.1", 9, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1);
  for (int attempt = 0; attempt < 2; ++attempt) {
    HINTERNET request = HttpOpenRequestW(connect, u"GET", u"/", u"HTTP/1.0", nullptr, nullptr, 0, 1);
    BOOL sent = HttpSendRequestW(request, nullptr, 0, nullptr, 0);
    std::printf("sent=%d error=%lu", sent ? 1 : 0, sent ? 0UL : static_cast<unsigned long>(GetLastError()));
    // A read after the failed send must not look like an empty answer.
    char body[16];
    DWORD read = 0;
    BOOL got = InternetReadFile(request, body, sizeof body, &read);
    std::printf(" read=%d error=%lu\n", got ? 1 : 0, got ? 0UL : static_cast<unsigned long>(GetLastError()));
    std::fflush(stdout);
    InternetCloseHandle(request);
  }
  InternetCloseHandle(connect);
  InternetCloseHandle(session);
  return 0;
}
