#include "globe_layouts.h"

#include "layouts.h"

#include <algorithm>

namespace nimbraskin {
namespace {

std::string N(int value) { return std::to_string(value); }

const char kGeneral[] =
    R"(<General Skin="Globe" MiddleSkin="GlobeMiddle" DoubleSkin="GlobeDouble">
    <DefaultFont Face="Tahoma" HeightPxl="12" Color="FFFFFF"/></General>)";

// The globe fills the work area above the soft-key bar, the sphere as large as the shorter side
// allows; the weather frame's time shows at its foot while the sky is on. Back (the left key,
// command 1) leaves the globe, the right key opens its menu.
std::string GlobeLayout(const Frame& frame) {
  return std::string("\n  <Layout Name=\"Globe") + frame.suffix + "\"><Plugins>" +
         "\n    <Plugin Name=\"Globe\" Class=\"Qor.LSP.Globe\" BoundRect=\"0,0," + N(frame.width) + "," + N(frame.barTop) +
         "\"/>\n    <Plugin Name=\"FrameDate\" Class=\"Qor.LSP.SmartText\" BoundRect=\"6," + N(frame.barTop - 18) + "," +
         N(frame.width - 12) +
         ",16\"><Int Name=\"SelectionType\" Value=\"0\"/><Int Name=\"IsDynamic\" Value=\"1\"/><String Name=\"Control\" "
         "Value=\"FrameDate\"/><String Name=\"Text\" Value=\"\"/><String Name=\"Condition\" Value=\"ShowSky==Yes\"/>"
         "<String Name=\"Align\" Value=\"Left\"/></Plugin>" +
         SoftKeyBar(frame, 1, "Back", "GlobeMenu", "Menu") + "\n  </Plugins></Layout>";
}

// A dark panel, 220 wide, over the globe with one row per choice: centred across the frame, at
// 40 below the task bar where the work area has room, else centred in it.
struct Panel {
  int left, top;
};
Panel PlacePanel(const Frame& frame, int height) {
  const int work = frame.barTop + 24;
  return Panel{(frame.width - 220) / 2, std::min(40, std::max(0, (work - height) / 2))};
}

std::string PanelRect(const Panel& panel, int height) {
  return "<Plugin Name=\"Panel\" Class=\"Qor.LSP.Rect\" BoundRect=\"" + N(panel.left) + "," + N(panel.top) + ",220," +
         N(height) + "\"><Int Name=\"SelectionType\" Value=\"0\"/><Int Name=\"LineColor\" Value=\"5251088\"/>"
         "<Int Name=\"LineOpacity\" Value=\"230\"/></Plugin>";
}

std::string Row(const Panel& panel, const char* kind, const char* name, int id, int y, const char* text,
                const char* control, int value) {
  std::string row = std::string("<Plugin Name=\"") + name + "\" Class=\"Qor.LSP." + kind + "\" ID=\"" + N(id) +
                    "\" BoundRect=\"" + N(panel.left + 10) + "," + N(panel.top + y) + ",200,20\"><String Name=\"Text\" Value=\"" +
                    text + "\"/><String Name=\"Control\" Value=\"" + control + "\"/>";
  if (value >= 0) row += "<Int Name=\"Value\" Value=\"" + N(value) + "\"/>";
  return row + AccentSelection() + "</Plugin>";
}

std::string Caption(const Panel& panel, const char* name, int y, const char* text) {
  return std::string("<Plugin Name=\"") + name + "\" Class=\"Qor.LSP.SmartText\" BoundRect=\"" + N(panel.left + 10) + "," +
         N(panel.top + y) + ",200,16\"><Int Name=\"SelectionType\" Value=\"0\"/><String Name=\"Text\" Value=\"" + text +
         "\"/><String Name=\"Align\" Value=\"Left\"/></Plugin>";
}

std::string LayerTime(const Panel& panel, int layer, int y) {
  const std::string n = N(layer);
  return "<Plugin Name=\"Time" + n + "\" Class=\"Qor.LSP.SmartText\" BoundRect=\"" + N(panel.left + 30) + "," +
         N(panel.top + y) + ",180,14\"><Int Name=\"SelectionType\" Value=\"0\"/><Int Name=\"IsDynamic\" Value=\"1\"/>"
         "<String Name=\"Control\" Value=\"WeatherLayerTime" + n + "\"/><String Name=\"Text\" Value=\"\"/>"
         "<String Name=\"Align\" Value=\"Left\"/></Plugin>";
}

std::string GlobeOptions(const Frame& frame) {
  constexpr int kHeight = 146;
  const Panel p = PlacePanel(frame, kHeight);
  return std::string("\n  <Layout Name=\"GlobeOptions") + frame.suffix + "\"><Plugins>" + PanelRect(p, kHeight) +
         Caption(p, "Title", 6, "Globe") + Row(p, "CheckBox", "Night", 0, 26, "Show night", "Night", -1) +
         Row(p, "CheckBox", "Animation", 2, 48, "Tour the cities", "Animation", -1) + Caption(p, "ListTitle", 74, "Cities") +
         Row(p, "RadioButton", "Favorites", 51, 94, "Favorites", "AnimeType", 1) +
         Row(p, "RadioButton", "Trip", 52, 116, "Trip", "AnimeType", 2) + "\n  </Plugins></Layout>";
}

std::string SkyOptions(const Frame& frame) {
  constexpr int kHeight = 184;
  const Panel p = PlacePanel(frame, kHeight);
  return std::string("\n  <Layout Name=\"SkyOptions") + frame.suffix + "\"><Plugins>" + PanelRect(p, kHeight) +
         Row(p, "CheckBox", "Sky", 1, 6, "Show the sky", "Sky", -1) +
         Row(p, "RadioButton", "Clouds", 10, 32, "Satellite Image", "WeatherLayer", 0) + LayerTime(p, 0, 52) +
         Row(p, "RadioButton", "SkyLayer", 20, 68, "Sky Forecast", "WeatherLayer", 1) + LayerTime(p, 1, 88) +
         Row(p, "RadioButton", "Temperatures", 30, 104, "Temperature Forecast", "WeatherLayer", 2) + LayerTime(p, 2, 124) +
         Row(p, "RadioButton", "Rains", 40, 140, "Precipitation Forecast", "WeatherLayer", 3) + LayerTime(p, 3, 160) +
         "\n  </Plugins></Layout>";
}

template <class MakeLayout>
std::string Document(const std::string& layout, MakeLayout make) {
  std::string body = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Layouts>\n  ") + kGeneral;
  for (const Frame& frame : Frames()) body += make(frame);
  return body + FrameRules(layout) + "\n</Layouts>";
}

}  // namespace

std::vector<std::pair<std::string, std::string>> GlobeLayouts() {
  return {{"Globe", Document("Globe", GlobeLayout)},
          {"GlobeOptions", Document("GlobeOptions", GlobeOptions)},
          {"SkyOptions", Document("SkyOptions", SkyOptions)}};
}

}  // namespace nimbraskin
