// A weather source: its code type, what its provider library says about itself, and its icon.
#include "weathersources/WeatherSource.h"
#include "temp_device.h"
#include "test_paths.h"

#include <win/imagelist.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Narrow(LPCWSTR text) { return std::string(text, text + std::char_traits<char16_t>::length(text)); }

class WeatherSourceTest : public qor::test::DeviceTest {
 protected:
  // Each test gets a real provider library, a library that loads but exports no provider, and a
  // file named .dll that is not a library at all.
  void SetUp() override {
    Install("TestProvider.dll", "\\Windows\\TestProvider.dll");
    Install("NoProvider.dll", "\\Windows\\NoProvider.dll");
    std::ofstream(device_.HostPath("\\Windows\\Broken.dll")) << "not a library at all";
  }
  void Install(const std::string& buildName, const std::string& devicePath) {
    std::filesystem::copy_file(qor::test::BuildOutput(buildName), device_.HostPath(devicePath));
  }
  // Returns a source holding one reference, so each test must Release it; a null name is accepted.
  static CWeatherSource* Make(LPCWSTR file, LPCWSTR name = nullptr) {
    auto* source = new CWeatherSource();
    source->AddRef();
    source->SetFile(file);
    source->SetName(name);
    return source;
  }
};

TEST_F(WeatherSourceTest, CodeTypeFollowsTheFileExtension) {
  const struct {
    LPCWSTR file;
    INT32 codeType;
  } cases[] = {{u"\\Windows\\Maroval.DLL", 0}, {u"x.Dll", 0},       {u"\\Templates\\city.tpl", 1},
               {u"\\Templates\\CITY.TPL", 1},  {u"no extension", -1}, {u"notes.txt", -1},
               {u"\\odd.dir\\file", -1},       {u"", -1},           {u"trailing.", -1}};
  // By these cases .dll gives 0 and .tpl gives 1 in any letter case, while anything else,
  // including a dot only in a directory name or a trailing dot, gives -1.
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.file));
    CWeatherSource* source = Make(c.file);
    EXPECT_EQ(source->GetCodeType(), c.codeType);
    source->Release();
  }
  CWeatherSource* source = Make(u"a.txt");
  EXPECT_EQ(source->GetCodeType(), -1);
  source->SetFile(u"a.tpl");
  EXPECT_EQ(source->GetCodeType(), 1) << "a new file forgets the cached type";
  // A null file or name reads back as an empty string.
  source->SetFile(nullptr);
  EXPECT_STREQ(Narrow(source->GetFile()).c_str(), "");
  source->SetName(nullptr);
  EXPECT_STREQ(Narrow(source->GetName()).c_str(), "");
  source->Release();
}

TEST_F(WeatherSourceTest, LibrarySourceAsksItsProviderOnce) {
  CWeatherSource* unnamed = Make(u"\\Windows\\TestProvider.dll");
  EXPECT_EQ(unnamed->GetProviderCaps(), 5);
  EXPECT_EQ(Narrow(unnamed->GetName()), "Test Provider");
  EXPECT_EQ(Narrow(unnamed->GetProviderDescription()), "Forecasts for tests");
  EXPECT_EQ(unnamed->GetCodeTypeMask(), 0b0110u);
  // Mask 0b0110 accepts types 1 and 2, so the default is 1.
  EXPECT_EQ(unnamed->GetDefaultCodeType(), 1) << "the lowest accepted type";
  // Loaded once: the library going away changes nothing that was learnt.
  std::filesystem::remove(device_.HostPath("\\Windows\\TestProvider.dll"));
  EXPECT_EQ(unnamed->GetProviderCaps(), 5);
  unnamed->Release();

  Install("TestProvider.dll", "\\Windows\\TestProvider.dll");
  CWeatherSource* named = Make(u"\\Windows\\TestProvider.dll", u"My Source");
  // A source with its own name keeps it after loading; only the unnamed one took the provider's
  // name.
  EXPECT_EQ(named->LoadProviderInfo(), S_OK);
  EXPECT_EQ(Narrow(named->GetName()), "My Source");
  EXPECT_EQ(named->GetCodeTypeMask(), 0b0110u);
  // Setting a type replaces the one computed from the mask, 1 for this provider.
  named->SetDefaultCodeType(3);
  EXPECT_EQ(named->GetDefaultCodeType(), 3) << "a set type is not recomputed";
  named->Release();
}

TEST_F(WeatherSourceTest, LibraryWithoutAProviderLeavesASourceWithNothingToSay) {
  // A missing file, a non-library and a library without the entry point all load as success but
  // leave caps 0, no description, mask 0 and default type 32.
  for (LPCWSTR file : {u"\\Windows\\Missing.dll", u"\\Windows\\Broken.dll", u"\\Windows\\NoProvider.dll"}) {
    SCOPED_TRACE(Narrow(file));
    CWeatherSource* source = Make(file, u"Kept");
    EXPECT_EQ(source->LoadProviderInfo(), S_OK);
    EXPECT_EQ(source->GetProviderCaps(), 0);
    EXPECT_EQ(Narrow(source->GetProviderDescription()), "");
    EXPECT_EQ(source->GetCodeTypeMask(), 0u);
    EXPECT_EQ(source->GetDefaultCodeType(), 32);
    EXPECT_EQ(Narrow(source->GetName()), "Kept");
    EXPECT_EQ(source->GetIcon(32, 32), nullptr);
    source->Release();
  }
}

TEST_F(WeatherSourceTest, TemplateAndUnknownSources) {
  CWeatherSource* tpl = Make(u"\\Templates\\city.tpl", u"City Template");
  EXPECT_EQ(tpl->LoadProviderInfo(), S_OK);
  EXPECT_EQ(tpl->GetProviderCaps(), 0);
  EXPECT_EQ(tpl->GetCodeTypeMask(), 0u);
  EXPECT_EQ(tpl->GetDefaultCodeType(), 32);
  EXPECT_EQ(Narrow(tpl->GetName()), "City Template") << "a template source keeps its name";
  EXPECT_EQ(tpl->GetIcon(16, 16), nullptr);
  tpl->Release();

  CWeatherSource* other = Make(u"\\Windows\\readme.txt", u"Other");
  // A file that is neither .dll nor .tpl fails to load, yet its default type is still 32 and it
  // has no icon.
  EXPECT_EQ(other->LoadProviderInfo(), E_FAIL);
  EXPECT_EQ(other->GetDefaultCodeType(), 32);
  EXPECT_EQ(other->GetIcon(16, 16), nullptr);
  other->Release();
}

TEST_F(WeatherSourceTest, ProviderIconIsBroughtToTheAskedSizeWithItsMask) {
  CWeatherSource* source = Make(u"\\Windows\\TestProvider.dll");
  // The 64x64 icon is scaled to each asked size along with its mask; for 48x16 the left half is x
  // below 24.
  for (auto [cx, cy] : {std::pair{32, 32}, std::pair{48, 16}}) {
    SCOPED_TRACE(std::to_string(cx) + "x" + std::to_string(cy));
    HICON icon = source->GetIcon(cx, cy);
    ASSERT_NE(icon, nullptr);
    qor::icons::IconPixels pixels;
    ASSERT_TRUE(qor::icons::ReadIconPixels(icon, &pixels));
    ASSERT_EQ(pixels.width, cx);
    ASSERT_EQ(pixels.height, cy);
    int wrong = 0;
    for (int y = 0; y < cy; ++y) {
      for (int x = 0; x < cx; ++x) {
        const size_t i = static_cast<size_t>(y * cx + x);
        const bool left = x < cx / 2;
        // Left-half pixels must be opaque and red as the provider drew them; right-half pixels
        // must be transparent.
        if (left && (pixels.transparent[i] != 0 || pixels.colors[i] != 0xFF0000u)) ++wrong;
        if (!left && pixels.transparent[i] == 0) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(DestroyIcon(icon));
    // A second DestroyIcon fails, showing the first really freed a live handle.
    EXPECT_FALSE(DestroyIcon(icon));
  }
  source->Release();
}

}  // namespace
