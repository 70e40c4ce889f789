// The service settings as this program writes them, read back by the service's own reader.
#include "registry_view.h"
#include "settings/service_settings_writer.h"
#include "servicesettings/proxy_scrambler.h"
#include "servicesettings/service_settings.h"
#include "streams/byte_storage.h"
#include "temp_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qor::test::KeyView;

// Copies the stream's whole buffer, GetSize bytes from GetBuffer.
std::vector<BYTE> Bytes(const CByteStorage& stream) {
  return std::vector<BYTE>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

// Both strings go through one writer, so the key position the first leaves is where the second's
// characters start.
std::vector<BYTE> Scrambled(const std::u16string& first, const std::u16string& second) {
  CByteStorage stream;
  SCRAMBLE_WRITER writer;
  writer.key = kProxyKeyText;
  // Only the first 35 of the 36 key characters are ever used for string bytes, as the wrapping
  // test shows.
  writer.keyLength = 36;
  writer.stream = &stream;
  WriteScrambledString(writer, CString(first.c_str()));
  WriteScrambledString(writer, CString(second.c_str()));
  return Bytes(stream);
}

TEST(ScrambledStrings, TwoEmptyStringsAreTwoLengthWords) {
  // Each empty string still writes its four-byte length word, so two give eight bytes and no
  // characters.
  EXPECT_EQ(Scrambled(u"", u""), (std::vector<BYTE>{0x35, 0x43, 0x31, 0x41, 0x35, 0x43, 0x31, 0x41}));
}

TEST(ScrambledStrings, TheKeyPositionWrapsBeforeTheLastKeyCharacterAndRunsOnIntoTheSecondString) {
  const char key[] = "5C1A93E7_2B4D_4F60_A8C3_7D92E0B41F68";
  const std::u16string first(20, u'a');  // 40 bytes: key positions 0..34, then 0..4
  const std::vector<BYTE> bytes = Scrambled(first, u"b");
  ASSERT_EQ(bytes.size(), 4u + 40u + 4u + 2u);
  // 20 XOR "5C1A"
  EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 4), (std::vector<BYTE>{0x35 ^ 20, 0x43, 0x31, 0x41}));
  for (int i = 0; i < 40; ++i) {
    const BYTE plain = i % 2 == 0 ? 'a' : 0;
    EXPECT_EQ(bytes[4 + i], plain ^ static_cast<BYTE>(key[i % 35])) << "byte " << i;
  }
  // The second length word again uses the key's first four characters, not the running position.
  EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 44, bytes.begin() + 48), (std::vector<BYTE>{0x35 ^ 1, 0x43, 0x31, 0x41}));
  // 40 string bytes wrap at 35, so the second string continues at key position 40 % 35 = 5.
  EXPECT_EQ(bytes[48], static_cast<BYTE>('b' ^ key[5]));
  EXPECT_EQ(bytes[49], static_cast<BYTE>(0 ^ key[6]));
}

TEST(ScrambledStrings, NothingIsWrittenWithoutAKeyOrAStream) {
  CByteStorage stream;
  SCRAMBLE_WRITER noKey;
  noKey.stream = &stream;
  WriteScrambledString(noKey, CString(u"x"));
  EXPECT_EQ(stream.GetSize(), 0u);
  SCRAMBLE_WRITER noStream;
  noStream.key = kProxyKeyText;
  noStream.keyLength = 36;
  WriteScrambledString(noStream, CString(u"x"));
  // Without a stream nothing is written and the key position stays at 0.
  EXPECT_EQ(noStream.keyPosition, 0u);
}

class ServiceSettingsWriter : public qor::test::DeviceTest {};

TEST_F(ServiceSettingsWriter, CreatesTheKeysAndWritesWhatTheServiceReadsBack) {
  // The device starts with no settings keys, so Save must create them.
  ASSERT_FALSE(KeyView(u"").Exists());
  CServiceSettings& settings = GetServiceSettings();
  settings.Load();
  settings.SetSchedule(0x8005012C);  // foreign bit 31 beside 300 minutes and bits 16 and 18
  SaveServiceSettings();

  const KeyView key(u"Settings");
  ASSERT_TRUE(key.Exists());
  EXPECT_EQ(key.Dword(u"Schedule"), 0x8005012Cu);
  EXPECT_EQ(key.Binary(u"Proxy"), (std::vector<BYTE>{0x35, 0x43, 0x31, 0x41, 0x35, 0x43, 0x31, 0x41}));

  // A fresh CServiceSettings reads the stored values rather than the shared object's, so the check
  // covers what Save put in the registry.
  CServiceSettings service;
  service.Load();
  EXPECT_EQ(service.GetSchedule(), 0x8005012Cu);
}

TEST_F(ServiceSettingsWriter, ProxyStringsReadByTheServiceAreWrittenBackByteForByte) {
  const std::vector<BYTE> stored =
      qor::ambrel::CProxyScrambler::Scramble({u"proxy.example.org:8080 with a long host name", u"user:secret"});
  qor::test::PutBinary(u"Settings", u"Proxy", stored);
  CServiceSettings& settings = GetServiceSettings();
  settings.Load();
  SaveServiceSettings();
  EXPECT_EQ(KeyView(u"Settings").Binary(u"Proxy"), stored);
  // The writer reproduces the service scrambler's bytes for the same strings, so a load and save
  // leaves Proxy unchanged.
  EXPECT_EQ(Scrambled(u"proxy.example.org:8080 with a long host name", u"user:secret"), stored);

  CServiceSettings service;
  service.Load();
  CString first, second;
  service.GetProxy(first, second);
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(first)), u"proxy.example.org:8080 with a long host name");
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(second)), u"user:secret");
}

}  // namespace
