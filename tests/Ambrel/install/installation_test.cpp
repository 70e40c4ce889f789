// Installing the service on a device and taking it away again, inside the test process (no
// service host runs, so activation finds nothing to ask).
#include <gtest/gtest.h>

#include <win/device_paths.h>
#include <win/registry.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "install/FileDelete.h"
#include "install/ServiceRegistration.h"
#include "objects/Exports.h"
#include "weathersources/SourceKeys.h"
#include "servicestore/store_keys.h"
#include "temp_device.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

// True only when the key opens for reading; the handle is closed again at once.
bool KeyExists(LPCWSTR path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The buffer holds exactly one `DWORD`, so a longer value fails the query, and the result is true
// only when the read succeeds and the type is `REG_DWORD`.
bool ReadDword(const std::u16string& path, LPCWSTR name, DWORD* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD size = sizeof *value;
  DWORD type = 0;
  const bool ok = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
                  type == REG_DWORD;
  RegCloseKey(key);
  return ok;
}

// Marker strings let a test compare one result for a missing key, a missing value or a value; the
// size leaves the last zeroed `WCHAR` untouched, so the text stays terminated even when the value
// fills the buffer.
std::u16string ReadText(const std::u16string& path, LPCWSTR name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return u"<no key>";
  WCHAR text[512] = {};
  DWORD size = sizeof text - 2;
  DWORD type = 0;
  const LONG read = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS ? std::u16string(text) : u"<no value>";
}

// Creates the request's subkey if needed and writes one value into it, without checking either
// result.
void WriteRequest(const std::u16string& name, LPCWSTR valueName, DWORD type, const void* data, DWORD size) {
  const std::u16string path = std::u16string(qor::ambrel::kRequestsKey) + u"\\" + name;
  HKEY key = nullptr;
  DWORD disposition = 0;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition);
  RegSetValueExW(key, valueName, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

void WriteRequestFile(const std::u16string& name, const std::u16string& file) {
  // The byte count includes the terminating null, two bytes per character: "\Windows\Gone.dll" has
  // 17 characters, so 36 bytes.
  WriteRequest(name, u"file", REG_SZ, file.c_str(), static_cast<DWORD>((file.size() + 1) * 2));
}

void WriteRequestSource(const std::u16string& name, DWORD source) {
  WriteRequest(name, u"source", REG_DWORD, &source, sizeof source);
}

std::u16string RequestKey(const std::u16string& name) { return std::u16string(qor::ambrel::kRequestsKey) + u"\\" + name; }

class InstallationTest : public qor::test::DeviceTest {
 protected:
  // Install reads the three files in \Setup, each holding its own name as content; the service
  // library and the stub sit in \Windows as installed files would.
  void SetUp() override {
    fs::create_directories(device_.Root() / "Windows");
    fs::create_directories(device_.Root() / "Setup");
    fs::copy_file(qor::test::BuildOutput("Ambrel.dll"), device_.Root() / "Windows/Ambrel.dll");
    fs::copy_file(qor::test::BuildOutput("StubProvider.dll"), device_.Root() / "Windows/Stub.dll");
    for (const char* name : {"Pellick.exe", "Quillon.exe", "Quillon.dll"}) std::ofstream(device_.Root() / "Setup" / name) << name;
  }

  // A nonzero id is kept as given (the tests get 2 and 3 back); with 0 the manager picks the id,
  // and the result is 0 when the source is refused.
  INT32 AddSource(LPCWSTR name, LPCWSTR file, INT32 id = 0) {
    IWeatherSource* source = CreateWeatherSource();
    source->AddRef();
    source->SetId(id);
    source->SetName(name);
    source->SetFile(file);
    const INT32 added = SUCCEEDED(CreateWeatherSourceManager()->AddSource(source)) ? source->GetId() : 0;
    source->Release();
    return added;
  }
};

// Both an empty and a null folder are refused before anything is written or moved.
TEST_F(InstallationTest, AnEmptyFolderIsRefusedAndChangesNothing) {
  EXPECT_EQ(InstallComponent(u""), E_INVALIDARG);
  EXPECT_EQ(InstallComponent(nullptr), E_INVALIDARG);
  EXPECT_FALSE(KeyExists(u"Services\\QSW"));
  EXPECT_FALSE(KeyExists(qor::ambrel::kSourcesKey));
  EXPECT_TRUE(fs::exists(device_.Root() / "Setup/Pellick.exe"));
}

TEST_F(InstallationTest, PlacesTheProgramsAndRegistersTheService) {
  ASSERT_EQ(InstallComponent(u"\\Setup"), S_OK);
  EXPECT_TRUE(fs::exists(device_.Root() / "Windows/Pellick.exe"));
  EXPECT_TRUE(fs::exists(device_.Root() / "Windows/Quillon.exe"));
  // The delivered Quillon.dll is placed as Quillon.cpl.
  EXPECT_TRUE(fs::exists(device_.Root() / "Windows/Quillon.cpl"));
  EXPECT_FALSE(fs::exists(device_.Root() / "Setup/Pellick.exe")) << "the delivered copy goes once placed";

  const std::u16string service = u"Services\\QSW";
  EXPECT_EQ(ReadText(service, u"Dll"), u"Ambrel.dll");
  EXPECT_EQ(ReadText(service, u"Prefix"), u"QSW");
  EXPECT_EQ(ReadText(service, u"DisplayName"), u"Qor Shared Weather Service");
  DWORD order = 0;
  ASSERT_TRUE(ReadDword(service, u"Order", &order));
  EXPECT_EQ(order, 8u);
}

// Install makes the service library's own provider source 1 and the default, under the provider's
// own name; installing a second time leaves one source, not two.
TEST_F(InstallationTest, TheBuiltInProviderBecomesSourceOneAndTheDefault) {
  ASSERT_EQ(InstallComponent(u"\\Setup"), S_OK);
  IWeatherSourceManager* sources = CreateWeatherSourceManager();
  sources->Reload();
  EXPECT_EQ(sources->GetDefaultSourceId(), 1);
  IWeatherSource* builtIn = sources->GetSourceById(1);
  ASSERT_NE(builtIn, nullptr);
  EXPECT_EQ(std::u16string(builtIn->GetFile()), u"\\Windows\\Ambrel.dll");
  IWeatherProvider* provider = CreateWeatherProvider();
  provider->AddRef();
  EXPECT_EQ(std::u16string(builtIn->GetName()), std::u16string(provider->GetName()));
  provider->Release();

  // Installing again rewrites it in place.
  ASSERT_EQ(InstallComponent(u"\\Setup"), S_OK);
  sources->Reload();
  EXPECT_EQ(sources->GetCount(), 1);
}

// Request 1 names the stub's file in other letter case and is matched all the same: it gets the
// source id and loses its file value; request 2's file names no source, so it loses the file value
// and gets no source.
TEST_F(InstallationTest, RequestsThatNameTheirSourceByFileAreBroughtUpToDate) {
  const INT32 stub = AddSource(u"Stub", u"\\Windows\\Stub.dll");
  ASSERT_NE(stub, 0);
  WriteRequestFile(u"1", u"\\WINDOWS\\stub.DLL");
  WriteRequestFile(u"2", u"\\Windows\\Gone.dll");
  ASSERT_EQ(InstallComponent(u"\\Setup"), S_OK);

  DWORD source = 0;
  EXPECT_TRUE(ReadDword(RequestKey(u"1"), u"source", &source));
  EXPECT_EQ(source, static_cast<DWORD>(stub));
  EXPECT_EQ(ReadText(RequestKey(u"1"), u"file"), u"<no value>");
  EXPECT_FALSE(ReadDword(RequestKey(u"2"), u"source", &source));
  EXPECT_EQ(ReadText(RequestKey(u"2"), u"file"), u"<no value>");
}

// The old source 3 is named Foreca, like the new built-in; install moves its requests to source 1,
// leaves source 2 and its requests alone, and deletes source 3 and its file.
TEST_F(InstallationTest, AnOldBuiltInSourceGivesWayToTheNewOne) {
  fs::copy_file(device_.Root() / "Windows/Stub.dll", device_.Root() / "Windows/OldForeca.dll");
  ASSERT_EQ(AddSource(u"Stub", u"\\Windows\\Stub.dll", 2), 2);
  // The old built-in source carries the very name the new one takes.
  ASSERT_EQ(AddSource(u"Foreca", u"\\Windows\\OldForeca.dll", 3), 3);
  WriteRequestSource(u"1", 3);
  WriteRequestSource(u"2", 2);
  ASSERT_EQ(InstallComponent(u"\\Setup"), S_OK);

  DWORD source = 0;
  ASSERT_TRUE(ReadDword(RequestKey(u"1"), u"source", &source));
  EXPECT_EQ(source, 1u);
  ASSERT_TRUE(ReadDword(RequestKey(u"2"), u"source", &source));
  EXPECT_EQ(source, 2u);
  IWeatherSourceManager* sources = CreateWeatherSourceManager();
  sources->Reload();
  EXPECT_EQ(sources->GetSourceById(3), nullptr);
  EXPECT_NE(sources->GetSourceById(2), nullptr);
  IWeatherSource* builtIn = sources->GetSourceById(1);
  ASSERT_NE(builtIn, nullptr) << "the moved requests have a source to run on";
  EXPECT_EQ(std::u16string(builtIn->GetName()), u"Foreca");
  EXPECT_EQ(std::u16string(builtIn->GetFile()), u"\\Windows\\Ambrel.dll");
  EXPECT_EQ(sources->GetDefaultSourceId(), 1);
  EXPECT_FALSE(fs::exists(device_.Root() / "Windows/OldForeca.dll"));
}

// Uninstalling with 0 drops the sources but keeps `MaxSourceID`, so after reinstalling the next id
// is first + 1, and request 7 still points at an id no source holds.
TEST_F(InstallationTest, SourceIdsAreNeverGivenTwiceAcrossUninstallAndReinstall) {
  ASSERT_EQ(InstallComponent(u"\\Setup"), S_OK);
  const INT32 first = AddSource(u"Stub", u"\\Windows\\Stub.dll");
  ASSERT_GE(first, 2);
  WriteRequestSource(u"7", static_cast<DWORD>(first));

  EXPECT_EQ(UninstallComponent(0), 0);
  DWORD highest = 0;
  ASSERT_TRUE(ReadDword(qor::ambrel::kSourcesKey, u"MaxSourceID", &highest)) << "the highest id stays behind";
  EXPECT_EQ(highest, static_cast<DWORD>(first));
  IWeatherSourceManager* sources = CreateWeatherSourceManager();
  sources->Reload();
  EXPECT_EQ(sources->GetCount(), 0) << "the sources themselves are gone";

  // The first install moved these files out of \Setup, so they are written again before the second
  // install.
  for (const char* name : {"Pellick.exe", "Quillon.exe", "Quillon.dll"}) std::ofstream(device_.Root() / "Setup" / name) << name;
  ASSERT_EQ(InstallComponent(u"\\Setup"), S_OK);
  sources->Reload();
  const INT32 second = AddSource(u"Another", u"\\Windows\\Stub.dll");
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(sources->GetSourceById(first), nullptr) << "the old request names no source rather than a new one";
}

// With 1, uninstall removes the service key, the placed programs and the help page but keeps the
// sources; the later call with 0 also removes sources 1 and 2 and the default id.
TEST_F(InstallationTest, UninstallRemovesWhatInstallCreatedAndKeepsTheSourcesWhenAsked) {
  ASSERT_NE(AddSource(u"Stub", u"\\Windows\\Stub.dll"), 0);
  ASSERT_EQ(InstallComponent(u"\\Setup"), S_OK);
  std::ofstream(device_.Root() / "Windows/NimbraService.htm") << "help";
  EXPECT_EQ(UninstallComponent(1), 0);
  EXPECT_FALSE(KeyExists(u"Services\\QSW"));
  EXPECT_TRUE(KeyExists(qor::ambrel::kSourcesKey));
  for (const char* name : {"Pellick.exe", "Quillon.exe", "Quillon.cpl", "NimbraService.htm"})
    EXPECT_FALSE(fs::exists(device_.Root() / "Windows" / name)) << name;
  EXPECT_TRUE(fs::exists(device_.Root() / "Windows/Ambrel.dll")) << "the library itself stays";

  EXPECT_EQ(UninstallComponent(0), 0);
  const std::u16string sources = qor::ambrel::kSourcesKey;
  EXPECT_FALSE(KeyExists((sources + u"\\1").c_str()));
  EXPECT_FALSE(KeyExists((sources + u"\\2").c_str()));
  DWORD value = 0;
  EXPECT_FALSE(ReadDword(sources, u"DefaultSourceID", &value));
}

// A prefix too long for a device name ("QSW0:") names no service: the device beeps three times
// and nothing is asked of the service host. A prefix that fits is asked for, without a beep
// (here no service host runs, so there is nothing to stop).
TEST_F(InstallationTest, DeregisteringAPrefixTooLongForADeviceNameBeepsThreeTimes) {
  const auto beeps = [](const std::string& said) {
    int n = 0;
    // Counts every occurrence of the beep call in the captured error output; each search starts
    // one character past the last match.
    for (size_t at = said.find("MessageBeep(0x0)"); at != std::string::npos; at = said.find("MessageBeep(0x0)", at + 1)) ++n;
    return n;
  };
  const struct {
    LPCWSTR prefix;
    int beeps;
  } cases[] = {{u"QSWXY", 3}, {u"QSWEATHER", 3}, {u"QSW", 0}, {u"QSWX", 0}};
  for (const auto& c : cases) {
    // Builds the trace text by narrowing each `char16_t` unit to `char`, which gives readable text
    // for these ASCII prefixes.
    SCOPED_TRACE(std::string(c.prefix, c.prefix + std::char_traits<char16_t>::length(c.prefix)));
    testing::internal::CaptureStderr();
    const BOOL stopped = qor::ambrel::DeregisterWeatherService(c.prefix);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(stopped);
    EXPECT_EQ(beeps(said), c.beeps) << said;
  }
}

TEST_F(InstallationTest, DeleteFileWithRetries) {
  using qor::ambrel::DeleteFileWithRetries;
  std::ofstream(device_.Root() / "Windows/old.dll") << "old";
  EXPECT_TRUE(DeleteFileWithRetries(u"\\Windows\\old.dll"));
  EXPECT_FALSE(fs::exists(device_.Root() / "Windows/old.dll"));
  // A file that does not exist, an empty path and a null path all count as success, like a real
  // deletion.
  EXPECT_TRUE(DeleteFileWithRetries(u"\\Windows\\never.dll")) << "nothing to delete";
  EXPECT_TRUE(DeleteFileWithRetries(u""));
  EXPECT_TRUE(DeleteFileWithRetries(nullptr));
  EXPECT_EQ(DeleteComponentFiles(), 0);
}

TEST_F(InstallationTest, AFileThatCannotBeDeletedIsGivenUpOnUntouched) {
  // A folder stands for a file that stays in use: it can't be deleted as a file.
  fs::create_directories(device_.Root() / "Windows/busy.dll");
  std::ofstream(device_.Root() / "Windows/busy.dll/content") << "kept";
  // Deleting the folder as a file fails, the call reports false, and the content inside is left
  // unchanged.
  EXPECT_FALSE(qor::ambrel::DeleteFileWithRetries(u"\\Windows\\busy.dll"));
  std::ifstream kept(device_.Root() / "Windows/busy.dll/content");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "kept");
}

}  // namespace
