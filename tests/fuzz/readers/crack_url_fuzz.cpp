// Fuzz entry for InternetCrackUrlW: the bytes as UTF-16 text, cracked into buffers of the
// caller's and into pointers to the text, with and without a given length.
#include <win/wininet.h>

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<WCHAR> url(size / 2 + 1, 0);
  std::memcpy(url.data(), data, (size / 2) * 2);
  WCHAR scheme[16], host[64], user[32], password[32], path[128], extra[64];
  URL_COMPONENTSW buffers{};
  buffers.dwStructSize = sizeof buffers;
  buffers.lpszScheme = scheme;
  buffers.dwSchemeLength = 16;
  buffers.lpszHostName = host;
  buffers.dwHostNameLength = 64;
  buffers.lpszUserName = user;
  buffers.dwUserNameLength = 32;
  buffers.lpszPassword = password;
  buffers.dwPasswordLength = 32;
  buffers.lpszUrlPath = path;
  buffers.dwUrlPathLength = 128;
  buffers.lpszExtraInfo = extra;
  buffers.dwExtraInfoLength = 64;
  InternetCrackUrlW(url.data(), 0, 0, &buffers);

  URL_COMPONENTSW pointers{};
  pointers.dwStructSize = sizeof pointers;
  pointers.dwSchemeLength = pointers.dwHostNameLength = pointers.dwUrlPathLength = 1;
  pointers.dwUserNameLength = pointers.dwPasswordLength = pointers.dwExtraInfoLength = 1;
  InternetCrackUrlW(url.data(), static_cast<DWORD>(size / 2), 0, &pointers);
  return 0;
}
