// The library's objects called as a separately built module calls them: by position in their
// tables, with the numbers written out here, never through our own headers' declarations.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "ambrel_library_test.h"
#include "freed_objects.h"
#include "interfaces/ambrel_exports.h"

#include <windows.h>
#include "temp_device.h"
#include "test_paths.h"

namespace {

// Calls the function in table slot `slot` of `object` (Itanium ABI: `this` goes first).
template <class R, class... A>
R CallSlot(void* object, std::size_t slot, A... args) {
  using Function = R (*)(void*, A...);
  // The object's first word points to its table, whose entries are function pointers in slot
  // order.
  void** table = *static_cast<void***>(object);
  // `this` is passed explicitly as the first argument. The remaining arguments keep the types
  // deduced at the call site, which is why the tests spell out INT32{…}, UINT32{…} and explicit
  // pointer casts to match each slot's parameters.
  return reinterpret_cast<Function>(table[slot])(object, args...);
}

// A null return becomes "<null>", so a missing string fails as a readable mismatch instead of a
// std::u16string built from null.
std::u16string Text(LPCWSTR text) { return text ? std::u16string(text) : u"<null>"; }

class TableCallTest : public qor::test::AmbrelLibraryTest {
 protected:
  // The object with the caller's first reference, taken through slot 1 (AddRef).
  void* Create(const char* exportName) {
    void* object = AmbrelLibraryTest::Create(exportName);
    // The Release expectations of 0 later in the tests show that the object is handed over without
    // a reference of its own. This AddRef is therefore the test's only reference.
    if (object) CallSlot<ULONG>(object, 1);
    return object;
  }
};

TEST_F(TableCallTest, BuiltInProviderHasAppendQueryAtSlot15AndItsDestructorAfter) {
  void* provider = Create("CreateWeatherProvider");
  ASSERT_NE(provider, nullptr);
  // The watch tells whether the calls to slot 15 ran a destructor, and whether the final Release
  // really freed the object.
  qor::test::WatchForFree(provider);
  EXPECT_EQ(CallSlot<INT32>(provider, 3), 0) << "caps";
  EXPECT_EQ(Text(CallSlot<LPCWSTR>(provider, 4)), u"Foreca");
  EXPECT_EQ(Text(CallSlot<LPCWSTR>(provider, 5)), u"Foreca weather source");
  EXPECT_EQ(CallSlot<UINT32>(provider, 6), 0x80000000u) << "code types";
  EXPECT_EQ(CallSlot<HRESULT>(provider, 9, INT32{7}), S_OK) << "SetParam";
  EXPECT_EQ(CallSlot<INT32>(provider, 7), 7) << "GetParam";
  // The two arguments are passed as INT32 so they match the slot's integer parameters. This
  // provider has no icon for them.
  EXPECT_EQ(CallSlot<HICON>(provider, 8, INT32{16}, INT32{16}), nullptr) << "no icon";
  EXPECT_EQ(CallSlot<INT32>(provider, 10), 0);
  // Slot 11, Reserved2, called with a null argument returns the provider's own pointer.
  EXPECT_EQ(CallSlot<void*>(provider, 11, static_cast<void*>(nullptr)), provider) << "answers the object";
  EXPECT_EQ(Text(CallSlot<LPCWSTR>(provider, 14)), u"http://www.foreca.com");

  // Slot 15 lies past the interface, which ends at 14. On the built-in provider it is AppendQuery.
  // It is called twice, and the watch plus the later GetName confirm that the object survived both
  // calls.
  EXPECT_EQ(CallSlot<HRESULT>(provider, 15, static_cast<LPCWSTR>(u"lang=de")), S_OK) << "AppendQuery";
  EXPECT_EQ(CallSlot<HRESULT>(provider, 15, static_cast<LPCWSTR>(u"units=si")), S_OK);
  EXPECT_FALSE(qor::test::WatchedWasFreed());
  EXPECT_EQ(Text(CallSlot<LPCWSTR>(provider, 4)), u"Foreca") << "still whole after slot 15";
  // The only reference was the one taken in Create. Release therefore answers 0 and frees the
  // object through scalar delete, which the watch records.
  EXPECT_EQ(CallSlot<ULONG>(provider, 2), 0u) << "Release";
  EXPECT_TRUE(qor::test::WatchedWasFreed());
}

TEST_F(TableCallTest, DataInfoAndSourceAnswerAtTheirSlots) {
  void* data = Create("CreateWeatherData");
  ASSERT_NE(data, nullptr);
  // The setters at 8 and 9 run first, then the getters at 3 and 4 read the same values back.
  EXPECT_EQ(CallSlot<HRESULT>(data, 8, INT32{42}), S_OK) << "SetRequestId";
  EXPECT_EQ(CallSlot<HRESULT>(data, 9, INT32{3}), S_OK) << "SetStatus";
  EXPECT_EQ(CallSlot<INT32>(data, 3), 42) << "GetRequestId";
  EXPECT_EQ(CallSlot<INT32>(data, 4), 3) << "GetStatus";
  EXPECT_EQ(CallSlot<INT32>(data, 6), 0) << "GetCount";
  // With no items, index 0 is out of range and answers null.
  EXPECT_EQ(CallSlot<void*>(data, 7, INT32{0}), nullptr) << "GetItem out of range";

  void* info = Create("CreateWeatherInfo");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(CallSlot<HRESULT>(info, 12, INT32{14}), S_OK) << "SetHour";
  EXPECT_EQ(CallSlot<INT32>(info, 4), 14) << "GetHour";
  EXPECT_EQ(CallSlot<HRESULT>(info, 10, UINT32{0x15}), S_OK) << "SetUnits";
  EXPECT_EQ(CallSlot<UINT32>(info, 9), 0x15u) << "GetUnits";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Today's local year, month and day are put into a SYSTEMTIME; its other fields stay zero.
  localtime_r(&now, &local);
  SYSTEMTIME today{};
  today.wYear = static_cast<WORD>(local.tm_year + 1900);
  today.wMonth = static_cast<WORD>(local.tm_mon + 1);
  today.wDay = static_cast<WORD>(local.tm_mday);
  EXPECT_EQ(CallSlot<HRESULT>(info, 11, static_cast<const SYSTEMTIME*>(&today)), S_OK) << "SetDate";
  SYSTEMTIME date{};
  // GetDate returns nothing and writes through the pointer; only the day is compared against what
  // was set.
  CallSlot<void>(info, 3, &date);  // GetDate
  EXPECT_EQ(date.wDay, today.wDay);
  // Kind 1 is the sky code; variant 0 writes both lists.
  EXPECT_EQ(CallSlot<HRESULT>(info, 13, INT32{1}, INT32{6}, INT32{0}), S_OK) << "SetValue";
  INT32 sky = -1;
  // The value set above is read back through the out pointer, and the result is true when the
  // value is present.
  EXPECT_TRUE(CallSlot<bool>(info, 6, INT32{1}, UINT32{0}, &sky)) << "GetValue";
  EXPECT_EQ(sky, 6);
  // Once a value is set, the info no longer reports empty.
  EXPECT_EQ(CallSlot<bool>(info, 5), false) << "IsEmpty";
  // After AddItem, GetItem(0) returns the very pointer that was added.
  EXPECT_EQ(CallSlot<HRESULT>(data, 12, info), S_OK) << "AddItem";
  EXPECT_EQ(CallSlot<INT32>(data, 6), 1);
  EXPECT_EQ(CallSlot<void*>(data, 7, INT32{0}), info);
  // Clear takes the count back to 0.
  EXPECT_EQ(CallSlot<HRESULT>(data, 11), S_OK) << "Clear";
  EXPECT_EQ(CallSlot<INT32>(data, 6), 0);

  void* source = Create("CreateWeatherSource");
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(CallSlot<HRESULT>(source, 11, INT32{9}), S_OK) << "SetId";
  EXPECT_EQ(CallSlot<HRESULT>(source, 12, static_cast<LPCWSTR>(u"Somewhere")), S_OK);
  EXPECT_EQ(CallSlot<HRESULT>(source, 13, static_cast<LPCWSTR>(u"\\Windows\\some.tpl")), S_OK);
  EXPECT_EQ(CallSlot<INT32>(source, 3), 9);
  EXPECT_EQ(Text(CallSlot<LPCWSTR>(source, 4)), u"Somewhere");
  EXPECT_EQ(Text(CallSlot<LPCWSTR>(source, 5)), u"\\Windows\\some.tpl");
  // The file set above names a template, and a source with a template file reports code type 1.
  EXPECT_EQ(CallSlot<INT32>(source, 8), 1) << "GetCodeType of a template";
  EXPECT_EQ(CallSlot<HRESULT>(source, 14, INT32{2}), S_OK) << "SetDefaultCodeType";
  EXPECT_EQ(CallSlot<INT32>(source, 10), 2);

  // Each Release answers 0, so after Clear none of the three objects still holds a reference to
  // another.
  for (void* object : {source, info, data}) EXPECT_EQ(CallSlot<ULONG>(object, 2), 0u);
}

TEST_F(TableCallTest, ManagerAndStorageAnswerAtTheirSlots) {
  void* manager = Create("CreateWeatherSourceManager");
  ASSERT_NE(manager, nullptr);
  // On the test's temporary device Reload finds no sources, which the following lookups rely on.
  EXPECT_EQ(CallSlot<HRESULT>(manager, 13), S_OK) << "Reload";
  EXPECT_EQ(CallSlot<INT32>(manager, 3), 0) << "GetCount on an empty device";
  // An unknown id gives -1 from FindSource, null from GetSourceById and E_FAIL from
  // DeleteSourceById.
  EXPECT_EQ(CallSlot<INT32>(manager, 12, INT32{0}), -1) << "FindSource(0)";
  EXPECT_EQ(CallSlot<void*>(manager, 8, INT32{0}), nullptr) << "GetSourceById(0)";
  // The default id is kept and read back even though no source with id 4 exists.
  EXPECT_EQ(CallSlot<HRESULT>(manager, 9, INT32{4}), S_OK) << "SetDefaultSourceId";
  EXPECT_EQ(CallSlot<INT32>(manager, 10), 4) << "GetDefaultSourceId";
  EXPECT_EQ(CallSlot<HRESULT>(manager, 6, INT32{0}), E_FAIL) << "DeleteSourceById(0)";
  EXPECT_EQ(CallSlot<INT32>(manager, 14, static_cast<LPCWSTR>(u"x"), static_cast<LPCWSTR>(u""), INT32{-1}), 0);
  // The manager's reference is dropped without checking the count, unlike the objects in the other
  // tests.
  CallSlot<ULONG>(manager, 2);

  void* storage = Create("CreateWeatherStorage");
  ASSERT_NE(storage, nullptr);
  // Without any stored data, a request id answers null.
  EXPECT_EQ(CallSlot<void*>(storage, 4, INT32{12345}), nullptr) << "GetWeatherData of an unknown request";
  CallSlot<ULONG>(storage, 2);
}

}  // namespace
