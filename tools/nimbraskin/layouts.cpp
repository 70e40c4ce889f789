#include "layouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace nimbraskin {
namespace {

const Frame kPortrait{240, 270, ""};
const Frame kLandscape{320, 190, "Landscape"};
const Frame kSquare{240, 190, "Square"};
// The square screen of 320 x 320 pixels at 131 dpi: 234.5 units wide, its work area 285 pixels
// high under a task bar of 35, so the bar's 24 units run from 185 to the window's foot. The
// content is 234 units (319 pixels) wide and the bar 235 (321, the last pixel past the window),
// since content wider than the window would scroll sideways.
const Frame kSmallSquare{234, 185, "SmallSquare", 235};
const Frame kTall{240, 350, "Tall"};

std::string N(int value) { return std::to_string(value); }

const char kGeneral[] =
    R"(<General Skin="Weather" MiddleSkin="WeatherMiddle" DoubleSkin="WeatherDouble"><ScrollY Value="Auto"/>
    <DefaultFont Face="Tahoma" HeightPxl="13" Color="FFFFFF"/></General>)";

// The page's sky: a night blue behind everything, down to the foot of the tallest screen (400
// units), lightening smoothly towards the top over the header row's 96 units. The screen keeps 16
// bits a pixel, so the light runs as one band per colour it can show between the two (23), each as high as
// the units that fall on that colour. Plain colours, so the look does not depend on the device's
// theme.
std::string SkyLayout() {
  constexpr int kHeader = 96;
  constexpr int kTop[3] = {0x28, 0x56, 0x99}, kNight[3] = {0x14, 0x28, 0x48};  // red, green, blue
  const auto colourAt = [&](int unit) {
    int rgb[3];
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<int>(std::lround(kTop[c] + (kNight[c] - kTop[c]) * (unit + 0.5) / kHeader));
    return rgb[0] | rgb[1] << 8 | rgb[2] << 16;
  };
  const auto shown = [](int colour) {  // the 5-6-5 colour the screen keeps
    return (colour & 0xF8) | (colour & 0xFC00) | (colour & 0xF80000);
  };
  std::string body = "\n  <Layout Name=\"Sky\"><Plugins>"
                     "\n    <Plugin Name=\"Sky\" Class=\"Qor.LSP.Rect\" BoundRect=\"0,0,480,480\"><Int Name=\"SelectionType\" "
                     "Value=\"0\"/><Int Name=\"Position\" Value=\"1\"/><Int Name=\"LineColor\" Value=\"" +
                     N(kNight[0] | kNight[1] << 8 | kNight[2] << 16) + "\"/><Int Name=\"LineOpacity\" Value=\"255\"/></Plugin>";
  int band = 0;
  for (int top = 0; top < kHeader;) {
    const int colour = colourAt(top);
    int bottom = top + 1;
    while (bottom < kHeader && shown(colourAt(bottom)) == shown(colour)) ++bottom;
    body += "\n    <Plugin Name=\"Band" + N(++band) + "\" Class=\"Qor.LSP.Rect\" BoundRect=\"0," + N(top) + ",480," +
            N(bottom - top) + "\"><Int Name=\"SelectionType\" Value=\"0\"/><Int Name=\"LineColor\" Value=\"" + N(colour) +
            "\"/><Int Name=\"LineOpacity\" Value=\"255\"/></Plugin>";
    top = bottom;
  }
  return body + "\n  </Plugins></Layout>";
}

// What a button does: send a command, or open a pop-up menu (a layout of its own) whose entries
// send theirs.
struct Action {
  int command;
  const char* popup = nullptr;
};
std::string ActionAttributes(const Action& action) {
  return action.popup ? std::string(">") + "<String Name=\"Popup\" Value=\"" + action.popup + "\"/>"
                      : " ID=\"" + N(action.command) + "\">";
}

// A command button of the bottom bar: a label over an action, pressed by a tap or by its soft
// key ("LeftSoftKey" or "RightSoftKey"). Fixed to the window (Position 1). Pressed, or chosen by
// the keys (the details screen's "Sources" is, after its last row), it takes the accent as every
// chosen row and menu entry does, not the engine's grey wash.
std::string Button(const Frame& frame, const std::string& name, const Action& action, int x, int width,
                   const std::string& label, const char* softKey) {
  const std::string rect = N(x) + "," + N(frame.barTop) + "," + N(width) + ",24";
  return "\n    <Plugin Name=\"" + name + "\" Class=\"Qor.LSP.Menu\" BoundRect=\"" + rect + "\"" + ActionAttributes(action) +
         "<Int Name=\"Position\" Value=\"1\"/><Int Name=\"" + softKey + "\" Value=\"1\"/>" + AccentSelection() + "</Plugin>" +
         "\n    <Plugin Name=\"" + name + "Text\" Class=\"Qor.LSP.SmartText\" BoundRect=\"" + rect +
         "\"><Int Name=\"Position\" Value=\"1\"/><Int Name=\"SelectionType\" Value=\"0\"/><String Name=\"Text\" Value=\"" + label +
         "\"/></Plugin>";
}

// The bar along the bottom of the work area, with a left and a right button.
std::string Bar(const Frame& frame) {
  return "\n    <Plugin Name=\"Bar\" Class=\"Qor.LSP.Rect\" BoundRect=\"0," + N(frame.barTop) + "," + N(frame.BarWidth()) +
         ",24\"><Int Name=\"Position\" Value=\"1\"/><Int Name=\"SelectionType\" Value=\"0\"/>"
         "<Int Name=\"LineColor\" Value=\"3150604\"/><Int Name=\"LineOpacity\" Value=\"255\"/></Plugin>";
}

std::string BottomBar(const Frame& frame, const Action& leftAction, const std::string& left, const Action& rightAction,
                      const std::string& right) {
  const int half = frame.BarWidth() / 2;
  return Bar(frame) + Button(frame, "Left", leftAction, 0, half, left, "LeftSoftKey") +
         Button(frame, "Right", rightAction, half, frame.BarWidth() - half, right, "RightSoftKey");
}

// The dialog's scroll cue: a thin track at the window's right edge with a thumb for the part of
// the content in view, drawn only while the content is taller than the window.
const char kScrollCue[] =
    "\n    <Plugin Name=\"ScrollCue\" Class=\"Qor.LSP.ScrollBar\" BoundRect=\"0,0,0,0\"><Int Name=\"Position\" Value=\"1\"/></Plugin>";

// The Weather page: the list of the city's rows on the sky, and under it room as high as the bar,
// so that its last row scrolls out from under the bar. The bar's left key opens the cities, the
// right one the page's menu.
std::string WeatherLayout(const Frame& frame) {
  return std::string("\n  <Layout Name=\"Weather") + frame.suffix + "\"><Plugins Extends=\"Sky\">" +
         "\n    <Plugin Name=\"List\" Class=\"Qor.LSP.ScrollList\" BoundRect=\"0,0," + N(frame.width) + ",0\"/>" +
         "\n    <Plugin Name=\"BarRoom\" Class=\"Qor.LSP.Smart\" BoundRect=\"0,0," + N(frame.width) +
         ",24\"><Int Name=\"SelectionType\" Value=\"0\"/></Plugin>" + kScrollCue +
         BottomBar(frame, {1002}, "Cities", {0, "WeatherMenu"}, "Menu") + "\n  </Plugins></Layout>";
}

// The details screen: its list in a form, "Back" and the day's sources below.
std::string DetailsLayout(const Frame& frame) {
  return std::string("\n  <Layout Name=\"WeatherDetails") + frame.suffix + "\"><Plugins Extends=\"Sky\">" +
         "\n    <Plugin Name=\"ListForm\" Class=\"Qor.LSP.Form\" BoundRect=\"0,0," + N(frame.width) + "," +
         N(frame.barTop) + "\"/>" + BottomBar(frame, {1}, "Back", {1001}, "Sources") + "\n  </Plugins></Layout>";
}

// The rows' temperatures keep to the right edge: the skin places them for the portrait width, a
// wider frame moves them along.
std::string DetailsListLayout(const Frame& frame) {
  const std::string temperatures =
      frame.width == kPortrait.width
          ? ""
          : "<Rect Name=\"DP_TempRect\" X=\"" + N(frame.width - 70) + "\" Y=\"12\" Width=\"64\" Height=\"24\"/>";
  return std::string("\n  <Layout Name=\"WeatherDetailsList") + frame.suffix + "\"><Plugins>" +
         "\n    <Plugin Name=\"List\" Class=\"Qor.LSP.ScrollList\" BoundRect=\"0,0," + N(frame.width) +
         ",0\"><Font Name=\"CurrentWeatherFont\" Face=\"Tahoma\" HeightPxl=\"12\"/>" + temperatures + "</Plugin>" +
         kScrollCue + "\n  </Plugins></Layout>";
}

// The City screen: a title and one row per favourite (at most ten), shown while there is one.
// Under the last row shown, room as high as the bar, so that it scrolls out from under the bar;
// a scroll cue at the right edge while the rows run past the screen.
std::string CityLayout(const Frame& frame) {
  const std::string rowWidth = N(frame.width - 20), lineWidth = N(frame.width - 12);
  std::string rows;
  for (int i = 0; i < 10; ++i) {
    const std::string y = std::to_string(30 + i * 30);
    rows += "\n    <Plugin Name=\"City" + std::to_string(i) + "\" Class=\"Qor.LSP.CityName\" ID=\"" + std::to_string(100 + i) +
            "\" BoundRect=\"10," + y + "," + rowWidth + ",30\"><Int Name=\"Index\" Value=\"" + std::to_string(i) +
            "\"/><String Name=\"IntCondition\" Value=\"CityCount>" + std::to_string(i) +
            "\"/><String Name=\"Align\" Value=\"Left\"/>" + AccentSelection() + "</Plugin>";
    rows += "\n    <Plugin Name=\"Line" + std::to_string(i) + "\" Class=\"Qor.LSP.Rect\" BoundRect=\"6," + std::to_string(59 + i * 30) +
            "," + lineWidth + ",1\"><Int Name=\"SelectionType\" Value=\"0\"/><String Name=\"IntCondition\" Value=\"CityCount>" + std::to_string(i) +
            "\"/><Int Name=\"LineColor\" Value=\"16777215\"/><Int Name=\"LineOpacity\" Value=\"60\"/></Plugin>";
    rows += "\n    <Plugin Name=\"BarRoom" + std::to_string(i) + "\" Class=\"Qor.LSP.Smart\" BoundRect=\"0," +
            std::to_string(60 + i * 30) + "," + N(frame.width) + ",24\"><Int Name=\"SelectionType\" Value=\"0\"/>" +
            "<String Name=\"IntCondition\" Value=\"CityCount>" + std::to_string(i) + "\"/></Plugin>";
  }
  return std::string("\n  <Layout Name=\"City") + frame.suffix + "\"><Plugins Extends=\"Sky\">" +
         "\n    <Plugin Name=\"Title\" Class=\"Qor.LSP.SmartText\" BoundRect=\"10,2," + rowWidth +
         ",24\"><Int Name=\"SelectionType\" Value=\"0\"/><String Name=\"Text\" Value=\"Favorite cities\"/><String Name=\"Align\" Value=\"Left\"/></Plugin>" +
         rows + kScrollCue + BottomBar(frame, {1}, "Back", {0, "CitiesMenu"}, "Menu") + "\n  </Plugins></Layout>";
}

// A menu over a screen: a framed box, 180 wide, across the middle of the frame at `top`, with
// one command per line. It stays above the bottom bar: moved up first, then with lower lines
// when the frame is short. An entry not `shown` leaves no line: the entries after it move up and
// the box ends sooner, while the menu keeps the place and line height of the whole menu.
struct MenuItem {
  int command;
  const char* label;
  bool shown = true;
};
std::string PopupMenuLayout(const Frame& frame, const std::string& name, const std::vector<MenuItem>& items, int top) {
  const int gap = 4, count = static_cast<int>(items.size());
  const int room = frame.barTop - 2 * gap - 12;
  const int line = count * 26 <= room ? 26 : room / count;
  if (top + 12 + line * count > frame.barTop - gap) top = std::max(gap, frame.barTop - gap - 12 - line * count);
  const int shownCount = static_cast<int>(std::count_if(items.begin(), items.end(), [](const MenuItem& item) { return item.shown; }));
  const int left = (frame.width - 180) / 2;
  const std::string box = N(left) + "," + N(top) + ",180," + N(12 + line * shownCount);
  std::string body = "\n  <Layout Name=\"" + name + frame.suffix + "\"><Plugins>" +
                     "\n    <Plugin Name=\"Box\" Class=\"Qor.LSP.Rect\" BoundRect=\"" + box +
                     "\"><Int Name=\"SelectionType\" Value=\"0\"/><Int Name=\"LineColor\" Value=\"5255200\"/><Int Name=\"LineOpacity\" Value=\"245\"/></Plugin>" +
                     "\n    <Plugin Name=\"Frame\" Class=\"Qor.LSP.Rect\" BoundRect=\"" + box +
                     "\"><Int Name=\"SelectionType\" Value=\"0\"/><Int Name=\"LineColor\" Value=\"16777215\"/><Int Name=\"LineOpacity\" Value=\"160\"/><Int Name=\"BorderOnly\" Value=\"1\"/></Plugin>";
  int y = top + 6;
  for (const MenuItem& item : items) {
    if (!item.shown) continue;
    // the label stands 4 units in from the highlight's edges, as in the platform's menus
    const std::string rect = N(left + 6) + "," + N(y) + ",168," + N(line);
    const std::string labelRect = N(left + 10) + "," + N(y) + ",160," + N(line);
    body += "\n    <Plugin Name=\"Item" + std::to_string(item.command) + "\" Class=\"Qor.LSP.Menu\" ID=\"" +
            std::to_string(item.command) + "\" BoundRect=\"" + rect + "\">" + AccentSelection() + "</Plugin>";
    body += "\n    <Plugin Name=\"Label" + std::to_string(item.command) + "\" Class=\"Qor.LSP.SmartText\" BoundRect=\"" + labelRect +
            "\"><Int Name=\"SelectionType\" Value=\"0\"/><String Name=\"Text\" Value=\"" + item.label +
            "\"/><String Name=\"Align\" Value=\"Left\"/></Plugin>";
    y += line;
  }
  return body + "\n  </Plugins></Layout>";
}

// The menu of one city, over the City screen, in four forms: a city that can move up and down,
// the first city ("First", no "Move up"), the last ("Last", no "Move down") and the only one
// ("Alone", neither), so that the menu offers no move that would do nothing. The moves come last,
// so the other entries stand in the same place in every form.
const char* const kCityMenuForms[] = {"", "First", "Last", "Alone"};
std::string CityMenuLayout(const Frame& frame) {
  std::string body;
  for (const char* form : kCityMenuForms) {
    const bool first = form[0] == 'F' || form[0] == 'A', last = form[0] == 'L' || form[0] == 'A';
    body += PopupMenuLayout(frame, std::string("CityMenu") + form,
                            {{2030, "Show"}, {2020, "Start with this city"}, {2070, "Rename"}, {2080, "Weather sources"},
                             {2010, "Remove"}, {1050, "Move up", !first}, {1060, "Move down", !last}},
                            60);
  }
  return body;
}

// The city menu's form for the city it was opened on: the City screen answers "Dlg:MainCity"
// with "Yes" on its first row and "Dlg:LastCity" with "Yes" on its last.
std::string CityMenuForm(const std::string& suffix) {
  const auto use = [&](const char* form) { return "<UseLayout Name=\"CityMenu" + std::string(form) + suffix + "\"/>"; };
  return "<Condition Name=\"Dlg:MainCity\" Value=\"Yes\"><Condition Name=\"Dlg:LastCity\" Value=\"Yes\">" + use("Alone") +
         "</Condition><Default>" + use("First") + "</Default></Condition><Condition Name=\"Dlg:LastCity\" Value=\"Yes\">" +
         use("Last") + "</Condition><Default>" + use("") + "</Default>";
}

// The menus of the Weather page and of the City screen, opened by their right soft keys.
std::string WeatherMenuLayout(const Frame& frame) {
  return PopupMenuLayout(frame, "WeatherMenu", {{1003, "Update"}, {1001, "Weather sources"}, {1004, "Globe"}}, 120);
}

// The globe's menu, opened by its right soft key: its two options dialogs.
std::string GlobeMenuLayout(const Frame& frame) {
  return PopupMenuLayout(frame, "GlobeMenu", {{5001, "Globe options"}, {5005, "Sky and layers"}}, 120);
}

std::string CitiesMenuLayout(const Frame& frame) {
  return PopupMenuLayout(frame, "CitiesMenu", {{2000, "Add city"}, {1003, "Update all"}, {1001, "Options"}}, 120);
}

// The weather sources of one city: a row per listed source (at most ten) with its name and
// whether the city uses it; a tap makes the source the city's default, a hold opens its menu.
// "Done" (command 15) closes the screen, which stores what changed.
std::string SourcesLayout(const Frame& frame) {
  const std::string rowWidth = N(frame.width - 12), textWidth = N(frame.width - 24);
  std::string rows;
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i), top = std::to_string(30 + i * 44);
    const std::string condition = "<String Name=\"IntCondition\" Value=\"WS_Count>" + n + "\"/>";
    rows += "\n    <Plugin Name=\"Source" + n + "\" Class=\"Qor.LSP.Smart\" ID=\"" + std::to_string(5000 + i) +
            "\" BoundRect=\"6," + top + "," + rowWidth + ",42\">" + condition + AccentSelection() + "</Plugin>";
    rows += "\n    <Plugin Name=\"Name" + n + "\" Class=\"Qor.LSP.SmartText\" BoundRect=\"12," + top + "," + textWidth +
            ",22\"><Int Name=\"SelectionType\" Value=\"0\"/><Int Name=\"IsDynamic\" Value=\"1\"/><String Name=\"Control\" Value=\"WS_Name" +
            n + "\"/><String Name=\"Align\" Value=\"Left\"/><String Name=\"VAlign\" Value=\"Center\"/>" + condition + "</Plugin>";
    rows += "\n    <Plugin Name=\"Info" + n + "\" Class=\"Qor.LSP.SmartText\" BoldFont=\"n\" BoundRect=\"12," +
            std::to_string(30 + i * 44 + 21) + "," + textWidth + ",18\"><Int Name=\"SelectionType\" Value=\"0\"/><Int Name=\"IsDynamic\" Value=\"1\"/><String Name=\"Control\" Value=\"SourceInfo" +
            n + "\"/><String Name=\"Align\" Value=\"Left\"/><String Name=\"VAlign\" Value=\"Center\"/>" + condition + "</Plugin>";
    rows += "\n    <Plugin Name=\"Line" + n + "\" Class=\"Qor.LSP.Rect\" BoundRect=\"6," + std::to_string(30 + i * 44 + 43) +
            "," + rowWidth + ",1\"><Int Name=\"SelectionType\" Value=\"0\"/>" + condition +
            "<Int Name=\"LineColor\" Value=\"16777215\"/><Int Name=\"LineOpacity\" Value=\"60\"/></Plugin>";
  }
  return std::string("\n  <Layout Name=\"WeatherSources") + frame.suffix + "\"><Plugins Extends=\"Sky\">" +
         "\n    <Plugin Name=\"Title\" Class=\"Qor.LSP.SmartText\" BoundRect=\"10,2," + N(frame.width - 20) +
         ",24\"><Int Name=\"SelectionType\" Value=\"0\"/><String Name=\"Text\" Value=\"Weather sources\"/><String Name=\"Align\" Value=\"Left\"/></Plugin>" +
         rows + Bar(frame) + Button(frame, "Done", {15}, 0, frame.BarWidth() / 2, "Done", "LeftSoftKey") + "\n  </Plugins></Layout>";
}

// The menu of one source over the sources screen. The default source is used already and stays
// so until another one becomes the default: its menu only edits the code.
std::string SourceMenuLayout(const Frame& frame, const std::string& name, bool isDefault) {
  std::vector<MenuItem> items;
  if (!isDefault) items = {{4010, "Make default"}, {4020, "Use"}, {4030, "Do not use"}};
  items.push_back({4040, "Edit city code"});
  return PopupMenuLayout(frame, name, items, 80);
}

// A dialog's document: its layout for each frame, chosen by the screen (see FrameRules).
template <class MakeLayout>
std::string DocumentWithRules(const std::string& shared, MakeLayout make, const std::string& rules) {
  std::string body = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Layouts>\n  ") + kGeneral + shared;
  for (const Frame& frame : Frames()) body += make(frame);
  return body + rules + "\n</Layouts>";
}
template <class MakeLayout>
std::string Document(const std::string& shared, const std::string& layout, MakeLayout make) {
  return DocumentWithRules(shared, make, FrameRules(layout));
}

class CIndex {
 public:
  explicit CIndex(double scale) : m_scale(scale) {}
  int Px(int value) const { return static_cast<int>(std::lround(value * m_scale)); }
  void Int(const char* name, int value) { Append("<Int Name=\"%s\" Value=\"%d\"/>", name, value); }
  void Size(const char* name, int value) { Int(name, Px(value)); }
  void Rect(const char* name, int x, int y, int w, int h) {
    Append("<Rect Name=\"%s\" X=\"%d\" Y=\"%d\" Width=\"%d\" Height=\"%d\"/>", name, Px(x), Px(y), Px(w), Px(h));
  }
  void Font(const char* name, int height, bool bold) {
    Append("<Font Name=\"%s\" Face=\"Tahoma\" HeightPxl=\"%d\" Bold=\"%s\"/>", name, Px(height), bold ? "y" : "n");
  }
  std::string Text() const { return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<skin><item>\n" + m_text + "</item></skin>"; }

 private:
  template <class... Args>
  void Append(const char* format, Args... args) {
    char line[256];
    std::snprintf(line, sizeof line, format, args...);
    m_text += "  ";
    m_text += line;
    m_text += "\n";
  }
  double m_scale;
  std::string m_text;
};

}  // namespace

// A highlighted menu entry or chosen row: white text on the accent (40, 86, 153), solid, as the
// platform's pop-up menus and lists show theirs (7.3:1; the engine's usual white wash gives about
// 4:1 over the menu's blue and 3.8:1 to 4.4:1 over the sky).
std::string AccentSelection() {
  return "<Int Name=\"SelectionColor\" Value=\"" + N(40 | 86 << 8 | 153 << 16) +
         "\"/><Int Name=\"SelectionOpacity\" Value=\"255\"/>";
}

const std::vector<Frame>& Frames() {
  static const std::vector<Frame> frames{kPortrait, kLandscape, kSquare, kSmallSquare, kTall};
  return frames;
}

// The landscape layout is taken on a screen of 320 x 240 units (320 x 240 at 96 dpi, 640 x 480
// at 192), the square one on 240 x 240 units (240 x 240, 320 x 320 at 128 dpi, 480 x 480 at 192),
// the small square one on 235 x 235 (320 x 320 at 131 dpi, rounded), the tall one on 240 x 400 units
// (480 x 800 at 192 dpi), the portrait one elsewhere.
std::string FrameRules(const std::string& layout) {
  return FrameRulesChoosing([&](const std::string& suffix) { return "<UseLayout Name=\"" + layout + suffix + "\"/>"; });
}

std::string FrameRulesChoosing(const std::function<std::string(const std::string& suffix)>& choose) {
  const auto rule = [&](int width, int height, const Frame& frame) {
    return "<ScreenCondition Width=\"" + N(width) + "\" Height=\"" + N(height) + "\">" + choose(frame.suffix) + "</ScreenCondition>";
  };
  return "\n  <Rules>" + rule(320, 240, kLandscape) + rule(240, 240, kSquare) + rule(235, 235, kSmallSquare) +
         rule(240, 400, kTall) + "<Default>" + choose("") + "</Default></Rules>";
}

std::string SoftKeyBar(const Frame& frame, int leftCommand, const std::string& left, const char* rightPopup,
                       const std::string& right) {
  return BottomBar(frame, {leftCommand}, left, {0, rightPopup}, right);
}

std::vector<std::pair<std::string, std::string>> Layouts() {
  const auto menu = [](const char* name, bool isDefault) {
    return [=](const Frame& frame) { return SourceMenuLayout(frame, name, isDefault); };
  };
  return {{"Weather", Document(SkyLayout(), "Weather", WeatherLayout)},
          {"WeatherDetails", Document(SkyLayout(), "WeatherDetails", DetailsLayout)},
          {"WeatherDetailsList", Document("", "WeatherDetailsList", DetailsListLayout)},
          {"City", Document(SkyLayout(), "City", CityLayout)},
          {"CityMenu", DocumentWithRules("", CityMenuLayout, FrameRulesChoosing(CityMenuForm))},
          {"CitiesMenu", Document("", "CitiesMenu", CitiesMenuLayout)},
          {"WeatherMenu", Document("", "WeatherMenu", WeatherMenuLayout)},
          {"GlobeMenu", Document("", "GlobeMenu", GlobeMenuLayout)},
          {"WeatherSources", Document(SkyLayout(), "WeatherSources", SourcesLayout)},
          {"WSMenu", Document("", "WSMenu", menu("WSMenu", false))},
          {"DefaultWSMenu", Document("", "DefaultWSMenu", menu("DefaultWSMenu", true))}};
}

std::string SkinIndex(double scale) {
  CIndex index(scale);
  index.Int("BackgrdOpacity", 200);
  // the Weather page's header: the condition at the left, the temperature, the city, the age
  // of the forecast and the city's place among the favourites at the right
  index.Size("MH_Height", 96);
  index.Font("MH_TempFont", 34, true);
  index.Font("MH_CityNameFont", 15, true);
  index.Font("MH_UpdatedFont", 11, false);
  index.Rect("MH_IconRect", 4, 6, 76, 76);
  index.Rect("MH_TempRect", 84, 4, 150, 40);
  index.Rect("MH_TempRectL", 84, 4, 230, 40);
  index.Rect("MH_CityNameRect", 84, 44, 150, 20);
  index.Rect("MH_CityNameRectL", 84, 44, 230, 20);
  index.Rect("MH_UpdatedRect", 84, 64, 150, 14);
  index.Rect("MH_UpdatedRectL", 84, 64, 230, 14);
  index.Rect("MH_CityCountRect", 84, 78, 150, 14);
  index.Rect("MH_CityCountRectL", 84, 78, 230, 14);
  // a following day: icon, weekday, highest and lowest temperature
  index.Size("MD_Height", 38);
  index.Font("MD_DayNameFont", 14, false);
  index.Font("MD_TempFont", 15, true);
  index.Rect("MD_IconRect", 6, 2, 34, 34);
  index.Rect("MD_IconRectL", 6, 2, 34, 34);
  index.Rect("MD_DayRect", 48, 0, 110, 38);
  index.Rect("MD_TempRect", 124, 0, 110, 38);
  index.Rect("MD_TempRectL", 204, 0, 110, 38);
  // the provider row under the forecast
  index.Font("MP_Font", 14, true);
  // the details screen's header: the city and the day's date
  index.Size("DH_Height", 46);
  index.Font("DH_CityNameFont", 15, true);
  index.Rect("DH_CityNameRect", 8, 3, 224, 20);
  index.Rect("DH_DateRect", 8, 23, 224, 20);
  index.Rect("DH_DateRectL", 8, 23, 304, 20);
  // a quarter of the day: its name and values at the left of the temperatures
  index.Size("DP_Height", 76);
  index.Font("DP_PartNameFont", 12, false);
  index.Font("DP_TempFont", 16, true);
  index.Rect("DP_IconRect", 4, 18, 40, 40);
  index.Rect("DP_PartNameRect", 50, 2, 120, 18);
  index.Rect("DP_PartValueRect", 50, 22, 130, 16);
  index.Rect("DP_PartValueRectL", 50, 22, 194, 16);
  index.Rect("DP_TempRect", 170, 12, 64, 24);
  index.Size("DP_PartValueStep", 16);
  index.Size("DP_TempStep", 26);
  return index.Text();
}

}  // namespace nimbraskin
