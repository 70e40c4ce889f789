// The traditional zip encryption (the stream cipher of the zip format's application note): three
// 32-bit keys seeded from the password and stepped with every plain byte.
#pragma once

#include <win/types.h>

namespace qor::zip {

class CPkwareKeys {
 public:
  // Seeds the keys with the password (null is the empty password).
  void Init(const char* password);
  // Decrypts one byte and steps the keys with the plain byte.
  BYTE Decrypt(BYTE cipher) {
    const DWORD t = m_key2 | 2;
    const BYTE plain = static_cast<BYTE>(cipher ^ static_cast<BYTE>((t * (t ^ 1)) >> 8));
    Update(plain);
    return plain;
  }
  // Encrypts one byte (tests write encrypted archives with it).
  BYTE Encrypt(BYTE plain) {
    const DWORD t = m_key2 | 2;
    const BYTE cipher = static_cast<BYTE>(plain ^ static_cast<BYTE>((t * (t ^ 1)) >> 8));
    Update(plain);
    return cipher;
  }

 private:
  void Update(BYTE plain);

  DWORD m_key0 = 0;
  DWORD m_key1 = 0;
  DWORD m_key2 = 0;
};

}  // namespace qor::zip
