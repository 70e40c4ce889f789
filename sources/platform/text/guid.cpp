// GUIDs: random creation and the registry text form.
#include <win/com.h>

#include <cerrno>
#include <sys/random.h>

// Fills a GUID from 16 bytes of getrandom, marked as a version 4 random GUID, and StringFromGUID2
// writes any GUID in the 38-character braced upper-case hexadecimal form.
HRESULT CoCreateGuid(GUID* guid) {
  if (!guid) return E_INVALIDARG;
  unsigned char bytes[16];
  size_t got = 0;
  // getrandom may return fewer bytes than asked for, or fail with EINTR when a signal arrives; the
  // loop retries until all 16 bytes are filled, and any other error gives E_FAIL.
  while (got < sizeof(bytes)) {
    ssize_t n = getrandom(bytes + got, sizeof(bytes) - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return E_FAIL;
    }
    got += static_cast<size_t>(n);
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  // The first eight bytes are read most significant first, so the text that StringFromGUID2 writes
  // lists the bytes in the order they were drawn.
  guid->Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
  guid->Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
  guid->Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) guid->Data4[i] = bytes[8 + i];
  return S_OK;
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int maxChars) {
  // The form is {8-4-4-4-12} hexadecimal digits: 32 digits, 4 dashes and 2 braces make 38.
  constexpr int kChars = 39;  // 38 and the terminator
  // maxChars counts characters including the terminator; a shorter buffer gets nothing written,
  // and 0 is returned.
  if (!buffer || maxChars < kChars) return 0;
  static const char16_t kHex[] = u"0123456789ABCDEF";
  LPOLESTR p = buffer;
  // Writes exactly digits hexadecimal digits, most significant first and zero-filled; for example,
  // Data2 of 0x1A with 4 digits gives "001A".
  auto put = [&p](unsigned long long value, int digits) {
    for (int i = digits - 1; i >= 0; --i) *p++ = kHex[(value >> (4 * i)) & 0xF];
  };
  *p++ = u'{';
  put(guid.Data1, 8);
  *p++ = u'-';
  put(guid.Data2, 4);
  *p++ = u'-';
  put(guid.Data3, 4);
  *p++ = u'-';
  put(guid.Data4[0], 2);
  put(guid.Data4[1], 2);
  *p++ = u'-';
  for (int i = 2; i < 8; ++i) put(guid.Data4[i], 2);
  *p++ = u'}';
  *p = 0;
  return kChars;
}
