// Loading a component by registry name or path and creating its objects by name.
#include "component/component_library.h"
#include "component/qor_component.h"
#include "component_fixture.h"
#include "registry/vo_registry.h"

#include <win/modules.h>
#include <win/window.h>

#include <gtest/gtest.h>

namespace {

using qor::test::ComponentTest;
using qor::test::kProbeLibrary;

TEST_F(ComponentTest, LibraryNamedInTheRegistryIsLoaded) {
  InstallProbeAs(u"Probe");
  HMODULE module = nullptr;
  // The component name selects a key under QOR_COMPONENTS_KEY, and that key's DLL value is the
  // path that gets loaded.
  ASSERT_EQ(LoadComponentLibrary(u"Probe", &module), S_OK);
  EXPECT_NE(module, nullptr);
  EXPECT_EQ(GetModuleHandleW(kProbeLibrary), module);
  // Each successful LoadComponentLibrary needs its own FreeLibrary.
  FreeLibrary(module);
}

TEST_F(ComponentTest, LibraryThatCannotBeNamedOrLoadedIsRefused) {
  // Three broken registrations: an empty DLL value, a key with no value, and a path to a file that
  // does not exist.
  CVORegistry(HKEY_LOCAL_MACHINE, QOR_COMPONENTS_KEY u"\\Empty", TRUE, TRUE).SetString(u"DLL", u"");
  CVORegistry(HKEY_LOCAL_MACHINE, QOR_COMPONENTS_KEY u"\\NoValue", TRUE, TRUE);
  CVORegistry(HKEY_LOCAL_MACHINE, QOR_COMPONENTS_KEY u"\\Gone", TRUE, TRUE).SetString(u"DLL", u"\\Windows\\Gone.dll");
  // Only "Gone" gets as far as loading a file. Every failure to find a usable name is
  // E_INVALIDARG.
  const struct {
    LPCWSTR name;
    bool invalidArgument;
  } cases[] = {{nullptr, true}, {u"", true}, {u"Unknown", true}, {u"Empty", true}, {u"NoValue", true}, {u"Gone", false}};
  for (const auto& c : cases) {
    // The non-null start value shows that a failure resets the out parameter to null.
    HMODULE module = reinterpret_cast<HMODULE>(1);
    const HRESULT hr = LoadComponentLibrary(c.name, &module);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(module, nullptr);
    if (c.invalidArgument) {
      EXPECT_EQ(hr, E_INVALIDARG);
    } else {
      // An upper half of 0x8007 marks a Win32 error code wrapped as an HRESULT; for example, file
      // not found becomes 0x80070002.
      EXPECT_EQ(static_cast<DWORD>(hr) & 0xFFFF0000u, 0x80070000u) << std::hex << hr;
      EXPECT_NE(hr, E_INVALIDARG);
    }
  }
}

TEST_F(ComponentTest, LoadWithoutTransportAndSecondLoadChangesNothing) {
  InstallProbeAs(u"Probe");
  CQorComponent holder;
  // With COMPONENT_LOAD_NO_TRANSPORT, no window is created and no message is registered, so
  // GetComponentMessage is 0.
  ASSERT_EQ(holder.Load(u"Probe", COMPONENT_LOAD_NO_TRANSPORT), S_OK);
  const HMODULE module = holder.GetModule();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(holder.GetTransport().GetWindow(), nullptr);
  EXPECT_EQ(holder.GetComponentMessage(), 0u);
  // A second Load on a holder that already has a module returns S_OK and changes nothing, even
  // though the name and flag differ.
  EXPECT_EQ(holder.Load(u"Somewhere else", COMPONENT_LOAD_BY_NAME), S_OK);
  EXPECT_EQ(holder.GetModule(), module);
  EXPECT_EQ(holder.GetTransport().GetWindow(), nullptr);
}

TEST_F(ComponentTest, LoadByNameStartsTheTransportForTheRegisteredMessage) {
  InstallProbeAs(u"Probe");
  CQorComponent holder;
  ASSERT_EQ(holder.Load(u"Probe", COMPONENT_LOAD_BY_NAME), S_OK);
  // Any process that registers "Probe" gets this same message value, and that is how the notifier
  // reaches the holder.
  EXPECT_EQ(holder.GetComponentMessage(), RegisterWindowMessageW(u"Probe"));
  HWND window = holder.GetTransport().GetWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(ComponentTest, LoadByPathAndItsFailures) {
  Install("ProbeComponent.dll", "\\Windows\\ProbeComponent.dll");
  CQorComponent byPath;
  EXPECT_EQ(byPath.Load(kProbeLibrary, COMPONENT_LOAD_BY_PATH), S_OK);
  EXPECT_NE(byPath.GetModule(), nullptr);
  // Loading by path starts no transport.
  EXPECT_EQ(byPath.GetTransport().GetWindow(), nullptr);

  CQorComponent missing;
  const HRESULT hr = missing.Load(u"\\Windows\\Missing.dll", COMPONENT_LOAD_BY_PATH);
  EXPECT_EQ(static_cast<DWORD>(hr) & 0xFFFF0000u, 0x80070000u) << std::hex << hr;
  EXPECT_EQ(missing.GetModule(), nullptr);
  // Here an empty path or a null name gives E_FAIL, unlike LoadComponentLibrary's E_INVALIDARG.
  EXPECT_EQ(missing.Load(u"", COMPONENT_LOAD_BY_PATH), E_FAIL);
  EXPECT_EQ(missing.Load(nullptr, COMPONENT_LOAD_BY_NAME), E_FAIL);
}

TEST_F(ComponentTest, ObjectsAreCreatedByExportName) {
  Install("ProbeComponent.dll", "\\Windows\\ProbeComponent.dll");
  CQorComponent holder;
  // With no module loaded, CreateObject returns null.
  EXPECT_EQ(holder.CreateObject(u"ProbeObject"), nullptr) << "nothing loaded yet";
  ASSERT_EQ(holder.Load(kProbeLibrary, COMPONENT_LOAD_BY_PATH), S_OK);
  EXPECT_EQ(holder.CreateObject(u""), nullptr);
  EXPECT_EQ(holder.CreateObject(nullptr), nullptr);
  // An unknown name finds no export. "ProbeObject" below reaches the probe's exported
  // CreateProbeObject.
  EXPECT_EQ(holder.CreateObject(u"NoSuchObject"), nullptr);
  IUnknown* object = holder.CreateObject(u"ProbeObject");
  ASSERT_NE(object, nullptr);
  // The factory's count is 0: the caller's first reference makes it 1 and its release ends it.
  EXPECT_EQ(object->AddRef(), 1u);
  // The release that brings the count to 0 is the object's last.
  EXPECT_EQ(object->Release(), 0u);
}

TEST_F(ComponentTest, HolderFreesItsLibraryWhenDestroyed) {
  InstallProbeAs(u"Probe");
  {
    CQorComponent holder;
    ASSERT_EQ(holder.Load(u"Probe", COMPONENT_LOAD_BY_NAME), S_OK);
    EXPECT_NE(GetModuleHandleW(kProbeLibrary), nullptr);
  }
  // A null handle after the holder's scope ends shows that the holder's destructor freed the only
  // reference.
  EXPECT_EQ(GetModuleHandleW(kProbeLibrary), nullptr);
}

}  // namespace
