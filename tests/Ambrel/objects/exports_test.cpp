// The service library as its clients see it: loaded with dlopen, objects made through the
// Create exports looked up by name, counted and queried through their tables.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ambrel_library_test.h"
#include "freed_objects.h"
#include "interfaces/ambrel_exports.h"
#include "interfaces/IWeatherClient.h"
#include "temp_device.h"
#include "test_paths.h"

namespace {

// {8CE9A94C-8C42-4833-BAAB-56760A1FDEA9} and {D4838584-3559-4159-BA4F-3E86816F01C3}: further
// names of the built-in provider.
constexpr IID kProviderAlias1 = {0x8CE9A94C, 0x8C42, 0x4833, {0xBA, 0xAB, 0x56, 0x76, 0x0A, 0x1F, 0xDE, 0xA9}};
constexpr IID kProviderAlias2 = {0xD4838584, 0x3559, 0x4159, {0xBA, 0x4F, 0x3E, 0x86, 0x81, 0x6F, 0x01, 0xC3}};

struct Interface {
  const char* name;
  const IID* iid;
};

const std::vector<Interface>& AllInterfaces() {
  static const std::vector<Interface> all = {
      {"IWeatherData", &IID_IWeatherData},
      {"IWeatherInfo", &IID_IWeatherInfo},
      {"IWeatherServer", &IID_IWeatherServer},
      {"IWeatherStorage", &IID_IWeatherStorage},
      {"IWeatherSource", &IID_IWeatherSource},
      {"IWeatherSourceManager", &IID_IWeatherSourceManager},
      {"IWeatherProvider", &IID_IWeatherProvider},
      {"IWeatherClient", &IID_IWeatherClient},
      {"provider alias 1", &kProviderAlias1},
      {"provider alias 2", &kProviderAlias2},
  };
  return all;
}

// What one Create export makes, and the identifiers its object answers besides IUnknown.
struct Factory {
  const char* exportName;
  std::vector<const IID*> answers;
  bool singleton;
};

const std::vector<Factory>& AllFactories() {
  static const std::vector<Factory> all = {
      {"CreateWeatherData", {&IID_IWeatherData}, false},
      {"CreateWeatherInfo", {&IID_IWeatherInfo}, false},
      {"CreateWeatherServer", {&IID_IWeatherServer}, false},
      {"CreateWeatherSource", {&IID_IWeatherSource}, false},
      {"CreateWeatherProvider", {&IID_IWeatherProvider, &kProviderAlias1, &kProviderAlias2}, false},
      {"CreateWeatherStorage", {&IID_IWeatherStorage}, true},
      {"CreateWeatherSourceManager", {&IID_IWeatherSourceManager}, true},
  };
  return all;
}

bool Answers(const Factory& f, const IID& iid) {
  for (const IID* a : f.answers)
    if (*a == iid) return true;
  return false;
}

using AmbrelExports = qor::test::AmbrelLibraryTest;

TEST_F(AmbrelExports, EveryExportIsThereByItsName) {
  for (const char* name :
       {"CreateWeatherData", "CreateWeatherInfo", "CreateWeatherServer", "CreateWeatherSource",
        "CreateWeatherStorage", "CreateWeatherSourceManager", "CreateWeatherProvider",
        "GetComponentVersion", "GetComponentName", "InstallComponent", "UninstallComponent",
        "DeleteComponentFiles", "QSW_Init", "QSW_Deinit", "QSW_Open", "QSW_Close", "QSW_Read",
        "QSW_Write", "QSW_Seek", "QSW_IOControl"}) {
    EXPECT_NE(dlsym(module_, name), nullptr) << name;
  }
}

// A new object starts unowned: the caller's first AddRef makes the count 1, and releasing that
// one reference destroys it.
TEST_F(AmbrelExports, CreatedObjectsStartAtZeroAndDieAtTheLastRelease) {
  for (const Factory& f : AllFactories()) {
    if (f.singleton) continue;
    SCOPED_TRACE(f.exportName);
    IUnknown* object = Create(f.exportName);
    ASSERT_NE(object, nullptr);
    qor::test::WatchForFree(object);
    EXPECT_EQ(object->AddRef(), 1u);
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_FALSE(qor::test::WatchedWasFreed());
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_TRUE(qor::test::WatchedWasFreed());
  }
}

TEST_F(AmbrelExports, EachCallMakesANewObject) {
  for (const Factory& f : AllFactories()) {
    if (f.singleton) continue;
    SCOPED_TRACE(f.exportName);
    IUnknown* a = Create(f.exportName);
    IUnknown* b = Create(f.exportName);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    a->AddRef();
    b->AddRef();
    a->Release();
    b->Release();
  }
}

TEST_F(AmbrelExports, QueryInterfaceAnswersIUnknownAndTheObjectsOwnIdentifiers) {
  for (const Factory& f : AllFactories()) {
    SCOPED_TRACE(f.exportName);
    IUnknown* object = Create(f.exportName);
    ASSERT_NE(object, nullptr);
    object->AddRef();
    const ULONG base = object->AddRef() - 1;  // the singletons carry the library's reference too
    object->Release();

    std::vector<const IID*> wanted = f.answers;
    wanted.push_back(&IID_IUnknown);
    for (const IID* iid : wanted) {
      void* out = nullptr;
      ASSERT_EQ(object->QueryInterface(*iid, &out), S_OK);
      EXPECT_EQ(out, static_cast<void*>(object));
      EXPECT_EQ(object->Release(), base) << "the query added one reference";
    }
    object->Release();
  }
}

TEST_F(AmbrelExports, QueryInterfaceRefusesForeignIdentifiersAndClearsTheOutPointer) {
  const IID unknownToAll = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
  for (const Factory& f : AllFactories()) {
    SCOPED_TRACE(f.exportName);
    IUnknown* object = Create(f.exportName);
    ASSERT_NE(object, nullptr);
    const ULONG owned = object->AddRef();

    std::vector<Interface> foreign;
    for (const Interface& i : AllInterfaces())
      if (!Answers(f, *i.iid)) foreign.push_back(i);
    foreign.push_back({"unknown identifier", &unknownToAll});
    for (const Interface& i : foreign) {
      void* out = &foreign;  // any stale value
      EXPECT_EQ(object->QueryInterface(*i.iid, &out), E_NOINTERFACE) << i.name;
      EXPECT_EQ(out, nullptr) << i.name;
    }

    // A null out pointer is refused before the identifier is looked at.
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_INVALIDARG);
    EXPECT_EQ(object->QueryInterface(*f.answers.front(), nullptr), E_INVALIDARG);
    EXPECT_EQ(object->AddRef(), owned + 1) << "failed queries added no reference";
    object->Release();
    object->Release();
  }
}

// The storage and the source manager are the process's own: every call gives the same object,
// and the library keeps it alive, so the pointer handed out carries no reference.
TEST_F(AmbrelExports, SingletonsAreSharedAndOwnedByTheLibrary) {
  for (const char* name : {"CreateWeatherStorage", "CreateWeatherSourceManager"}) {
    SCOPED_TRACE(name);
    IUnknown* first = Create(name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Create(name), first);
    EXPECT_EQ(first->AddRef(), 2u);
    qor::test::WatchForFree(first);
    EXPECT_EQ(first->Release(), 1u);
    EXPECT_FALSE(qor::test::WatchedWasFreed());
    EXPECT_EQ(Create(name), first);
  }
}

// Each device is a separate world: after the process moves to another device the singletons
// are built anew, and one that nobody else held is freed. Each round starts on the device the
// round before moved to, which is still there.
TEST_F(AmbrelExports, SingletonsAreRebuiltForAnotherDevice) {
  std::optional<qor::test::TempDevice> third;
  for (const char* name : {"CreateWeatherStorage", "CreateWeatherSourceManager"}) {
    SCOPED_TRACE(name);
    IUnknown* kept = Create(name);
    IUnknown* dropped = nullptr;
    ASSERT_NE(kept, nullptr);
    kept->AddRef();  // a client that keeps its own reference
    {
      qor::test::TempDevice other;
      qor::test::WatchForFree(kept);
      dropped = Create(name);
      ASSERT_NE(dropped, nullptr);
      EXPECT_NE(dropped, kept);
      EXPECT_FALSE(qor::test::WatchedWasFreed()) << "the client's reference keeps it";
      EXPECT_EQ(kept->Release(), 0u);
      EXPECT_TRUE(qor::test::WatchedWasFreed());
    }
    third.emplace();
    qor::test::WatchForFree(dropped);
    IUnknown* fresh = Create(name);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(qor::test::WatchedWasFreed());
  }
}

TEST_F(AmbrelExports, ComponentIdentity) {
  auto version = Find<PFN_GET_COMPONENT_VERSION>("GetComponentVersion");
  auto name = Find<PFN_GET_COMPONENT_NAME>("GetComponentName");
  auto deleteFiles = Find<PFN_DELETE_COMPONENT_FILES>("DeleteComponentFiles");
  ASSERT_TRUE(version && name && deleteFiles);
  EXPECT_EQ(version(), 1926);
  EXPECT_EQ(std::u16string(name()), u"Ambrel");
  EXPECT_EQ(name(), name()) << "a constant of the library";
  EXPECT_EQ(deleteFiles(), 0);
}

TEST_F(AmbrelExports, InstallRefusesAMissingFolder) {
  auto install = Find<PFN_INSTALL_COMPONENT>("InstallComponent");
  ASSERT_NE(install, nullptr);
  EXPECT_EQ(install(nullptr), E_INVALIDARG);
  EXPECT_EQ(install(u""), E_INVALIDARG);
}

// The service has no stream interface; the host only needs Init to succeed and the rest to be
// harmless.
TEST_F(AmbrelExports, ServiceEntriesAnswerAsADeviceService) {
  auto init = Find<PFN_SERVICE_INIT>("QSW_Init");
  auto deinit = Find<PFN_SERVICE_DEINIT>("QSW_Deinit");
  auto open = Find<PFN_SERVICE_OPEN>("QSW_Open");
  auto close = Find<PFN_SERVICE_CLOSE>("QSW_Close");
  auto read = Find<PFN_SERVICE_READ>("QSW_Read");
  auto write = Find<PFN_SERVICE_WRITE>("QSW_Write");
  auto seek = Find<PFN_SERVICE_SEEK>("QSW_Seek");
  auto ioControl = Find<PFN_SERVICE_IOCONTROL>("QSW_IOControl");
  ASSERT_TRUE(init && deinit && open && close && read && write && seek && ioControl);

  const DWORD_PTR context = init(0);
  EXPECT_EQ(context, 1u);
  char buffer[8] = {};
  EXPECT_EQ(open(context, 0, 0), 0u);
  EXPECT_EQ(read(context, buffer, sizeof buffer), 0u);
  EXPECT_EQ(write(context, buffer, sizeof buffer), 0u);
  EXPECT_EQ(seek(context, 0, 0), 0u);
  EXPECT_EQ(close(context), 0);
  DWORD actual = 0;
  EXPECT_EQ(ioControl(context, 0, nullptr, 0, nullptr, 0, &actual), 1);
  EXPECT_EQ(deinit(context), 0);
}

}  // namespace
