// The database file: what a damaged or foreign file does, and which device a process sees.
#include "registry_test_util.h"

#include <temp_device.h>
#include <win/device.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using qor::test::CreateKey;
using qor::test::ReadValue;
using qor::test::ScopedKey;
using qor::test::SetDword;

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Moves this process to another device and back, so that the first device's database is
// closed (and its write-ahead log folded in) while the test works on its file.
class Elsewhere {
 public:
  explicit Elsewhere(const fs::path& home) : home_(home) { RegCloseKey(HKEY_LOCAL_MACHINE); }
  ~Elsewhere() { qor::device::SetRoot(home_); }

 private:
  fs::path home_;
  qor::test::TempDevice other_;
};

class RegistryFileTest : public qor::test::DeviceTest {
 protected:
  fs::path DbPath() const { return device_.Root() / "registry.db"; }

  // A registry with a few keys and values, closed, so that all of it is in the main file.
  void MakeSoundRegistry() {
    {
      ScopedKey key(CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Sound"));
      for (int i = 0; i < 200; ++i)
        ASSERT_EQ(SetDword(key.get(), (u"v" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                       std::u16string(1, static_cast<char16_t>(u'a' + i / 26)))
                                          .c_str(),
                           i),
                  ERROR_SUCCESS);
    }
    Elsewhere away(device_.Root());
  }

  void ExpectEveryCallFails(LONG expected) {
    ScopedKey key;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software", 0, 0, key.out()), expected);
    EXPECT_EQ(key.get(), nullptr);
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"New", 0, nullptr, 0, 0, nullptr, key.out(), &disposition),
              expected);
    EXPECT_EQ(SetDword(HKEY_CURRENT_USER, u"x", 1), expected);
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, u"x").error, expected);
  }
};

TEST_F(RegistryFileTest, ValuesOutliveTheConnectionThatWroteThem) {
  MakeSoundRegistry();
  ScopedKey key;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"software\\SOUND", 0, 0, key.out()), ERROR_SUCCESS);
  EXPECT_EQ(ReadValue(key.get(), u"vZa").bytes, qor::test::DwordBytes(25));
}

TEST_F(RegistryFileTest, DamagedFilesGiveAnErrorAtOpenAndAreLeftAsTheyAre) {
  struct Damage {
    const char* what;
    std::function<std::string(const std::string&)> apply;
  } damages[] = {
      {"not a database", [](const std::string&) { return std::string(8192, 'x'); }},
      {"cut in half", [](const std::string& db) { return db.substr(0, db.size() / 2); }},
      {"pages overwritten",
       [](const std::string& db) { return db.substr(0, 4096) + std::string(db.size() - 4096, '\xff'); }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    qor::test::TempDevice device;
    const fs::path db = device.Root() / "registry.db";
    {
      ScopedKey key(CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Sound"));
      for (DWORD i = 0; i < 300; ++i)
        ASSERT_EQ(SetDword(key.get(), (u"value" + std::u16string(1, static_cast<char16_t>(0x100 + i))).c_str(), i),
                  ERROR_SUCCESS);
    }
    {
      Elsewhere away(device.Root());
      const std::string damaged = damage.apply(ReadFile(db));
      WriteFile(db, damaged);
    }
    const std::string before = ReadFile(db);
    ExpectEveryCallFails(ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(ReadFile(db), before);
  }
}

TEST_F(RegistryFileTest, AForeignDatabaseIsNotTakenForTheRegistry) {
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE reg_keys(x); INSERT INTO reg_keys VALUES (42);", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  ExpectEveryCallFails(ERROR_REGISTRY_CORRUPT);
}

// A file set up as a registry whose values table was later made into another one: the keys still
// open, and every call that reaches the values is refused as corrupt, with the file left alone.
TEST_F(RegistryFileTest, ATableThatNoLongerFitsIsRefusedAsCorruptWhereItIsUsed) {
  MakeSoundRegistry();
  {
    Elsewhere away(device_.Root());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE reg_values; CREATE TABLE reg_values(x);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const std::string before = ReadFile(DbPath());
  ScopedKey key;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Sound", 0, 0, key.out()), ERROR_SUCCESS);
  EXPECT_EQ(ReadValue(key.get(), u"vZa").error, ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(SetDword(key.get(), u"vZa", 7), ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(RegDeleteValue(key.get(), u"vZa"), ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, u"Software\\Sound"), ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(ReadFile(DbPath()), before);
}

TEST_F(RegistryFileTest, AnUnopenableFileIsAnErrorAndARepairedOneIsUsedAgain) {
  fs::create_directory(DbPath());  // something that is no file at all
  ScopedKey key;
  EXPECT_NE(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"X", 0, nullptr, 0, 0, nullptr, key.out(), nullptr), ERROR_SUCCESS);
  EXPECT_EQ(key.get(), nullptr);

  fs::remove(DbPath());
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"X", 0, nullptr, 0, 0, nullptr, key.out(), nullptr), ERROR_SUCCESS);
}

TEST_F(RegistryFileTest, EachDeviceHasItsOwnRegistryAndHandlesStayWithTheirDevice) {
  ScopedKey mine(CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Mine"));
  ASSERT_EQ(SetDword(mine.get(), u"x", 1), ERROR_SUCCESS);
  {
    qor::test::TempDevice other;
    ScopedKey there;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Mine", 0, 0, there.out()), ERROR_FILE_NOT_FOUND);
    // A handle of the first device reaches nothing on this one.
    EXPECT_EQ(SetDword(mine.get(), u"x", 2), ERROR_INVALID_HANDLE);
  }
  qor::device::SetRoot(device_.Root());
  ScopedKey back;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Mine", 0, 0, back.out()), ERROR_SUCCESS);
  EXPECT_EQ(ReadValue(back.get(), u"x").bytes, qor::test::DwordBytes(1));
}

}  // namespace
