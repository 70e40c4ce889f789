// The factories: class-name prefixes and the names of the table, creators registered by the
// program, the environment's screen values, and the caches of skins and layout scripts.
#include "dialog_fixture.h"

#include "com/qor_exception.h"

namespace {

using namespace XmlLayouts;
using layout_test::DialogTest;

// The table shows that matching is case-sensitive for both the "Qor.LSP." prefix and the short
// name. Only the exact prefix followed by a known name yields an object. Lower-case spellings, a
// bare name, a prefix with nothing after it and unregistered "Qor.Dialog." names all come back
// empty instead of throwing.
TEST(PluginFactoryTest, PrefixesAndNamesAreExact) {
  CPluginFactoryImpl factory;
  const struct {
    const char16_t* className;
    bool made;
  } cases[] = {
      {u"Qor.LSP.Frame", true},           {u"Qor.LSP.frame", false},
      {u"Frame", false},                  {u"qor.lsp.Frame", false},
      {u"Qor.LSP.Generic", true},         {u"Qor.LSP.ScrollList", true},
      {u"Qor.LSP.Menu", true},            {u"Qor.LSP.Launcher", true},
      {u"Qor.LSP.Nothing", false},        {u"Qor.LSP.", false},
      {u"Qor.Dialog.Unknown", false},     {u"Qor.Dialog.city", false},
      {u"Qor.LSP.CityName", false},  // nobody registered it
  };
  for (const auto& c : cases) {
    const CComPtr<IUnknown> made = factory.Create(c.className);
    EXPECT_EQ(c.made, static_cast<bool>(made)) << layout_test::Narrow(c.className);
    // Only objects that were made are queried, and each must answer the dialog plugin interface
    // with S_OK.
    if (!made) continue;
    CComPtr<IDialogPlugin> plugin;
    EXPECT_EQ(S_OK, made->QueryInterface(IID_IDialogPlugin, plugin.OutVoid()));
  }
  // A null class name throws instead of returning an empty pointer. The call is repeated inside
  // try so the code carried by the exception can be checked.
  EXPECT_THROW(factory.Create(nullptr), CQorException);
  try {
    factory.Create(nullptr);
  } catch (const CQorException& error) {
    EXPECT_EQ(static_cast<HRESULT>(0x80070057), error.GetCode());
  }
}

// Every one of the engine's 26 short names makes a plugin with the plugin interface.
TEST(PluginFactoryTest, EveryEngineNameMakesAPlugin) {
  const char16_t* names[] = {u"Background", u"GradBackground", u"SimpleBackgrd", u"CheckBox", u"RadioButton",
                             u"Data", u"Generic", u"Smart", u"ExtraSize", u"Rect", u"GradientSeparator",
                             u"SmartText", u"Frame", u"FrameWithBackground", u"FrameWithBackgroundClickable",
                             u"Separator", u"Menu", u"Form", u"SmartForm", u"ScrollList", u"NavigationList",
                             u"ClipList", u"PopupList", u"ScrollBar", u"Launcher", u"Time"};
  for (const char16_t* name : names) {
    // CreatePlugin takes the short name without the "Qor.LSP." prefix.
    IDialogPlugin* plugin = CreatePlugin(name);
    ASSERT_NE(nullptr, plugin) << layout_test::Narrow(name);
    // Release must reach zero after a single AddRef, so CreatePlugin hands back a plugin with no
    // reference held yet. This pair then frees it.
    plugin->AddRef();
    EXPECT_EQ(0u, plugin->Release());
  }
}

// Registration returns true only for the names accepted here, CityName and City. "Frame",
// "Anything" and "Weather" are refused with false.
TEST(PluginFactoryTest, ProgramCreatorsOnlyForTheirNames) {
  int made = 0;
  // The counter shows the factory calls the registered lambda on Create: one Create below leaves
  // made at 1.
  EXPECT_TRUE(RegisterPluginCreator(u"CityName", [&]() -> IDialogPlugin* {
    ++made;
    return new CSmartDialogPlugin;
  }));
  EXPECT_FALSE(RegisterPluginCreator(u"Frame", [] { return static_cast<IDialogPlugin*>(nullptr); }));
  EXPECT_FALSE(RegisterPluginCreator(u"Anything", [] { return static_cast<IDialogPlugin*>(nullptr); }));
  EXPECT_TRUE(RegisterDialogObjectCreator(u"City", [] { return static_cast<IDialogObject*>(new CDialogWithControls); }));
  EXPECT_FALSE(RegisterDialogObjectCreator(u"Weather", [] { return static_cast<IDialogObject*>(nullptr); }));

  // The factory is built after registering and still sees the creators, so registrations are held
  // outside any one factory.
  CPluginFactoryImpl factory;
  EXPECT_TRUE(factory.Create(u"Qor.LSP.CityName"));
  EXPECT_EQ(1, made);
  // Program dialog objects use the "Qor.Dialog." prefix and must answer IID_IDialogObject.
  const CComPtr<IUnknown> city = factory.Create(u"Qor.Dialog.City");
  ASSERT_TRUE(city);
  CComPtr<IDialogObject> object;
  EXPECT_EQ(S_OK, city->QueryInterface(IID_IDialogObject, object.OutVoid()));
  EXPECT_FALSE(factory.Create(u"Qor.Dialog.Globe"));

  // Registering null removes a name's creator, so the same Create then returns empty. It also
  // keeps later tests from meeting these registrations.
  RegisterPluginCreator(u"CityName", nullptr);
  RegisterDialogObjectCreator(u"City", nullptr);
  EXPECT_FALSE(factory.Create(u"Qor.LSP.CityName"));
}

class FactoriesTest : public DialogTest {};

// cx and cy equal the screen's width and height at 96 and 131 dpi, but are halved at 192 dpi. For
// example, 480 x 640 at 192 gives 240 x 320.
TEST_F(FactoriesTest, EnvironmentHalvesADoubleScreen) {
  const struct {
    int width, height, dpi, cx, cy;
  } cases[] = {{240, 320, 96, 240, 320}, {480, 640, 192, 240, 320}, {320, 320, 131, 320, 320}};
  for (const auto& c : cases) {
    SetScreen(c.width, c.height, c.dpi);
    // A fresh environment is made each time, so its values come from the screen set just above.
    const CRefPtr<CEnviroment> environment = CEnviromentFactoryImpl().Create(u"");
    int cx = 0, cy = 0;
    EXPECT_TRUE(GetDataBagInt(environment->m_bag, u"$cx", cx));
    EXPECT_TRUE(GetDataBagInt(environment->m_bag, u"$cy", cy));
    EXPECT_EQ(c.cx, cx);
    EXPECT_EQ(c.cy, cy);
  }
}

// Script names are cached without case, so "MAIN" returns the object made for "Main". A malformed
// file and an absent file both give an empty result and leave no cache entry.
TEST_F(FactoriesTest, ScriptsAreCachedWithoutCaseAndFailuresAreNot) {
  WriteLayouts({{"Main", "<Layouts><Layout Name='A'/><Rules><Default><UseLayout Name='A'/></Default></Rules></Layouts>"},
                {"Broken", "<Layouts><Layout"}});
  CDialogScriptFactoryImpl scripts;
  const CRefPtr<CDialogScript> first = scripts.Create(u"Main");
  ASSERT_TRUE(first);
  EXPECT_EQ(first.Get(), scripts.Create(u"Main").Get());
  EXPECT_EQ(first.Get(), scripts.Create(u"MAIN").Get());
  EXPECT_FALSE(scripts.Create(u"Broken"));
  EXPECT_FALSE(scripts.Create(u"Missing"));
  // a file that appears later is read then: nothing was cached for the missing name
  WriteLayouts({{"Missing", "<Layouts><Layout Name='B'/></Layouts>"}});
  GetSkinFactory()->Clear();
  // The name that failed before now loads, because the failure was not remembered.
  EXPECT_TRUE(scripts.Create(u"Missing"));
}

TEST_F(FactoriesTest, SkinsAreCachedUntilClear) {
  CUniformSkinFactoryImpl skins;
  // Create makes a skin even when no file exists, "blue" returns the same cached object, and Clear
  // forces a new one.
  const CRefPtr<UniformSkin::CSkin> skin = skins.Create(u"Blue");
  ASSERT_TRUE(skin);  // made although no file is there
  EXPECT_EQ(skin.Get(), skins.Create(u"blue").Get());
  skins.Clear();
  EXPECT_NE(skin.Get(), skins.Create(u"Blue").Get());
  CBitmapBufferPtr bitmap;
  // Bitmaps are read inside a read scope. A skin with no file behind it finds no bitmap, so
  // GetBitmap returns false.
  CSkinReadScope scope(skin.Get(), true, true);
  EXPECT_FALSE(skin->GetBitmap(u"Any.bmp", bitmap, true));
}

}  // namespace
