#include "globe_layouts.h"

namespace nimbraskin {
namespace {

const char kGeneral[] =
    R"(<General Skin="Globe" MiddleSkin="GlobeMiddle" DoubleSkin="GlobeDouble">
    <DefaultFont Face="Tahoma" HeightPxl="12" Color="FFFFFF"/></General>)";

// The globe fills the screen below the task bar; the weather frame's time shows at its foot
// while the sky is on.
const char kGlobe[] = R"(
  <Layout Name="Globe"><Plugins>
    <Plugin Name="Globe" Class="Qor.LSP.Globe" BoundRect="0,0,240,294"/>
    <Plugin Name="FrameDate" Class="Qor.LSP.SmartText" BoundRect="6,276,228,16"><Int Name="SelectionType" Value="0"/>
      <Int Name="IsDynamic" Value="1"/><String Name="Control" Value="FrameDate"/><String Name="Text" Value=""/>
      <String Name="Condition" Value="ShowSky==Yes"/><String Name="Align" Value="Left"/></Plugin>
  </Plugins></Layout>)";

// A dark panel over the globe with one row per choice.
std::string Panel(int height) {
  return "<Plugin Name=\"Panel\" Class=\"Qor.LSP.Rect\" BoundRect=\"10,40,220," + std::to_string(height) +
         "\"><Int Name=\"SelectionType\" Value=\"0\"/><Int Name=\"LineColor\" Value=\"5251088\"/>"
         "<Int Name=\"LineOpacity\" Value=\"230\"/></Plugin>";
}

std::string Row(const char* kind, const char* name, int id, int y, const char* text, const char* control, int value) {
  std::string row = std::string("<Plugin Name=\"") + name + "\" Class=\"Qor.LSP." + kind + "\" ID=\"" + std::to_string(id) +
                    "\" BoundRect=\"20," + std::to_string(y) + ",200,20\"><String Name=\"Text\" Value=\"" + text +
                    "\"/><String Name=\"Control\" Value=\"" + control + "\"/>";
  if (value >= 0) row += "<Int Name=\"Value\" Value=\"" + std::to_string(value) + "\"/>";
  return row + "</Plugin>";
}

std::string Caption(const char* name, int y, const char* text) {
  return std::string("<Plugin Name=\"") + name + "\" Class=\"Qor.LSP.SmartText\" BoundRect=\"20," + std::to_string(y) +
         ",200,16\"><Int Name=\"SelectionType\" Value=\"0\"/><String Name=\"Text\" Value=\"" + text +
         "\"/><String Name=\"Align\" Value=\"Left\"/></Plugin>";
}

std::string LayerTime(int layer, int y) {
  const std::string n = std::to_string(layer);
  return "<Plugin Name=\"Time" + n + "\" Class=\"Qor.LSP.SmartText\" BoundRect=\"40," + std::to_string(y) +
         ",180,14\"><Int Name=\"SelectionType\" Value=\"0\"/><Int Name=\"IsDynamic\" Value=\"1\"/>"
         "<String Name=\"Control\" Value=\"WeatherLayerTime" + n + "\"/><String Name=\"Text\" Value=\"\"/>"
         "<String Name=\"Align\" Value=\"Left\"/></Plugin>";
}

std::string GlobeOptions() {
  return "\n  <Layout Name=\"GlobeOptions\"><Plugins>" + Panel(170) + Caption("Title", 46, "Globe") +
         Row("CheckBox", "Night", 0, 66, "Show night", "Night", -1) +
         Row("CheckBox", "Animation", 2, 88, "Tour the cities", "Animation", -1) + Caption("ListTitle", 114, "Cities") +
         Row("RadioButton", "Favorites", 51, 134, "Favorites", "AnimeType", 1) +
         Row("RadioButton", "Trip", 52, 156, "Trip", "AnimeType", 2) + "\n  </Plugins></Layout>";
}

std::string SkyOptions() {
  return "\n  <Layout Name=\"SkyOptions\"><Plugins>" + Panel(214) + Row("CheckBox", "Sky", 1, 46, "Show the sky", "Sky", -1) +
         Row("RadioButton", "Clouds", 10, 72, "Satellite Image", "WeatherLayer", 0) + LayerTime(0, 92) +
         Row("RadioButton", "SkyLayer", 20, 108, "Sky Forecast", "WeatherLayer", 1) + LayerTime(1, 128) +
         Row("RadioButton", "Temperatures", 30, 144, "Temperature Forecast", "WeatherLayer", 2) + LayerTime(2, 164) +
         Row("RadioButton", "Rains", 40, 180, "Precipitation Forecast", "WeatherLayer", 3) + LayerTime(3, 200) +
         "\n  </Plugins></Layout>";
}

std::string Document(const std::string& body, const char* layout) {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Layouts>\n  ") + kGeneral + body +
         "\n  <Rules><Default><UseLayout Name=\"" + layout + "\"/></Default></Rules>\n</Layouts>";
}

}  // namespace

std::vector<std::pair<std::string, std::string>> GlobeLayouts() {
  return {{"Globe", Document(kGlobe, "Globe")},
          {"GlobeOptions", Document(GlobeOptions(), "GlobeOptions")},
          {"SkyOptions", Document(SkyOptions(), "SkyOptions")}};
}

}  // namespace nimbraskin
