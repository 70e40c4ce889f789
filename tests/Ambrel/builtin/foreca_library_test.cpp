// The built-in provider as the service library hands it out: made by CreateWeatherProvider,
// known under its three identifiers, with its drawn logo, fetching from the mirrors that the
// device's setting names.
#include "builtin/ForecaSettings.h"
#include "foreca_reply_bytes.h"
#include "interfaces/ambrel_exports.h"
#include "objects/BuiltInProviderIds.h"
#include "receiver_device.h"
#include "servicestore/store_keys.h"

#include <win/gdi.h>
#include <win/modules.h>

namespace {

// Each test copies the built library onto the device and loads it by its device path, so the
// provider runs as installed there; TearDown unloads it.
class ForecaLibraryTest : public qor::test::ReceiverDeviceTest {
 protected:
  void SetUp() override {
    ReceiverDeviceTest::SetUp();
    std::filesystem::copy_file(qor::test::BuildOutput("Ambrel.dll"), device_.HostPath("\\Windows\\Ambrel.dll"));
    library_ = LoadLibraryW(u"\\Windows\\Ambrel.dll");
    ASSERT_NE(library_, nullptr);
  }
  void TearDown() override {
    // Only freed when loaded, since a failed assertion in SetUp leaves library_ null.
    if (library_) FreeLibrary(library_);
    ReceiverDeviceTest::TearDown();
  }

  // Looks the factory export up on every call and gives null when it is missing, which the tests
  // then assert against.
  IWeatherProvider* Create() {
    auto create = reinterpret_cast<PFN_CREATE_WEATHER_PROVIDER>(GetProcAddress(library_, u"CreateWeatherProvider"));
    return create ? create() : nullptr;
  }

  // The caller supplies the whole multi-string, with each entry's terminator and the final extra
  // one; the byte size counts them because they sit inside the string.
  static void SetServers(const std::u16string& multiString) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, qor::ambrel::kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, qor::ambrel::kForecaServersValue, 0, REG_MULTI_SZ,
                   reinterpret_cast<const BYTE*>(multiString.data()),
                   static_cast<DWORD>(multiString.size() * sizeof(char16_t)));
    RegCloseKey(key);
  }

  HMODULE library_ = nullptr;
};

TEST_F(ForecaLibraryTest, AnswersItsIdentifiersAndDrawsItsLogo) {
  IWeatherProvider* provider = Create();
  ASSERT_NE(provider, nullptr);
  // The one Release at the end is expected to reach 0 after this single AddRef, so the factory's
  // object starts with no references.
  provider->AddRef();
  // Each successful query hands back the same pointer with a reference added, which is released at
  // once to keep the final count at 0.
  for (const IID* iid : {&IID_IUnknown, &IID_IWeatherProvider, &IID_BuiltInProviderAlias1, &IID_BuiltInProviderAlias2}) {
    void* out = nullptr;
    EXPECT_EQ(provider->QueryInterface(*iid, &out), S_OK);
    EXPECT_EQ(out, provider);
    if (out) provider->Release();
  }
  void* out = nullptr;
  EXPECT_EQ(provider->QueryInterface(IID_IWeatherData, &out), E_NOINTERFACE);
  EXPECT_EQ(provider->QueryInterface(IID_IWeatherProvider, nullptr), E_INVALIDARG);

  HBITMAP logo = nullptr;
  HBITMAP mask = nullptr;
  // The caller owns both bitmaps and deletes them; the colour bitmap is 16 bits per pixel and its
  // mask 8, at the same size.
  ASSERT_EQ(provider->GetLogo(&logo, &mask), S_OK);
  BITMAP picture = {};
  BITMAP maskPicture = {};
  ASSERT_NE(GetObjectW(logo, sizeof(picture), &picture), 0);
  ASSERT_NE(GetObjectW(mask, sizeof(maskPicture), &maskPicture), 0);
  EXPECT_EQ(picture.bmBitsPixel, 16);
  EXPECT_EQ(maskPicture.bmBitsPixel, 8);
  EXPECT_EQ(picture.bmWidth, maskPicture.bmWidth);
  EXPECT_EQ(picture.bmHeight, maskPicture.bmHeight);
  DeleteObject(logo);
  DeleteObject(mask);
  EXPECT_EQ(provider->Release(), 0u);
}

TEST_F(ForecaLibraryTest, FetchesFromTheMirrorsOfTheSetting) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  foreca_test::Record today;
  today.day = now.wDay;
  today.month = now.wMonth;
  today.year = now.wYear;
  // Dated today so the reply is not refused as stale.
  const std::string body = foreca_test::Reply({today});
  for (const char* prefix : {"/one", "/two"}) {
    server_.Routes().Get(std::string(prefix) + "/weather/foreca_index.php",
                         [body](const httplib::Request&, httplib::Response& res) {
                           res.set_content(body, "application/octet-stream");
                         });
  }
  ASSERT_TRUE(server_.Start());
  const std::string host = "127.0.0.1:" + std::to_string(server_.Port());
  std::u16string servers;
  for (const char* prefix : {"/one", "/two"}) {
    for (char c : host + prefix) servers += static_cast<char16_t>(c);
    servers += u'\0';
  }
  // The second terminator ends the multi-string.
  servers += u'\0';
  SetServers(servers);

  IWeatherProvider* provider = Create();
  ASSERT_NE(provider, nullptr);
  provider->AddRef();
  auto createData = reinterpret_cast<PFN_CREATE_WEATHER_DATA>(GetProcAddress(library_, u"CreateWeatherData"));
  IWeatherData* data = createData();
  data->AddRef();
  EXPECT_EQ(provider->GetWeather(u"42", 0, data), S_OK);
  EXPECT_EQ(data->GetStatus(), 3);
  EXPECT_EQ(data->GetCount(), 1);
  // Both mirrors serve a good reply, so one request means the first good answer ends the fetch,
  // whichever mirror came first.
  ASSERT_EQ(server_.Seen().size(), 1u);
  EXPECT_NE(server_.Seen()[0].path.find("/weather/foreca_index.php"), std::string::npos);
  data->Release();
  provider->Release();
}

}  // namespace
