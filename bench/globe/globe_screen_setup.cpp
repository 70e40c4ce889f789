/*
 * Builds a globe screen in the device's host folders and installs it. It fixes the screen facts,
 * copies the built GlobeDouble skin next to a layouts.dat archive holding one layout, installs the
 * four layout factories and registers the globe screen. TearDownGlobeScreen clears the "Globe"
 * creator, then the factories in the reverse of the order they were set, then the screen facts.
 */
#include "globe_screen_setup.h"

#include "globe_screen_plugin.h"
#include "test_paths.h"

#include "config/app_path.h"
#include "factories.h"
#include "screen_facts.h"
#include "zip_builder.h"

#include <win/device_paths.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

const char kLayout[] = R"(<Layouts><General Skin="Globe" MiddleSkin="GlobeMiddle" DoubleSkin="GlobeDouble"/>
  <Layout Name="G"><Plugins><Plugin Name="Globe" Class="Qor.LSP.Globe" BoundRect="0,0,240,320"/></Plugins></Layout>
  <Rules><Default><UseLayout Name="G"/></Default></Rules></Layouts>)";

}  // namespace

void SetUpGlobeScreen() {
  qor::layout::ScreenFacts facts;
  facts.width = 480, facts.height = 640, facts.dpiX = facts.dpiY = 192;
  qor::layout::SetScreenFacts(facts);
  GetAppPath(u"\\Program Files\\Bench\\");
  const auto skins = qor::device::HostPath(u"\\Program Files\\Bench\\skins\\default\\");
  std::filesystem::create_directories(skins);
  // overwrite_existing lets a second setup on the same device replace the skin file instead of
  // failing.
  std::filesystem::copy_file(qor::test::BuildOutput() / "skins" / "default" / "GlobeDouble.dat", skins / "GlobeDouble.dat",
                             std::filesystem::copy_options::overwrite_existing);
  // The layout is stored without its terminating null: sizeof counts that byte, so one is
  // subtracted.
  const auto zip = zipwrite::BuildZip({{"Globe.xml", std::vector<uint8_t>(kLayout, kLayout + sizeof(kLayout) - 1)}}, "",
                                      [](int i) { return static_cast<uint8_t>(i + 1); });
  // Binary mode makes the archive bytes reach the file unchanged.
  std::ofstream(skins / "layouts.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
  XmlLayouts::SetSkinFactory(new XmlLayouts::CUniformSkinFactoryImpl);
  XmlLayouts::SetPluginFactory(new XmlLayouts::CPluginFactoryImpl);
  XmlLayouts::SetEnvironmentFactory(new XmlLayouts::CEnviromentFactoryImpl);
  XmlLayouts::SetDialogScriptFactory(new XmlLayouts::CDialogScriptFactoryImpl);
  qor::globe::RegisterGlobeScreen();
}

void TearDownGlobeScreen() {
  XmlLayouts::RegisterPluginCreator(u"Globe", nullptr);
  XmlLayouts::ClearDialogScriptFactory();
  XmlLayouts::ClearEnvironmentFactory();
  XmlLayouts::ClearPluginFactory();
  XmlLayouts::ClearSkinFactory();
  qor::layout::ResetScreenFacts();
}
