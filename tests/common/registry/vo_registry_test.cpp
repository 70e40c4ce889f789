/*
 * Tests CVORegistry against the raw registry calls on a temporary device. The fixture's RawKey,
 * Put and Get reach the key directly, so each case can set up what is stored before a CVORegistry
 * call and compare what is stored once the object is gone. The cases cover defaults that are or
 * are not written back, type and size handling, the dirty flag, bad caller pointers, a key that
 * failed to open, enumeration and flushing on close. The table-driven tests delete their value
 * after every case, so no case sees the one before it.
 */
#include <registry/vo_registry.h>

#include <temp_device.h>
#include "test_constants_library.h"
#include <win/device_paths.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace {

// Every test works in this key under HKEY_CURRENT_USER, and
// WritesMarkTheKeyDirtyAndStoreTheirTypes expects it not to exist yet when the test starts.
const char16_t* const kKey = u"Software\\Qor Software House\\QOR Weather";

// What a value holds: its type and bytes, or nothing.
struct Stored {
  // The registry type code as RegQueryValueEx reports it, such as REG_DWORD or REG_SZ.
  DWORD type;
  std::vector<BYTE> bytes;
  // Defaulted equality compares type and bytes, so an std::optional<Stored> in EXPECT_EQ also
  // tells an absent value from a present one.
  bool operator==(const Stored&) const = default;
};

// The four bytes of v in memory order, as REG_DWORD data is passed to RegSetValueEx.
std::vector<BYTE> Dword(DWORD v) { return std::vector<BYTE>(reinterpret_cast<BYTE*>(&v), reinterpret_cast<BYTE*>(&v) + 4); }
// UTF-16 units plus the terminating zero, two bytes each: u"a" gives 4 bytes, which is why the
// "four-byte string" case reads back as the DWORD 0x61.
std::vector<BYTE> Sz(const std::u16string& s) {
  const BYTE* p = reinterpret_cast<const BYTE*>(s.c_str());
  return std::vector<BYTE>(p, p + (s.size() + 1) * 2);
}

// Lets gtest print a Stored in a failure message as its type and size.
std::ostream& operator<<(std::ostream& out, const Stored& s) { return out << "type " << s.type << ", " << s.bytes.size() << " bytes"; }

class VORegistryTest : public qor::test::DeviceTest {
 protected:
  // Creates the key if it is missing and returns an open handle that the caller must close; it
  // uses EXPECT because gtest's ASSERT can only be used in functions returning void.
  HKEY RawKey() {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
  }
  // A nullopt value writes nothing, which leaves the value absent for the "missing" cases, but the
  // key itself is still created.
  void Put(const char16_t* name, const std::optional<Stored>& value) {
    HKEY key = RawKey();
    if (value) {
      // An ASSERT failure here returns from Put only; the test itself goes on.
      ASSERT_EQ(RegSetValueEx(key, name, 0, value->type, value->bytes.data(), static_cast<DWORD>(value->bytes.size())),
                ERROR_SUCCESS);
    }
    RegCloseKey(key);
  }
  // Two-call read: the first query, with no buffer, gets the type and size, and the second fills a
  // buffer of that size; nullopt when the value does not exist.
  std::optional<Stored> Get(const char16_t* name) {
    HKEY key = RawKey();
    Stored s{};
    DWORD size = 0;
    std::optional<Stored> result;
    if (RegQueryValueEx(key, name, nullptr, &s.type, nullptr, &size) == ERROR_SUCCESS) {
      s.bytes.resize(size);
      RegQueryValueEx(key, name, nullptr, &s.type, s.bytes.data(), &size);
      result = s;
    }
    RegCloseKey(key);
    return result;
  }
};

TEST_F(VORegistryTest, GetDWORDByStoredValueAndDefault) {
  // stored is set before the call, after is what the raw key holds once the CVORegistry is
  // destroyed, and nullopt means the value is absent.
  struct Case {
    const char* what;
    std::optional<Stored> stored;
    DWORD defaultValue;
    DWORD result;
    std::optional<Stored> after;
  } cases[] = {
      {"missing, default written back", std::nullopt, 5, 5, Stored{REG_DWORD, Dword(5)}},
      {"missing, 0xDEF0 asks only", std::nullopt, 0xDEF0, 0xDEF0, std::nullopt},
      {"present", Stored{REG_DWORD, Dword(42)}, 5, 42, Stored{REG_DWORD, Dword(42)}},
      {"present, 0xDEF0", Stored{REG_DWORD, Dword(0)}, 0xDEF0, 0, Stored{REG_DWORD, Dword(0)}},
      // The type is not checked: four bytes of anything are the value.
      {"four-byte string", Stored{REG_SZ, Sz(u"a")}, 5, 0x61, Stored{REG_SZ, Sz(u"a")}},
      {"longer string counts as missing", Stored{REG_SZ, Sz(u"1234")}, 7, 7, Stored{REG_DWORD, Dword(7)}},
      {"longer string, 0xDEF0", Stored{REG_SZ, Sz(u"1234")}, 0xDEF0, 0xDEF0, Stored{REG_SZ, Sz(u"1234")}},
      {"short binary", Stored{REG_BINARY, {0x34, 0x12}}, 9, 0x1234, Stored{REG_BINARY, {0x34, 0x12}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(u"Units", c.stored);
    {
      // Put has already created the key, so opening without creating it succeeds.
      CVORegistry reg(HKEY_CURRENT_USER, kKey, FALSE, TRUE, KEY_ALL_ACCESS);
      ASSERT_NE(reg.GetKey(), nullptr);
      EXPECT_EQ(reg.GetDWORD(u"Units", c.defaultValue), c.result);
      EXPECT_FALSE(reg.IsDirty());  // writing a default back does not count as a write
    }
    // Checked after the scope ends, so anything CVORegistry wrote, or flushed when closing, is
    // already in the key.
    EXPECT_EQ(Get(u"Units"), c.after);
    // The value is deleted so the next case starts from nothing.
    HKEY key = RawKey();
    RegDeleteValue(key, u"Units");
    RegCloseKey(key);
  }
}

TEST_F(VORegistryTest, GetStringByStoredValueAndDefault) {
  // A null default returns an empty string and writes nothing.
  const char16_t* const kNoDefault = nullptr;
  struct Case {
    const char* what;
    std::optional<Stored> stored;
    const char16_t* defaultValue;
    std::u16string result;
    std::optional<Stored> after;
    bool dirty;
  } cases[] = {
      {"missing, default written back", std::nullopt, u"Default", u"Default", Stored{REG_SZ, Sz(u"Default")}, true},
      {"missing, no default", std::nullopt, kNoDefault, u"", std::nullopt, false},
      {"missing, empty default written", std::nullopt, u"", u"", Stored{REG_SZ, Sz(u"")}, true},
      {"present", Stored{REG_SZ, Sz(u"\\Storage Card\\")}, u"x", u"\\Storage Card\\",
       Stored{REG_SZ, Sz(u"\\Storage Card\\")}, false},
      {"other type kept", Stored{REG_DWORD, Dword(3)}, u"x", u"x", Stored{REG_DWORD, Dword(3)}, false},
      {"other type, no default", Stored{REG_BINARY, {1, 2}}, kNoDefault, u"", Stored{REG_BINARY, {1, 2}}, false},
      // Raw bytes: the text ends at the first 0, and a value without one still ends.
      {"embedded zero", Stored{REG_SZ, Sz(std::u16string(u"ab\0cd", 5))}, u"x", u"ab",
       Stored{REG_SZ, Sz(std::u16string(u"ab\0cd", 5))}, false},
      {"no terminator, odd size", Stored{REG_SZ, {'h', 0, 'i', 0, '!'}}, u"x", u"hi\u0021",
       Stored{REG_SZ, {'h', 0, 'i', 0, '!'}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stored as "Cache Dir" but read as "cache dir" below: value names match regardless of case.
    Put(u"Cache Dir", c.stored);
    {
      CVORegistry reg(HKEY_CURRENT_USER, kKey, FALSE, TRUE, KEY_ALL_ACCESS);
      EXPECT_EQ(std::u16string(reg.GetString(u"cache dir", c.defaultValue)), c.result);
      // Unlike GetDWORD, writing a string default back does mark the key dirty.
      EXPECT_EQ(reg.IsDirty() != FALSE, c.dirty);
    }
    EXPECT_EQ(Get(u"Cache Dir"), c.after);
    HKEY key = RawKey();
    RegDeleteValue(key, u"Cache Dir");
    RegCloseKey(key);
  }
}

// The key is created by this test, since it does not exist when the test starts.
TEST_F(VORegistryTest, WritesMarkTheKeyDirtyAndStoreTheirTypes) {
  CVORegistry reg(HKEY_CURRENT_USER, kKey, TRUE, TRUE, KEY_ALL_ACCESS);
  EXPECT_EQ(reg.GetDisposition(), REG_CREATED_NEW_KEY);
  EXPECT_TRUE(reg.IsDirty());  // a key that did not exist counts as written

  // Open on the same object starts afresh: the disposition becomes REG_OPENED_EXISTING_KEY and the
  // dirty flag is cleared.
  ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kKey, TRUE, TRUE, KEY_ALL_ACCESS));
  EXPECT_EQ(reg.GetDisposition(), REG_OPENED_EXISTING_KEY);
  EXPECT_FALSE(reg.IsDirty());
  EXPECT_TRUE(reg.SetDWORD(u"Units", 0x121));
  EXPECT_TRUE(reg.IsDirty());
  EXPECT_TRUE(reg.SetString(u"Name", u"Z\u00fcrich"));
  const BYTE blob[] = {0, 1, 2, 3, 4};
  EXPECT_TRUE(reg.SetBinary(u"Blob", blob, sizeof blob));

  EXPECT_EQ(Get(u"Units"), (Stored{REG_DWORD, Dword(0x121)}));
  EXPECT_EQ(Get(u"Name"), (Stored{REG_SZ, Sz(u"Z\u00fcrich")}));
  EXPECT_EQ(Get(u"Blob"), (Stored{REG_BINARY, {0, 1, 2, 3, 4}}));

  DWORD value = 0;
  // The lookup ignores case; a failed query leaves the out-value as it was, here still 0x121.
  EXPECT_TRUE(reg.QueryDWORD(u"UNITS", &value));
  EXPECT_EQ(value, 0x121u);
  EXPECT_FALSE(reg.QueryDWORD(u"Missing", &value));
  EXPECT_EQ(value, 0x121u);

  BYTE out[8] = {};
  DWORD size = 0;
  EXPECT_TRUE(reg.GetBinary(u"Blob", nullptr, &size));  // size only
  EXPECT_EQ(size, 5u);
  size = 2;
  // A size smaller than the 5 stored bytes fails.
  EXPECT_FALSE(reg.GetBinary(u"Blob", out, &size));
  size = sizeof out;
  EXPECT_TRUE(reg.GetBinary(u"Blob", out, &size));
  EXPECT_EQ(std::memcmp(out, blob, 5), 0);
}

// 0x10 is an address no caller owns; each call must fail or fall back, and in the end nothing
// named "x" has been stored.
TEST_F(VORegistryTest, BadCallerPointersFailInsteadOfCrashing) {
  CVORegistry reg(HKEY_CURRENT_USER, kKey, TRUE, TRUE, KEY_ALL_ACCESS);
  const auto* wild = reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(0x10));
  EXPECT_FALSE(reg.SetDWORD(nullptr, 1));
  EXPECT_FALSE(reg.SetDWORD(wild, 1));
  EXPECT_FALSE(reg.SetString(u"x", wild));
  EXPECT_EQ(std::u16string(reg.GetString(wild, u"d")), u"d");
  // A wild default behaves as a null one and gives an empty string.
  EXPECT_EQ(std::u16string(reg.GetString(u"x", wild)), u"");
  EXPECT_FALSE(reg.SetBinary(u"x", wild, 4));
  DWORD size = 4;
  EXPECT_FALSE(reg.GetBinary(u"x", const_cast<char16_t*>(u"read-only literal"), &size));
  EXPECT_FALSE(reg.GetBinary(u"x", nullptr, nullptr));
  EXPECT_EQ(Get(u"x"), std::nullopt);
}

const DWORD kReadOnlyNumber = 0x5A5A5A5A;
// Sixteen bytes, so the 16-byte comparisons below stay inside this array; the library's array
// holds 64.
const BYTE kReadOnlyBytes[16] = {9, 9, 9, 9};

// Out-values in a module's read-only constants (the program's own and a loaded library's) are
// refused for writing with an error, the value being there to read: nothing is written and
// nothing faults. A name or a value in a library that was freed is refused as well.
TEST_F(VORegistryTest, OutValuesInReadOnlyConstantsAndPointersIntoAFreedLibraryAreRefused) {
  // Both values exist, so a refusal below comes from the destination pointer and not from a
  // missing value.
  Put(u"Number", Stored{REG_DWORD, Dword(7)});
  Put(u"Blob", Stored{REG_BINARY, {1, 2, 3, 4, 5}});
  CVORegistry reg(HKEY_CURRENT_USER, kKey, FALSE, FALSE, KEY_ALL_ACCESS);
  DWORD number = 0, size = 16;
  ASSERT_TRUE(reg.QueryDWORD(u"Number", &number));  // the values are there to be read
  ASSERT_TRUE(reg.GetBinary(u"Blob", nullptr, &size));
  ASSERT_EQ(size, 5u);

  qor::test::ConstantsLibrary library;
  ASSERT_TRUE(library.Loaded());
  struct Place {
    const char* what;
    const void* at;
  };
  const Place places[] = {{"the program's constants", kReadOnlyBytes}, {"a library's constants", library.Bytes()}};
  for (const Place& place : places) {
    SCOPED_TRACE(place.what);
    // A copy taken before the calls, to prove afterwards that not a byte changed.
    std::vector<BYTE> before(static_cast<const BYTE*>(place.at), static_cast<const BYTE*>(place.at) + 16);
    // Reset to 16 because the size-only query set it to 5; the buffer is then large enough, and
    // only where it lies can make the call fail.
    size = 16;
    EXPECT_FALSE(reg.GetBinary(u"Blob", const_cast<void*>(place.at), &size));
    EXPECT_FALSE(reg.QueryDWORD(u"Number", static_cast<DWORD*>(const_cast<void*>(place.at))));
    EXPECT_EQ(std::memcmp(before.data(), place.at, 16), 0);
  }
  EXPECT_FALSE(reg.QueryDWORD(u"Number", const_cast<DWORD*>(&kReadOnlyNumber)));
  EXPECT_EQ(kReadOnlyNumber, 0x5A5A5A5Au);

  // The library's name read while it is loaded, and refused once it is freed.
  const char16_t* name = library.Name();
  ASSERT_EQ(std::u16string(name), u"Schedule");
  // While the library is loaded its name is a valid value name, and this creates "Schedule" with
  // 11.
  EXPECT_TRUE(reg.SetDWORD(name, 11));
  // Taken before the library is freed, so it points into memory that is gone afterwards.
  const BYTE* bytes = library.Bytes();
  // Free returns true only when the page holding the name is no longer mapped; otherwise the
  // checks that follow would prove nothing.
  ASSERT_TRUE(library.Free(name)) << "the library stayed mapped";
  EXPECT_FALSE(reg.SetDWORD(name, 12));
  // An unreadable name falls back to the default 13.
  EXPECT_EQ(reg.GetDWORD(name, 13), 13u);
  EXPECT_FALSE(reg.SetBinary(u"Blob", bytes, 8));
  // The refused calls changed nothing: Schedule still holds 11 and Blob its five original bytes.
  EXPECT_EQ(Get(u"Schedule"), (Stored{REG_DWORD, Dword(11)}));
  EXPECT_EQ(Get(u"Blob"), (Stored{REG_BINARY, {1, 2, 3, 4, 5}}));
}

TEST_F(VORegistryTest, AKeyThatDidNotOpenReadsDefaultsAndWritesNothing) {
  // Not created (FALSE) and missing, so the object holds no key.
  CVORegistry reg(HKEY_CURRENT_USER, u"Software\\Missing", FALSE, TRUE, KEY_ALL_ACCESS);
  EXPECT_EQ(reg.GetKey(), nullptr);
  EXPECT_EQ(reg.GetDWORD(u"x", 5), 5u);
  EXPECT_EQ(std::u16string(reg.GetString(u"s", u"d")), u"d");
  EXPECT_FALSE(reg.SetDWORD(u"x", 1));
  CString name(u"kept");
  EXPECT_FALSE(reg.EnumFirstKey(name));
  // Closing an object with no key still succeeds.
  EXPECT_TRUE(reg.Close());
  HKEY key = nullptr;
  // Checked with the raw API: none of the calls above created the key.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Missing", 0, 0, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(VORegistryTest, EnumerationVisitsEachNameOnceThenEnds) {
  {
    CVORegistry reg(HKEY_CURRENT_USER, kKey, TRUE, TRUE, KEY_ALL_ACCESS);
    // Each child is created under the parent's handle and destroyed at the end of the loop
    // statement, leaving an empty subkey behind.
    for (const char16_t* sub : {u"Cities", u"Skins", u"Sources"}) CVORegistry child(reg.GetKey(), sub, TRUE, TRUE);
    reg.SetDWORD(u"Units", 1);
    reg.SetDWORD(u"View mode", 2);
  }
  CVORegistry reg(HKEY_CURRENT_USER, kKey, FALSE, FALSE, KEY_ALL_ACCESS);
  std::vector<std::u16string> keys;
  CString name;
  for (BOOL more = reg.EnumFirstKey(name); more; more = reg.EnumNextKey(name)) keys.emplace_back(name);
  // The names come back in the order they were created, each one exactly once.
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"Cities", u"Skins", u"Sources"}));
  EXPECT_TRUE(name.IsEmpty());  // the end empties the name
  // Once the end is reached, asking again still reports the end.
  EXPECT_FALSE(reg.EnumNextKey(name));

  std::vector<std::u16string> values;
  for (BOOL more = reg.EnumFirstValue(name); more; more = reg.EnumNextValue(name)) values.emplace_back(name);
  EXPECT_EQ(values, (std::vector<std::u16string>{u"Units", u"View mode"}));
  EXPECT_EQ(std::u16string(name), u"View mode");  // at the end the name keeps the last one
}

// Whether a value's text has reached the database file itself rather than only its log.
bool InMainFile(const std::filesystem::path& root, const std::u16string& marker) {
  std::ifstream in(root / "registry.db", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), {});
  const std::string needle(reinterpret_cast<const char*>(marker.data()), marker.size() * 2);
  return file.find(needle) != std::string::npos;
}

TEST_F(VORegistryTest, CloseFlushesOnlyAWrittenKeyWithFlushOnClose) {
  // A read-only use is not flushed: a value written behind its back stays in the log.
  {
    // Creates the key without flush-on-close, so the next block opens an existing key.
    CVORegistry reg(HKEY_CURRENT_USER, kKey, TRUE, FALSE, KEY_ALL_ACCESS);
  }
  {
    CVORegistry reg(HKEY_CURRENT_USER, kKey, FALSE, TRUE, KEY_ALL_ACCESS);
    // Written through the raw handle, 22 bytes being the 10 characters and terminator, so
    // CVORegistry never sees it as a write.
    RegSetValueEx(reg.GetKey(), u"Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"MARKER-ONE"), 22);
    // Only a read, so the key stays clean and closing flushes nothing.
    reg.GetDWORD(u"Units", VOREG_NO_DEFAULT);
  }
  EXPECT_FALSE(InMainFile(device_.Root(), u"MARKER-ONE"));
  // A written key with flush-on-close is.
  {
    CVORegistry reg(HKEY_CURRENT_USER, kKey, FALSE, TRUE, KEY_ALL_ACCESS);
    // The write marks the key dirty, and with flush-on-close set the destructor flushes it into
    // the main file.
    reg.SetString(u"Name", u"MARKER-TWO");
  }
  EXPECT_TRUE(InMainFile(device_.Root(), u"MARKER-TWO"));
  // And a key created new is flushed as well.
  {
    // A created key counts as written, so its name reaches the main file.
    CVORegistry reg(HKEY_CURRENT_USER, u"Software\\MARKER-THREE", TRUE, TRUE, KEY_ALL_ACCESS);
  }
  EXPECT_TRUE(InMainFile(device_.Root(), u"MARKER-THREE"));
}

}  // namespace
