#include "globe_layouts.h"

#include "layouts.h"

#include <algorithm>

namespace nimbraskin {
namespace {

std::string N(int value) { return std::to_string(value); }

const char kGeneral[] =
    R"(<General Skin="Globe" MiddleSkin="GlobeMiddle" DoubleSkin="GlobeDouble">
    <DefaultFont Face="Tahoma" HeightPxl="12" Color="FFFFFF"/></General>)";

// The caption at the foot of the globe's frame, above the bar: the weather frame's time, or the
// layer's name while it has no frame.
constexpr int kCaptionHeight = 16, kCaptionGap = 2;
int CaptionTop(const Frame& frame) { return frame.barTop - kCaptionHeight - kCaptionGap; }

// The globe fills the work area above the soft-key bar, the sphere as large as the shorter side
// allows; the weather frame's time shows at its foot while the sky is on, on a dark ground across
// the frame (the panels' blue, translucent) so that white cloud under it never washes it out.
// Back (the left key, command 1) leaves the globe, the right key opens its menu.
std::string GlobeLayout(const Frame& frame) {
  const std::string sky = "<String Name=\"Condition\" Value=\"ShowSky==Yes\"/>";
  return std::string("\n  <Layout Name=\"Globe") + frame.suffix + "\"><Plugins>" +
         "\n    <Plugin Name=\"Globe\" Class=\"Qor.LSP.Globe\" BoundRect=\"0,0," + N(frame.width) + "," + N(frame.barTop) +
         "\"/>\n    <Plugin Name=\"CaptionGround\" Class=\"Qor.LSP.Rect\" BoundRect=\"0," + N(CaptionTop(frame) - kCaptionGap) +
         "," + N(frame.width) + "," + N(frame.barTop - CaptionTop(frame) + kCaptionGap) +
         "\"><Int Name=\"SelectionType\" Value=\"0\"/><Int Name=\"LineColor\" Value=\"5251088\"/>"
         "<Int Name=\"LineOpacity\" Value=\"200\"/>" + sky + "</Plugin>" +
         "\n    <Plugin Name=\"FrameDate\" Class=\"Qor.LSP.SmartText\" BoundRect=\"6," + N(CaptionTop(frame)) + "," +
         N(frame.width - 12) + "," + N(kCaptionHeight) +
         "\"><Int Name=\"SelectionType\" Value=\"0\"/><Int Name=\"IsDynamic\" Value=\"1\"/><String Name=\"Control\" "
         "Value=\"FrameDate\"/><String Name=\"Text\" Value=\"\"/>" + sky + "<String Name=\"Align\" Value=\"Left\"/></Plugin>" +
         SoftKeyBar(frame, 1, "Back", "GlobeMenu", "Menu") + "\n  </Plugins></Layout>";
}

// A dark panel, 220 wide, over the globe with one row per choice, centred across the frame and
// kept inside the work area above the caption (the bar and the caption stay in sight): at 40
// below the task bar where there is room, else centred in the room there is.
struct Panel {
  int left, top;
};
int PanelRoom(const Frame& frame) { return CaptionTop(frame) - kCaptionGap; }
Panel PlacePanel(const Frame& frame, int height) {
  return Panel{(frame.width - 220) / 2, std::min(40, std::max(0, (PanelRoom(frame) - height) / 2))};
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

// The sky's rows: the sky's check box, then per layer its choice and under it the time of its
// frame. Where the roomy spacing does not fit above the caption (landscape and square screens)
// the rows close up.
struct SkyRows {
  int sky, first, pitch, time, height;
};
constexpr SkyRows kRoomySky{6, 32, 36, 20, 184}, kCompactSky{4, 26, 32, 18, 160};

std::string SkyOptions(const Frame& frame) {
  const SkyRows& rows = kRoomySky.height <= PanelRoom(frame) ? kRoomySky : kCompactSky;
  const Panel p = PlacePanel(frame, rows.height);
  struct Layer {
    const char* name;
    int id;
    const char* text;
  };
  const Layer layers[] = {{"Clouds", 10, "Satellite Image"},
                          {"SkyLayer", 20, "Sky Forecast"},
                          {"Temperatures", 30, "Temperature Forecast"},
                          {"Rains", 40, "Precipitation Forecast"}};
  std::string body = std::string("\n  <Layout Name=\"SkyOptions") + frame.suffix + "\"><Plugins>" + PanelRect(p, rows.height) +
                     Row(p, "CheckBox", "Sky", 1, rows.sky, "Show the sky", "Sky", -1);
  for (int layer = 0; layer < 4; ++layer) {
    const int y = rows.first + layer * rows.pitch;
    body += Row(p, "RadioButton", layers[layer].name, layers[layer].id, y, layers[layer].text, "WeatherLayer", layer) +
            LayerTime(p, layer, y + rows.time);
  }
  return body + "\n  </Plugins></Layout>";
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
