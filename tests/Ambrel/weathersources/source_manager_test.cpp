// The source list: its registry layout, order, additions, clashes, deletions and rereads.
#include "registry/vo_registry.h"
#include "weathersources/SourceKeys.h"
#include "weathersources/WeatherSource.h"
#include "weathersources/WeatherSourceManager.h"
#include "temp_device.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using qor::ambrel::kSourcesKey;

// Copies each UTF-16 unit into one char, so only ASCII text compares as written.
std::string Narrow(LPCWSTR text) { return std::string(text, text + std::char_traits<char16_t>::length(text)); }

CString SourceKey(LPCWSTR id) { return CString(kSourcesKey) + u"\\" + id; }

// Writes a source straight into the registry, not through the manager, so a test can set up what a
// newly made manager reads; CodeType is written only when given.
void StoreSource(LPCWSTR id, LPCWSTR name, LPCWSTR file, const DWORD* codeType = nullptr) {
  CVORegistry key(HKEY_LOCAL_MACHINE, SourceKey(id), TRUE, TRUE);
  key.SetString(u"Name", name);
  key.SetString(u"File", file);
  if (codeType) key.SetDWORD(u"CodeType", *codeType);
}

void StoreListValue(LPCWSTR name, DWORD value) {
  CVORegistry key(HKEY_LOCAL_MACHINE, kSourcesKey, TRUE, TRUE);
  key.SetDWORD(name, value);
}

bool ReadListValue(LPCWSTR name, DWORD* value) {
  CVORegistry key(HKEY_LOCAL_MACHINE, kSourcesKey, FALSE, FALSE);
  return key.GetKey() && key.QueryDWORD(name, value);
}

bool SourceKeyExists(LPCWSTR id) { return CVORegistry(HKEY_LOCAL_MACHINE, SourceKey(id), FALSE, FALSE).GetKey() != nullptr; }

class SourceManagerTest : public qor::test::DeviceTest {
 protected:
  void TearDown() override {
    if (manager_) manager_->Release();
  }
  // The manager is made on first use, after a test has written its registry entries, since it
  // reads the list when made and does not see later writes until Reload.
  CWeatherSourceManager& Manager() {
    if (!manager_) {
      manager_ = new CWeatherSourceManager();
      manager_->AddRef();
    }
    return *manager_;
  }
  // Id 0 marks the source as new to AddSource; a nonzero id asks it to rewrite the source with
  // that id.
  static IWeatherSource* Template(LPCWSTR name, LPCWSTR file, INT32 id = 0) {
    auto* source = new CWeatherSource();
    source->SetName(name);
    source->SetFile(file);
    source->SetId(id);
    return source;  // count 0: the manager takes the reference it keeps
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (INT32 i = 0; i < Manager().GetCount(); ++i) names.push_back(Narrow(Manager().GetSource(i)->GetName()));
    return names;
  }

 private:
  CWeatherSourceManager* manager_ = nullptr;
};

TEST_F(SourceManagerTest, ListIsReadFromTheRegistrySortedByName) {
  const DWORD two = 2;
  StoreSource(u"3", u"beta", u"\\b.tpl");
  StoreSource(u"7", u"Alpha", u"\\a.dll", &two);
  StoreSource(u"4", u"alpha", u"\\c.tpl");
  // Subkeys not named by a plain decimal number, such as "abc" and "12x", are left out of the
  // list.
  StoreSource(u"abc", u"Skipped", u"\\d.tpl");
  StoreSource(u"12x", u"Skipped too", u"\\e.tpl");
  StoreListValue(u"DefaultSourceID", 4);
  StoreListValue(u"MaxSourceID", 5);

  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "alpha", "beta"})) << "ordinal, case-sensitive";
  EXPECT_EQ(Manager().GetDefaultSourceId(), 4);
  EXPECT_EQ(Narrow(Manager().GetDefaultSource()->GetName()), "alpha");
  IWeatherSource* seven = Manager().GetSourceById(7);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->GetDefaultCodeType(), 2) << "the stored type, the library not asked";
  EXPECT_EQ(Manager().GetSource(-1), nullptr);
  EXPECT_EQ(Manager().GetSource(3), nullptr);
  EXPECT_EQ(Manager().GetSourceById(99), nullptr);

  // The highest id read counts even above the stored MaxSourceID.
  IWeatherSource* added = Template(u"gamma", u"\\g.tpl");
  ASSERT_EQ(Manager().AddSource(added), S_OK);
  // Ids 3, 4 and 7 were read with MaxSourceID 5, so the new id is 7 + 1 = 8.
  EXPECT_EQ(added->GetId(), 8);
}

// A source stored under id 0 is listed and reached by index, but every lookup by id treats 0 as no
// source.
TEST_F(SourceManagerTest, IdZeroIsNeverFound) {
  StoreSource(u"0", u"Zero", u"\\z.tpl");
  ASSERT_EQ(Manager().GetCount(), 1);
  EXPECT_EQ(Manager().GetSource(0)->GetId(), 0);
  EXPECT_EQ(Manager().FindSource(0), -1);
  EXPECT_EQ(Manager().GetSourceById(0), nullptr);
  EXPECT_EQ(Manager().DeleteSourceById(0), E_FAIL);
}

TEST_F(SourceManagerTest, NewSourceTakesTheNextIdAndIsWrittenThrough) {
  StoreListValue(u"MaxSourceID", 5);
  IWeatherSource* source = Template(u"City", u"\\Templates\\city.tpl");
  ASSERT_EQ(Manager().AddSource(source), S_OK);
  // MaxSourceID 5 gives the new source id 6, and the stored counter moves to 6 with it.
  EXPECT_EQ(source->GetId(), 6);
  DWORD value = 0;
  ASSERT_TRUE(ReadListValue(u"MaxSourceID", &value));
  EXPECT_EQ(value, 6u);
  CVORegistry key(HKEY_LOCAL_MACHINE, SourceKey(u"6"), FALSE, FALSE);
  ASSERT_NE(key.GetKey(), nullptr);
  EXPECT_EQ(key.GetString(u"Name", nullptr), CString(u"City"));
  EXPECT_EQ(key.GetString(u"File", nullptr), CString(u"\\Templates\\city.tpl"));
  ASSERT_TRUE(key.QueryDWORD(u"CodeType", &value));
  // A template file has no provider to ask, and the stored type is 32, the default seen for such
  // sources in the weather source tests.
  EXPECT_EQ(value, 32u);
  EXPECT_EQ(Manager().GetSourceById(6), source);
}

TEST_F(SourceManagerTest, LibrarySourceIsStoredWithItsProvidersType) {
  std::filesystem::copy_file(qor::test::BuildOutput("TestProvider.dll"), device_.HostPath("\\Windows\\TestProvider.dll"));
  auto* source = new CWeatherSource();
  source->SetFile(u"\\Windows\\TestProvider.dll");
  source->SetName(u"Named");
  ASSERT_EQ(Manager().AddSource(source), S_OK);
  DWORD codeType = 0;
  ASSERT_TRUE(CVORegistry(HKEY_LOCAL_MACHINE, SourceKey(u"1"), FALSE, FALSE).QueryDWORD(u"CodeType", &codeType));
  // The provider's mask 0b0110 accepts types 1 and 2, so the lowest, 1, is stored.
  EXPECT_EQ(codeType, 1u);
}

TEST_F(SourceManagerTest, RefusedSourcesChangeNothing) {
  ASSERT_EQ(Manager().AddSource(Template(u"City", u"\\city.tpl")), S_OK);
  // Holds an extra reference around AddSource so a refused source, which the manager does not
  // keep, can still be checked and then freed.
  auto attempt = [&](IWeatherSource* source) {
    if (source) source->AddRef();
    const HRESULT hr = Manager().AddSource(source);
    if (source) {
      EXPECT_EQ(source->GetId(), 0) << "no id given to a refused source";
      source->Release();
    }
    return hr;
  };
  EXPECT_EQ(attempt(nullptr), E_FAIL);
  EXPECT_EQ(attempt(Template(u"", u"\\x.tpl")), E_FAIL);
  EXPECT_EQ(attempt(Template(u"X", u"")), E_FAIL);
  // Names clash regardless of letter case, "CITY" against "City", and so do files on the next
  // line.
  EXPECT_EQ(attempt(Template(u"CITY", u"\\other.tpl")), E_FAIL) << "name clash";
  EXPECT_EQ(attempt(Template(u"Other", u"\\CITY.TPL")), E_FAIL) << "file clash for the same type";
  EXPECT_EQ(Manager().GetCount(), 1);
  DWORD value = 0;
  ASSERT_TRUE(ReadListValue(u"MaxSourceID", &value));
  // No refused attempt used up an id: MaxSourceID stays 1 and no subkey 2 is written.
  EXPECT_EQ(value, 1u);
  EXPECT_FALSE(SourceKeyExists(u"2"));

  // The next accepted source takes the next number.
  IWeatherSource* next = Template(u"Next", u"\\next.tpl");
  ASSERT_EQ(Manager().AddSource(next), S_OK);
  EXPECT_EQ(next->GetId(), 2);
}

TEST_F(SourceManagerTest, ExistingIdIsRewrittenInPlaceWithoutTheClashCheck) {
  ASSERT_EQ(Manager().AddSource(Template(u"Built-in", u"\\builtin.tpl")), S_OK);
  ASSERT_EQ(Manager().AddSource(Template(u"Second", u"\\second.tpl")), S_OK);
  // Same id 1, the second source's name in other letters: a rewrite, not a new source.
  IWeatherSource* rewrite = Template(u"A renamed", u"\\second.tpl", 1);
  ASSERT_EQ(Manager().AddSource(rewrite), S_OK);
  EXPECT_EQ(Manager().GetCount(), 2);
  EXPECT_EQ(Manager().GetSourceById(1), rewrite);
  // No clash check is made although id 2 already uses \second.tpl, and the renamed source is
  // sorted again, now ahead of "Second".
  EXPECT_EQ(Names(), (std::vector<std::string>{"A renamed", "Second"}));
  EXPECT_EQ(CVORegistry(HKEY_LOCAL_MACHINE, SourceKey(u"1"), FALSE, FALSE).GetString(u"Name", nullptr),
            CString(u"A renamed"));
}

TEST_F(SourceManagerTest, CheckNewSourceNamesTheFirstClash) {
  const DWORD two = 2;
  StoreSource(u"1", u"NDFD", u"\\Windows\\Drisken.dll", &two);
  StoreSource(u"2", u"Meteo", u"\\Windows\\Maroval.dll");
  const struct {
    LPCWSTR name;
    LPCWSTR file;
    INT32 codeType;
    INT32 expected;
  } cases[] = {
      {u"ndfd", u"", -1, 1},
      {u"", u"\\windows\\drisken.dll", 2, 2},
      {u"", u"\\windows\\drisken.dll", 3, 0},
      {u"", u"\\windows\\drisken.dll", -1, 2},
      {u"New", u"\\Windows\\New.dll", 0, 0},
      {u"", u"", -1, 0},
      // In list order Meteo (a file clash) comes before NDFD (a name clash).
      {u"ndfd", u"\\windows\\maroval.dll", -1, 2},
  };
  // From these cases the result is 1 for a name clash, 2 for a file clash and 0 for none, taken
  // from the first clashing source in list order; an empty name or file never clashes, and a file
  // stored with code type 2 clashes when asked with 2 or -1 but not with 3.
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.name) + " " + Narrow(c.file) + " " + std::to_string(c.codeType));
    EXPECT_EQ(Manager().CheckNewSource(c.name, c.file, c.codeType), c.expected);
  }
}

TEST_F(SourceManagerTest, DeletingRemovesTheSubkeyButKeepsTheDefaultId) {
  StoreSource(u"1", u"One", u"\\one.tpl");
  StoreSource(u"2", u"Two", u"\\two.tpl");
  {
    // The nested subkey checks that deleting a source also removes a subkey that has children of
    // its own.
    CVORegistry nested(HKEY_LOCAL_MACHINE, SourceKey(u"2\\Extra"), TRUE, TRUE);
    nested.SetDWORD(u"x", 1);
  }
  ASSERT_EQ(Manager().SetDefaultSourceId(2), S_OK);
  DWORD value = 0;
  ASSERT_TRUE(ReadListValue(u"DefaultSourceID", &value));
  EXPECT_EQ(value, 2u);

  EXPECT_EQ(Manager().DeleteSource(-1), E_FAIL);
  // DeleteSource takes a list index: with two sources, index 2 is past the end.
  EXPECT_EQ(Manager().DeleteSource(2), E_FAIL);
  EXPECT_EQ(Manager().DeleteSourceById(2), S_OK);
  EXPECT_FALSE(SourceKeyExists(u"2"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"One"}));
  // The default id is kept after its source is deleted, so GetDefaultSource finds nothing.
  EXPECT_EQ(Manager().GetDefaultSourceId(), 2);
  EXPECT_EQ(Manager().GetDefaultSource(), nullptr);
  EXPECT_EQ(Manager().DeleteSourceById(42), S_OK) << "an unknown id is not an error";
  EXPECT_EQ(Manager().DeleteSource(0), S_OK);
  EXPECT_EQ(Manager().GetCount(), 0);
  EXPECT_FALSE(SourceKeyExists(u"1"));
}

TEST_F(SourceManagerTest, ReloadSeesOtherWritersAndDropsItsOwnList) {
  EXPECT_EQ(Manager().GetCount(), 0);
  StoreSource(u"5", u"Late", u"\\late.tpl");
  // The manager was made and read the registry on the line before the write, so it sees nothing
  // until Reload.
  EXPECT_EQ(Manager().GetCount(), 0) << "read when made";
  ASSERT_EQ(Manager().Reload(), S_OK);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Late"}));
  // No DefaultSourceID was stored, so the reread default id is 0.
  EXPECT_EQ(Manager().GetDefaultSourceId(), 0);
}

}  // namespace
