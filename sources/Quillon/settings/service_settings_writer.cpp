/*
 * Writes the service's Schedule and Proxy registry values from the in-memory settings.
 * SaveServiceSettings takes the service mutex, opens the component and settings keys, writes
 * Schedule, then passes both proxy strings through one SCRAMBLE_WRITER into a byte buffer, so the
 * second string carries on the key cycle where the first stopped.
 */
#include "settings/service_settings_writer.h"

#include "registry/mutex_lock.h"
#include "registry/vo_registry.h"
#include "servicesettings/service_settings.h"
#include "servicestore/store_keys.h"
#include "streams/byte_storage.h"

#include <win/registry.h>

const char kProxyKeyText[] = "5C1A93E7_2B4D_4F60_A8C3_7D92E0B41F68";

namespace {

BOOL WriteLittleEndian(CStream& stream, UINT32 value) {
  const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                         static_cast<BYTE>(value >> 24)};
  return stream.Write(bytes, sizeof(bytes));
}

}  // namespace

// The length word is XORed with key bytes 0-3 read as a little-endian number, whatever the running
// position; each character then gives its low and high byte, each XORed with the key byte at the
// running position. With keyLength 6 the positions run 0,1,2,3,4,0.
void WriteScrambledString(SCRAMBLE_WRITER& writer, const CString& text) {
  // The key must at least give the length word its four bytes and leave one byte to cycle over.
  if (writer.key == nullptr || writer.stream == nullptr || writer.keyLength < 5) return;
  const auto keyByte = [&writer](DWORD index) { return static_cast<BYTE>(writer.key[index]); };
  const UINT32 lengthKey = keyByte(0) | (keyByte(1) << 8) | (keyByte(2) << 16) | (static_cast<UINT32>(keyByte(3)) << 24);
  const DWORD count = static_cast<DWORD>(text.GetLength());
  WriteLittleEndian(*writer.stream, count ^ lengthKey);
  for (DWORD i = 0; i < count; ++i) {
    const WCHAR c = text[static_cast<int>(i)];
    for (const BYTE b : {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8)}) {
      const BYTE scrambled = b ^ keyByte(writer.keyPosition);
      writer.stream->Write(&scrambled, 1);
      // The position wraps one short of the key's length: its last character is never used.
      writer.keyPosition = writer.keyPosition + 1 >= writer.keyLength - 1 ? 0 : writer.keyPosition + 1;
    }
  }
}

void SaveServiceSettings() {
  CServiceSettings& settings = GetServiceSettings();
  CMutexLock lock(qor::ambrel::kServiceMutex);
  // Without the mutex nothing is written, and the caller is not told.
  if (!lock.IsHeld()) return;
  CVORegistry component(HKEY_LOCAL_MACHINE, qor::ambrel::kComponentKey, TRUE, TRUE);
  CVORegistry key(HKEY_LOCAL_MACHINE, qor::ambrel::kSettingsKey, TRUE, TRUE);
  key.SetDWORD(u"Schedule", settings.GetSchedule());

  CString proxy1;
  CString proxy2;
  settings.GetProxy(proxy1, proxy2);
  CByteStorage stream;
  SCRAMBLE_WRITER writer;
  writer.key = kProxyKeyText;
  // The terminating zero is left out of the key's length.
  writer.keyLength = sizeof(kProxyKeyText) - 1;
  writer.stream = &stream;
  WriteScrambledString(writer, proxy1);
  WriteScrambledString(writer, proxy2);
  key.SetBinary(u"Proxy", stream.GetBuffer(), stream.GetSize());
}
