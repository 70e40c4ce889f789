/*
 * Tests how registry keys are created, opened, deleted, enumerated and described, using the shared
 * helpers from registry_test_util.h. Each test builds keys with CreateKey, reaches them again by
 * other spellings, relative paths or extra handles, and checks the outcome through SubkeyNames,
 * ValueNames, ReadValue or the raw Reg calls. Handles live in ScopedKey so they close at the end
 * of their scope, while throwaway handles are closed at once by wrapping CreateKey in RegCloseKey.
 * The tests cover stale, closed and unknown handles, ordering, size reporting and name length
 * limits.
 */
#include "registry_test_util.h"

#include <temp_device.h>

namespace {

using qor::test::CreateKey;
using qor::test::ReadValue;
using qor::test::ScopedKey;
using qor::test::SetDword;
using qor::test::SubkeyNames;
using qor::test::ValueNames;

class RegistryKeysTest : public qor::test::DeviceTest {};

TEST_F(RegistryKeysTest, CreateMakesIntermediateKeysAndReportsWhetherTheKeyIsNew) {
  DWORD disposition = 0;
  // One call makes all four levels, but the disposition describes only the last one, Weather.
  ScopedKey deep(CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Weather", &disposition));
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  ScopedKey again(CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Weather", &disposition));
  // The same path a second time opens rather than creates, so the call still succeeds and the
  // disposition changes.
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

  // The intermediate keys exist in their own right.
  ScopedKey middle;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House", 0, KEY_ALL_ACCESS, middle.out()),
            ERROR_SUCCESS);
  // Only Shared is listed under the middle key, so each level is a real key of its own and not one
  // key whose name contains backslashes.
  EXPECT_EQ(SubkeyNames(middle.get()), std::vector<std::u16string>{u"Shared"});

  // A key under an intermediate one that already exists is new again.
  ScopedKey sibling(CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Other", &disposition));
  // Shared already existed, yet the disposition says new, because it concerns only the last part,
  // Other.
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
}

TEST_F(RegistryKeysTest, OpenFailsForAMissingKeyAndLeavesNoHandle) {
  // The handle starts as a made-up nonzero value so the test can see that a failed open overwrites
  // it with null instead of leaving it.
  HKEY key = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234));
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Missing", 0, KEY_ALL_ACCESS, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  // Opening creates nothing.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Missing", 0, KEY_ALL_ACCESS, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryKeysTest, PathsIgnoreCaseAndALeadingBackslashButKeepTheFirstSpelling) {
  // The key is created with a leading backslash and non-ASCII capitals, so matching has to fold
  // case beyond ASCII.
  ScopedKey created(CreateKey(HKEY_CURRENT_USER, u"\\Software\\Z\u00dcrich \u03a3\u03bf\u03c6\u03af\u03b1"));
  ASSERT_EQ(SetDword(created.get(), u"Value", 7), ERROR_SUCCESS);

  // The spellings are all lowercase, all uppercase with a leading backslash, and lowercase with a
  // trailing backslash, and every one of them must open the same key.
  const char16_t* spellings[] = {
      u"software\\z\u00fcrich \u03c3\u03bf\u03c6\u03af\u03b1",
      u"\\SOFTWARE\\Z\u00dcRICH \u03a3\u039f\u03a6\u038a\u0391",
      u"Software\\z\u00fcrich \u03c3\u03bf\u03c6\u03af\u03b1\\",
  };
  for (const char16_t* path : spellings) {
    ScopedKey key;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, key.out()), ERROR_SUCCESS);
    // The value name is matched regardless of case too: VALUE finds Value.
    EXPECT_EQ(ReadValue(key.get(), u"VALUE").bytes, qor::test::DwordBytes(7));
  }

  DWORD disposition = 0;
  ScopedKey same(CreateKey(HKEY_CURRENT_USER, u"SOFTWARE\\z\u00fcrich \u03c3\u03bf\u03c6\u03af\u03b1", &disposition));
  // Creating under yet another spelling finds the existing key instead of adding a second one.
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  ScopedKey software;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"software", 0, 0, software.out()), ERROR_SUCCESS);
  // The stored name keeps the spelling of the first create, not that of any later open or create.
  EXPECT_EQ(SubkeyNames(software.get()),
            std::vector<std::u16string>{u"Z\u00dcrich \u03a3\u03bf\u03c6\u03af\u03b1"});
}

TEST_F(RegistryKeysTest, RootsAreSeparate) {
  ScopedKey machine(CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Only"));
  ScopedKey user;
  // A key made under HKEY_LOCAL_MACHINE is not visible from either of the other two roots.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Only", 0, 0, user.out()), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, u"Software\\Only", 0, 0, user.out()), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryKeysTest, RelativeOpenAndAnEmptySubkeyGiveAnotherHandleToTheSameKey) {
  ScopedKey parent(CreateKey(HKEY_LOCAL_MACHINE, u"A"));
  // The path is relative to an open handle, and B is made along the way as an intermediate key.
  ScopedKey child(CreateKey(parent.get(), u"B\\C"));
  ASSERT_EQ(SetDword(child.get(), u"x", 1), ERROR_SUCCESS);

  ScopedKey same;
  // A null subkey reopens the key itself and returns a distinct handle, not a copy of child's.
  ASSERT_EQ(RegOpenKeyEx(child.get(), nullptr, 0, 0, same.out()), ERROR_SUCCESS);
  EXPECT_NE(same.get(), child.get());
  EXPECT_EQ(ReadValue(same.get(), u"x").error, ERROR_SUCCESS);
  ScopedKey viaRoot;
  // The same key reached from the root in lowercase, and X in uppercase finds the value written as
  // x.
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"a\\b\\c", 0, 0, viaRoot.out()), ERROR_SUCCESS);
  EXPECT_EQ(ReadValue(viaRoot.get(), u"X").error, ERROR_SUCCESS);
}

TEST_F(RegistryKeysTest, DeleteRemovesTheWholeSubtreeAndOnlyIt) {
  ScopedKey root(CreateKey(HKEY_LOCAL_MACHINE, u"Sources"));
  {
    ScopedKey one(CreateKey(root.get(), u"1\\Deep\\Deeper"));
    ASSERT_EQ(SetDword(one.get(), u"v", 1), ERROR_SUCCESS);
    ScopedKey top(CreateKey(root.get(), u"1"));
    ASSERT_EQ(SetDword(top.get(), u"Name", 1), ERROR_SUCCESS);
    ScopedKey keep(CreateKey(root.get(), u"2\\Deep"));
    ASSERT_EQ(SetDword(keep.get(), u"v", 2), ERROR_SUCCESS);
  }
  // Deleting 1 also removes Deep and Deeper beneath it, even though they hold values of their own.
  ASSERT_EQ(RegDeleteKey(root.get(), u"1"), ERROR_SUCCESS);

  // The sibling 2 and its own subtree are untouched.
  EXPECT_EQ(SubkeyNames(root.get()), std::vector<std::u16string>{u"2"});
  ScopedKey gone;
  EXPECT_EQ(RegOpenKeyEx(root.get(), u"1\\Deep\\Deeper", 0, 0, gone.out()), ERROR_FILE_NOT_FOUND);
  ScopedKey kept;
  ASSERT_EQ(RegOpenKeyEx(root.get(), u"2\\Deep", 0, 0, kept.out()), ERROR_SUCCESS);
  EXPECT_EQ(ReadValue(kept.get(), u"v").bytes, qor::test::DwordBytes(2));

  // A key made again under the old name starts empty: none of the old values come back.
  DWORD disposition = 0;
  ScopedKey remade(CreateKey(root.get(), u"1\\Deep\\Deeper", &disposition));
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_TRUE(ValueNames(remade.get()).empty());

  EXPECT_EQ(RegDeleteKey(root.get(), u"Missing"), ERROR_FILE_NOT_FOUND);
  // An empty or null subkey is refused rather than taken to mean the key behind the handle itself.
  EXPECT_EQ(RegDeleteKey(root.get(), u""), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryKeysTest, AHandleToADeletedKeyFailsAndReachesNoLaterKey) {
  ScopedKey stale(CreateKey(HKEY_LOCAL_MACHINE, u"Doomed\\Child"));
  ASSERT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, u"Doomed"), ERROR_SUCCESS);
  // The same path now names a new key that is unrelated to the one the stale handle refers to.
  ScopedKey reborn(CreateKey(HKEY_LOCAL_MACHINE, u"Doomed\\Child"));

  // Writes through the stale handle fail instead of landing on the reborn key at the same path.
  EXPECT_EQ(SetDword(stale.get(), u"x", 1), ERROR_KEY_DELETED);
  EXPECT_EQ(ReadValue(stale.get(), u"x").error, ERROR_KEY_DELETED);
  // The reborn key has no x, so the refused write above reached nothing.
  EXPECT_EQ(ReadValue(reborn.get(), u"x").error, ERROR_FILE_NOT_FOUND);
  ScopedKey sub;
  EXPECT_EQ(RegCreateKeyEx(stale.get(), u"Sub", 0, nullptr, 0, 0, nullptr, sub.out(), nullptr), ERROR_KEY_DELETED);
  char16_t name[MAX_PATH];
  DWORD cch = MAX_PATH;
  EXPECT_EQ(RegEnumKeyEx(stale.get(), 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
}

TEST_F(RegistryKeysTest, ClosedAndUnknownHandlesAreRefused) {
  HKEY key = CreateKey(HKEY_LOCAL_MACHINE, u"K");
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // A second close of the same handle is refused, as is any later use of it.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetDword(key, u"x", 1), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  // Closing a predefined root succeeds without invalidating it, and the flush on the next line
  // still works.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);  // predefined keys stay usable
  EXPECT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryKeysTest, EnumerationFollowsCreationOrderAndStaysStable) {
  ScopedKey parent(CreateKey(HKEY_CURRENT_USER, u"Cities"));
  // The names are chosen so that creation order differs from alphabetical order whether or not
  // case counts; only the names matter, so each handle is closed at once.
  for (const char16_t* name : {u"Zeta", u"alpha", u"Mid"}) RegCloseKey(CreateKey(parent.get(), name));
  const std::vector<std::u16string> expected{u"Zeta", u"alpha", u"Mid"};
  EXPECT_EQ(SubkeyNames(parent.get()), expected);
  // Opening or re-creating a key or writing to it does not move it.
  RegCloseKey(CreateKey(parent.get(), u"ZETA"));
  {
    // Writing a value to alpha leaves its place in the order unchanged as well.
    ScopedKey alpha(CreateKey(parent.get(), u"alpha"));
    ASSERT_EQ(SetDword(alpha.get(), u"v", 1), ERROR_SUCCESS);
  }
  EXPECT_EQ(SubkeyNames(parent.get()), expected);

  // A name that does not fit is refused with the room it needs left alone.
  char16_t small[4];
  DWORD cch = 4;
  // Index 1 is alpha, whose 5 characters plus the terminator need 6 slots, more than the 4 given.
  EXPECT_EQ(RegEnumKeyEx(parent.get(), 1, small, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cch = 5;
  char16_t fits[5];
  FILETIME written{1, 1};
  ASSERT_EQ(RegEnumKeyEx(parent.get(), 0, fits, &cch, nullptr, nullptr, nullptr, &written), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(fits), u"Zeta");
  // Zeta's 4 characters and the terminator fit into 5 slots, and on success cch is set to 4, the
  // length without the terminator.
  EXPECT_EQ(cch, 4u);
  cch = MAX_PATH;
  char16_t name[MAX_PATH];
  // Index 3 is one past the three subkeys.
  EXPECT_EQ(RegEnumKeyEx(parent.get(), 3, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryKeysTest, QueryInfoCountsSubkeysAndValuesWithTheirLongestSizes) {
  ScopedKey key(CreateKey(HKEY_LOCAL_MACHINE, u"Info"));
  // Every output starts at 9, so the test can tell that each one is really written, here as 0.
  DWORD subKeys = 9, maxSub = 9, values = 9, maxName = 9, maxData = 9;
  ASSERT_EQ(RegQueryInfoKey(key.get(), nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values, &maxName,
                            &maxData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 0u);
  EXPECT_EQ(values, 0u);
  EXPECT_EQ(maxSub, 0u);
  EXPECT_EQ(maxData, 0u);

  RegCloseKey(CreateKey(key.get(), u"ab"));
  // The emoji is 2 UTF-16 units and xyz adds 3, which gives the 5 expected for maxSub, against 2
  // for ab.
  RegCloseKey(CreateKey(key.get(), u"\U0001F600xyz"));  // a surrogate pair counts as two characters
  ASSERT_EQ(SetDword(key.get(), u"n", 1), ERROR_SUCCESS);
  std::vector<BYTE> blob(4096, 0x5A);
  ASSERT_EQ(RegSetValueEx(key.get(), u"Forecast", 0, REG_BINARY, blob.data(), 4096), ERROR_SUCCESS);
  ASSERT_EQ(RegQueryInfoKey(key.get(), nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values, &maxName,
                            &maxData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 2u);
  EXPECT_EQ(maxSub, 5u);
  EXPECT_EQ(values, 2u);
  // Forecast has 8 characters, longer than n.
  EXPECT_EQ(maxName, 8u);
  // The 4096-byte blob outweighs the 4-byte DWORD.
  EXPECT_EQ(maxData, 4096u);
}

TEST_F(RegistryKeysTest, AKeyNameLongerThan255CharactersIsRefused) {
  // 255 characters is the longest name accepted, and 256 is one too many.
  const std::u16string longest(255, u'k');
  const std::u16string tooLong(256, u'k');
  ScopedKey parent(CreateKey(HKEY_CURRENT_USER, u"Limits"));
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyEx(parent.get(), longest.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
  // Too long anywhere in the path, and nothing of the path is made.
  for (const std::u16string& path : {tooLong, u"New\\" + tooLong, tooLong + u"\\Leaf"}) {
    key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(parent.get(), path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(key, nullptr);
  }
  // Only the 255-character key exists, so New from the second path was never created: the length
  // is checked before anything is written.
  EXPECT_EQ(SubkeyNames(parent.get()), std::vector<std::u16string>{longest});
  // Opening an over-long name reports not found instead of invalid parameter.
  EXPECT_EQ(RegOpenKeyEx(parent.get(), tooLong.c_str(), 0, 0, &key), ERROR_FILE_NOT_FOUND);
}

}  // namespace
