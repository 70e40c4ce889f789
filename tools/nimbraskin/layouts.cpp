#include "layouts.h"

#include <cmath>
#include <cstdio>

namespace nimbraskin {
namespace {

const char kGeneral[] =
    R"(<General Skin="Weather" MiddleSkin="WeatherMiddle" DoubleSkin="WeatherDouble"><ScrollY Value="Auto"/>
    <DefaultFont Face="Tahoma" HeightPxl="13" Color="FFFFFF"/></General>)";

// The page's sky: a night blue behind everything, lighter in bands towards the top, where the
// header row stands. Plain colours, so the look does not depend on the device's theme.
const char kSky[] = R"(
  <Layout Name="Sky"><Plugins>
    <Plugin Name="Sky" Class="Qor.LSP.Rect" BoundRect="0,0,480,800"><Int Name="LineColor" Value="4728852"/><Int Name="LineOpacity" Value="255"/></Plugin>
    <Plugin Name="Band1" Class="Qor.LSP.Rect" BoundRect="0,0,480,24"><Int Name="LineColor" Value="10049064"/><Int Name="LineOpacity" Value="255"/></Plugin>
    <Plugin Name="Band2" Class="Qor.LSP.Rect" BoundRect="0,24,480,24"><Int Name="LineColor" Value="9063718"/><Int Name="LineOpacity" Value="255"/></Plugin>
    <Plugin Name="Band3" Class="Qor.LSP.Rect" BoundRect="0,48,480,24"><Int Name="LineColor" Value="8078372"/><Int Name="LineOpacity" Value="255"/></Plugin>
    <Plugin Name="Band4" Class="Qor.LSP.Rect" BoundRect="0,72,480,24"><Int Name="LineColor" Value="7093026"/><Int Name="LineOpacity" Value="255"/></Plugin>
  </Plugins></Layout>)";

// The Weather page: the list of the city's rows on the sky.
const char kWeather[] = R"(
  <Layout Name="Weather"><Plugins Extends="Sky">
    <Plugin Name="List" Class="Qor.LSP.ScrollList" BoundRect="0,0,240,0"/>
  </Plugins></Layout>)";

// A layout document whose rules always choose `layout`.
std::string Document(const std::string& body, const std::string& layout) {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Layouts>\n  ") + kGeneral + body +
         "\n  <Rules><Default><UseLayout Name=\"" + layout + "\"/></Default></Rules>\n</Layouts>";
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

std::vector<std::pair<std::string, std::string>> Layouts() {
  return {{"Weather", Document(std::string(kSky) + kWeather, "Weather")}};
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
  return index.Text();
}

}  // namespace nimbraskin
