// The provider logos cache against a stand-in service whose sources name the suite's own
// provider library, a weather template and a library that is not there: a logo and its mask
// from the library, loaded once however often it is asked for; a template's name without a
// picture; failures that are remembered and give no picture.
#include "fake_service.h"
#include "sources/provider_logos_cache.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ProviderLogosTest : public qor::test::FakeServiceTest {
 protected:
  void SetUp() override {
    FakeServiceTest::SetUp();
    const auto target = device_.HostPath("\\Windows\\Drisken.dll");
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(qor::test::BuildOutput("Drisken.dll"), target, std::filesystem::copy_options::skip_existing);
    AddSourceFile(3, u"By library", 0, u"\\Windows\\Drisken.dll");
    AddSourceFile(5, u"By template", 1, u"\\Program Files\\Qor Weather\\Sources\\Local.tpl");
    AddSourceFile(6, u"Missing library", 0, u"\\Windows\\Gone.dll");
  }
};

TEST_F(ProviderLogosTest, ALibrarySourceGivesItsLogoAndMaskLoadingTheLibraryOnce) {
  CWeatherProviderLogosCache cache;
  CBitmapBufferPtr image, mask;
  ASSERT_TRUE(cache.LoadBitmap(u"3", false, image));
  ASSERT_TRUE(cache.LoadBitmap(u"3", true, mask));
  ASSERT_TRUE(image && mask);
  EXPECT_EQ(16, image->GetBpp());
  EXPECT_GT(image->GetWidth(), 0);
  EXPECT_EQ(image->GetWidth(), mask->GetWidth());
  EXPECT_EQ(image->GetHeight(), mask->GetHeight());
  EXPECT_FALSE(cache.GetName().IsEmpty());
  EXPECT_EQ(1, cache.GetLoadCount());

  // keys that are not one number give nothing and leave the loaded source as it is
  for (LPCWSTR key : {u"x3", u"3a", u"", u"-"}) {
    CBitmapBufferPtr none;
    EXPECT_FALSE(cache.LoadBitmap(key, false, none));
  }
  EXPECT_TRUE(cache.LoadSource(3));
  EXPECT_EQ(1, cache.GetLoadCount());

  // fitted for a row: never larger than asked, proportions kept
  CBitmapBufferPtr fitted, fittedMask;
  ASSERT_TRUE(cache.GetFittedLogo(3, 40, 10, fitted, fittedMask));
  EXPECT_LE(fitted->GetWidth(), 40);
  EXPECT_LE(fitted->GetHeight(), 10);
  EXPECT_EQ(8, fittedMask->GetBpp());
}

TEST_F(ProviderLogosTest, ATemplateSourceGivesItsNameButNoPicture) {
  CWeatherProviderLogosCache cache;
  EXPECT_TRUE(cache.LoadSource(5));
  EXPECT_EQ(CString(u"By template"), cache.GetName());
  CBitmapBufferPtr image;
  EXPECT_FALSE(cache.LoadBitmap(u"5", false, image));
  EXPECT_EQ(0, cache.GetLoadCount());
}

TEST_F(ProviderLogosTest, AFailedSourceIsRememberedAndGivesNoPicture) {
  CWeatherProviderLogosCache cache;
  EXPECT_FALSE(cache.LoadSource(6));
  EXPECT_EQ(1, cache.GetLoadCount());
  // asked again: answered at once, with nothing to show
  EXPECT_TRUE(cache.LoadSource(6));
  CBitmapBufferPtr image;
  EXPECT_FALSE(cache.LoadBitmap(u"6", false, image));
  EXPECT_EQ(1, cache.GetLoadCount());
  // a source the service does not hold, and no source at all
  EXPECT_FALSE(cache.LoadSource(99));
  EXPECT_FALSE(cache.LoadSource(0));
  // after a failure, a good source loads again
  EXPECT_TRUE(cache.LoadBitmap(u"3", false, image));
  EXPECT_EQ(2, cache.GetLoadCount());
}

}  // namespace
