#include "fake_service.h"

#include "binding/weather_globals.h"
#include "registry/vo_registry.h"
#include "test_paths.h"

#include <win/modules.h>
#include <win/registry.h>

#include <filesystem>

namespace qor::test {

namespace {

template <class F>
F Export(const char* name) {
  return reinterpret_cast<F>(GetProcAddressA(GetWeatherGlobals().GetModule(), name));
}

}  // namespace

void FakeServiceTest::SetUp() {
  const auto target = device_.HostPath("\\Windows\\FakeService.dll");
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::copy_file(BuildOutput("FakeService.dll"), target, std::filesystem::copy_options::skip_existing);
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Components\\Ambrel", 0, nullptr,
                            0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::u16string path = u"\\Windows\\FakeService.dll";
  // The size is in bytes and counts the terminating null: 24 characters plus one, times two, is
  // 50.
  RegSetValueExW(key, u"DLL", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                 static_cast<DWORD>((path.size() + 1) * 2));
  RegCloseKey(key);
  ASSERT_EQ(GetWeatherGlobals().Load(), S_OK);
  ResetService();
}

void FakeServiceTest::ResetService() { Export<void (*)()>("FakeService_Reset")(); }

void FakeServiceTest::AddSource(INT32 id, LPCWSTR name, INT32 codeType) {
  Export<void (*)(INT32, LPCWSTR, INT32)>("FakeService_AddSource")(id, name, codeType);
}

void FakeServiceTest::AddSourceFile(INT32 id, LPCWSTR name, INT32 kind, LPCWSTR file) {
  Export<void (*)(INT32, LPCWSTR, INT32, LPCWSTR)>("FakeService_AddSourceFile")(id, name, kind, file);
}

void FakeServiceTest::RefuseRequestsFrom(int n) { Export<void (*)(int)>("FakeService_RefuseFrom")(n); }

void FakeServiceTest::HoldAttach(bool hold) { Export<void (*)(int)>("FakeService_HoldAttach")(hold ? 1 : 0); }

void FakeServiceTest::WaitForHeldAttach() { Export<void (*)()>("FakeService_WaitForHeldAttach")(); }

std::string FakeServiceTest::TakeLog() {
  // Read from the registry, where the library keeps it, so it can be read while the library is out.
  CVORegistry key(HKEY_LOCAL_MACHINE, u"Software\\Qor Tests\\FakeService", TRUE, TRUE);
  const CString text = key.GetString(u"Log", nullptr);
  // Emptying the value means the next call returns only commands logged after this one.
  key.SetString(u"Log", u"");
  std::string log;
  for (int i = 0; i < text.GetLength(); ++i) log += static_cast<char>(text[i]);
  return log;
}

}  // namespace qor::test
