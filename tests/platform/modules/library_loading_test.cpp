/*
 * Tests of the module loader on the test device, using ModTest.dll that the fixture copies into
 * \Windows. Each test loads the library by some spelling and checks what the loader promises: one
 * module per file however it is named, reference counts that decide when DllMain detaches, lookups
 * of exports and names, the file held while loaded, and error codes on failure. The library's
 * DllMain counts attach and detach in g_events through QorModuleTestEvents, and SetUp zeroes those
 * counts so that each test sees only its own.
 */
#include <win/device_paths.h>
#include <win/files.h>
#include <win/kernel.h>
#include <win/modules.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "module_fixture.h"

namespace {

// Kept in the program rather than the library, so the detach count can still be read after the
// library's code is gone.
int g_events[2];  // attach and detach calls seen by the test library's DllMain

}  // namespace

// C linkage lets the library's weak declaration of QorModuleTestEvents bind to this definition
// when the test program loads it.
extern "C" int* QorModuleTestEvents() { return g_events; }

namespace {

class LibraryLoadingTest : public qor::test::ModuleTest {
 protected:
  // Without this reset, the counts from earlier tests would carry over, because g_events is
  // static.
  void SetUp() override { g_events[0] = g_events[1] = 0; }
};

// Casts a looked-up export to the function type F. The result is null when the export is absent,
// so callers assert before calling it.
template <class F>
F Proc(HMODULE module, const char* name) {
  return reinterpret_cast<F>(GetProcAddress(module, name));
}

TEST_F(LibraryLoadingTest, OneFileThroughTwoPathsIsOneModule) {
  auto host = InstallLibrary();
  std::filesystem::create_directories(device_.HostPath("\\Program Files"));
  // The hard link gives the same file a second path, so c matching a shows the loader identifies a
  // module by its file, not by its path.
  std::filesystem::create_hard_link(host, device_.HostPath("\\Program Files\\Linked.dll"));

  HMODULE a = LoadLibraryW(u"\\Windows\\ModTest.dll");
  ASSERT_NE(a, nullptr);
  HMODULE b = LoadLibraryW(u"\\WINDOWS\\modtest.DLL");
  HMODULE c = LoadLibraryW(u"\\Program Files\\Linked.dll");
  // Four loads by four spellings: the exact path, another case, the linked path and a bare name.
  HMODULE d = LoadLibraryW(u"ModTest");  // a bare name is looked for in \Windows; ".dll" is implied
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(a, d);
  // Only one attach for all four loads, because each later load only adds a reference.
  EXPECT_EQ(g_events[0], 1);

  // The module lives until the last of its four loads is freed.
  auto value = Proc<int (*)()>(a, "TestValue");
  ASSERT_NE(value, nullptr);
  // Three frees leave one of the four references, so the code stays mapped, value() still returns
  // 42 and no detach has run.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_EQ(value(), 42);
    EXPECT_EQ(g_events[1], 0);
  }
  // The fourth free drops the last reference, so DllMain sees the detach exactly once.
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(g_events[1], 1);
  // Once unloaded, the old handle is refused with ERROR_INVALID_HANDLE, and freeing it again
  // fails.
  EXPECT_EQ(GetProcAddress(a, "TestValue"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FreeLibrary(a));

  // Loaded again it is a new module with a new handle.
  HMODULE again = LoadLibraryW(u"\\Windows\\ModTest.dll");
  ASSERT_NE(again, nullptr);
  // The handle is not reused at once, so a stale handle cannot reach the new module by mistake.
  EXPECT_NE(again, a);
  EXPECT_EQ(g_events[0], 2);
  EXPECT_TRUE(FreeLibrary(again));
}

TEST_F(LibraryLoadingTest, DllMainReceivesTheModuleHandle) {
  InstallLibrary();
  HMODULE module = LoadLibraryW(u"\\Windows\\ModTest.dll");
  ASSERT_NE(module, nullptr);
  auto instance = Proc<HANDLE (*)()>(module, "TestInstance");
  ASSERT_NE(instance, nullptr);
  // TestInstance returns the instance DllMain stored at attach, so this shows DllMain got the same
  // handle LoadLibraryW returned.
  EXPECT_EQ(instance(), static_cast<HANDLE>(module));
  FreeLibrary(module);
}

// A module found by an address of its code, with a reference of its own or without one. (Pinning
// is tried on a library of its own, which stays loaded: see the hidden window's tests.)
TEST_F(LibraryLoadingTest, GetModuleHandleExFindsByAddressWithOrWithoutAReference) {
  InstallLibrary();
  HMODULE module = LoadLibraryW(u"\\Windows\\ModTest.dll");
  ASSERT_NE(module, nullptr);
  auto value = Proc<int (*)()>(module, "TestValue");
  ASSERT_NE(value, nullptr);
  // With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, the name argument is read as an address inside
  // the module, hence the cast of a code pointer.
  const auto code = reinterpret_cast<LPCWSTR>(value);
  HMODULE found = nullptr;
  // UNCHANGED_REFCOUNT finds the module without a reference of its own, while the call below adds
  // one, leaving two references for the two frees that follow.
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, code, &found));
  EXPECT_EQ(found, module);
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, code, &found));
  EXPECT_EQ(found, module);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(g_events[1], 0) << "the reference taken keeps it";
  EXPECT_EQ(value(), 42);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(g_events[1], 1) << "let go with the last reference";
  // PIN together with UNCHANGED_REFCOUNT is a contradictory request, refused with
  // ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, nullptr, &found));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // On failure the output handle is set to null.
  EXPECT_FALSE(GetModuleHandleExW(0, u"NoSuchLibrary.dll", &found));
  EXPECT_EQ(found, nullptr);
}

TEST_F(LibraryLoadingTest, ExportsAreFoundByNameAndByOrdinal) {
  InstallLibrary();
  HMODULE module = LoadLibraryW(u"\\Windows\\ModTest.dll");
  ASSERT_NE(module, nullptr);
  // A wide-character name finds the same export as a narrow one.
  auto byWideName = reinterpret_cast<int (*)()>(GetProcAddress(module, u"TestValue"));
  ASSERT_NE(byWideName, nullptr);
  EXPECT_EQ(byWideName(), 42);
  // Ordinal 7 is bound to Ordinal7, which returns 7. No export has ordinal 8.
  auto byOrdinal = reinterpret_cast<int (*)()>(GetProcAddress(module, MAKEINTRESOURCE(7)));
  ASSERT_NE(byOrdinal, nullptr);
  EXPECT_EQ(byOrdinal(), 7);

  EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCE(8)), nullptr);
  // What the library merely uses from other libraries is not its export.
  EXPECT_EQ(GetProcAddress(module, "QorRegisterResources"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "CreateFileW"), nullptr);
  FreeLibrary(module);
}

TEST_F(LibraryLoadingTest, ModuleNamesAndHandles) {
  InstallLibrary();
  HMODULE module = LoadLibraryW(u"\\windows\\modtest.dll");
  ASSERT_NE(module, nullptr);
  WCHAR name[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameW(module, name, MAX_PATH), 20u);
  EXPECT_EQ(std::u16string(name), u"\\Windows\\ModTest.dll");  // the file's own spelling
  // Truncated to the buffer, terminated.
  EXPECT_EQ(GetModuleFileNameW(module, name, 5), 5u);
  EXPECT_EQ(std::u16string(name), u"\\Win");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  // A base name alone finds the loaded module, in any case.
  EXPECT_EQ(GetModuleHandleW(u"MODTEST.DLL"), module);
  EXPECT_EQ(GetModuleHandleW(u"\\Windows\\ModTest.dll"), module);
  EXPECT_EQ(GetModuleHandleW(u"Other.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  // The program: null names it; outside the device it counts as a program in \Windows.
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(program, nullptr);
  EXPECT_NE(program, module);
  ASSERT_GT(GetModuleFileNameW(nullptr, name, MAX_PATH), 0u);
  EXPECT_EQ(std::u16string(name), u"\\Windows\\modules_test");
  // The implied ".dll" makes this look for modules_test.dll, which is not loaded. A trailing dot
  // turns that default off.
  EXPECT_EQ(GetModuleHandleW(u"modules_test"), nullptr);  // ".dll" is implied for a bare name
  EXPECT_EQ(GetModuleHandleW(u"MODULES_TEST."), program);  // a trailing '.': no extension
  FreeLibrary(module);
}

TEST_F(LibraryLoadingTest, ALoadedLibrarysFileCannotBeRewrittenOrDeleted) {
  InstallLibrary();
  HMODULE module = LoadLibraryW(u"\\Windows\\ModTest.dll");
  ASSERT_NE(module, nullptr);
  // Rewriting the file of a loaded library is refused, and so is deleting it, until the last
  // FreeLibrary releases the file.
  EXPECT_EQ(CreateFileW(u"\\Windows\\ModTest.dll", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(DeleteFileW(u"\\Windows\\ModTest.dll"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  FreeLibrary(module);
  EXPECT_TRUE(DeleteFileW(u"\\Windows\\ModTest.dll"));
}

TEST_F(LibraryLoadingTest, LoadFailuresSayWhy) {
  EXPECT_EQ(LoadLibraryW(u"\\Windows\\Missing.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // A bare name of a library that is not installed in \Windows is also reported as not found.
  EXPECT_EQ(LoadLibraryW(u"qorprofiler.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The file exists but holds no library, which gives ERROR_BAD_EXE_FORMAT rather than
  // ERROR_MOD_NOT_FOUND.
  std::ofstream(device_.HostPath("\\Windows\\Text.dll")) << "not a library";
  EXPECT_EQ(LoadLibraryW(u"\\Windows\\Text.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  EXPECT_FALSE(FreeLibrary(nullptr));
}

}  // namespace
