/*
 * Builds the demo's files and the dialog object behind them. WriteSampleFiles merges the two
 * layouts into one archive and draws the skin's pictures into RGBA buffers, turning each into a
 * bitmap entry of a second archive; both go under the skins folder. CDemoDialog serves the scroll
 * list its rows, answers the dynamic "Status" text from the "Unit" and "Details" values, and hands
 * each command event to onCommand before its base class sees it. InstallEngine must run before a
 * dialog manager is made, and RemoveEngine undoes it in reverse order.
 */
#include "sample_dialog.h"
#include "factories.h"
#include "control_plugins.h"
#include "skin_packer.h"
#include "zip_builder.h"

#include <fstream>
#include <functional>

namespace layoutdemo {

namespace {

using namespace XmlLayouts;

// The layout: a gradient background, a framed panel with text, check box and radio buttons,
// separators, a list of rows, a form with its own two buttons, a clock, a scroll bar and a soft
// key bar of two menu buttons and a launcher.
const char kDemoLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Layouts>
  <General Skin="Demo"><ScrollY Value="Auto"/>
    <DefaultFont Face="Tahoma" HeightPxl="13" Color="FFFFFF"/></General>
  <Layout Name="Demo"><Plugins>
    <Plugin Name="Back" Class="Qor.LSP.GradBackground"><Int Name="NoBackgrd" Value="1"/></Plugin>
    <Plugin Name="Plain" Class="Qor.LSP.SimpleBackgrd" BoundRect="0,0,240,22"><Int Name="BackgrdColor" Value="4210752"/></Plugin>
    <Plugin Name="Left" Class="Qor.LSP.Menu" BoundRect="0,266,80,28"><Int Name="Image" Value="0"/><Int Name="LeftSoftKey" Value="1"/><Int Name="Position" Value="1"/></Plugin>
    <Plugin Name="Tab2" Class="Qor.LSP.Launcher" BoundRect="80,266,80,28"><String Name="Icons" Value="Tabs"/><Int Name="ImageID" Value="1"/><String Name="Label" Value=""/><Int Name="Command" Value="1004"/><Int Name="Position" Value="1"/></Plugin>
    <Plugin Name="Right" Class="Qor.LSP.Menu" BoundRect="160,266,80,28"><Int Name="Image" Value="2"/><Int Name="RightSoftKey" Value="1"/><Int Name="Position" Value="1"/></Plugin>
    <Plugin Name="Title" Class="Qor.LSP.SmartText" BoundRect="4,2,200,18"><Int Name="SelectionType" Value="0"/><String Name="Text" Value="Layout engine demo"/><String Name="Align" Value="Left"/></Plugin>
    <Plugin Name="Clock" Class="Qor.LSP.Time" BoundRect="190,2,46,18"><Int Name="SelectionType" Value="0"/><Int Name="Position" Value="1"/></Plugin>
    <Plugin Name="Panel" Class="Qor.LSP.FrameWithBackground" BoundRect="6,28,228,98"><Int Name="BackgroundColor" Value="10485760"/></Plugin>
    <Plugin Name="Check" Class="Qor.LSP.CheckBox" ID="5001" BoundRect="14,36,210,20"><String Name="Text" Value="Show details"/><String Name="Control" Value="Details"/></Plugin>
    <Plugin Name="RadioA" Class="Qor.LSP.RadioButton" ID="1" BoundRect="14,60,100,20"><String Name="Text" Value="Celsius"/><String Name="Control" Value="Unit"/><Int Name="Select" Value="1"/></Plugin>
    <Plugin Name="RadioB" Class="Qor.LSP.RadioButton" ID="2" BoundRect="120,60,100,20"><String Name="Text" Value="Fahrenheit"/><String Name="Control" Value="Unit"/></Plugin>
    <Plugin Name="Status" Class="Qor.LSP.SmartText" BoundRect="14,84,210,36"><Int Name="SelectionType" Value="0"/><Int Name="IsDynamic" Value="1"/><String Name="Control" Value="Status"/><String Name="Text" Value="No status"/><String Name="Align" Value="Left"/></Plugin>
    <Plugin Name="Line" Class="Qor.LSP.Separator" BoundRect="6,130,228,3"/>
    <Plugin Name="Rows" Class="Qor.LSP.ScrollList" BoundRect="6,136,228,0"/>
    <Plugin Name="Etch" Class="Qor.LSP.GradientSeparator" BoundRect="6,138,228,4"/>
    <Plugin Name="Form" Class="Qor.LSP.SmartForm" BoundRect="6,146,228,44"/>
    <Plugin Name="Box" Class="Qor.LSP.Rect" BoundRect="6,196,228,40"><Int Name="LineColor" Value="16777215"/><Int Name="LineOpacity" Value="160"/><Int Name="BorderOnly" Value="1"/><Int Name="BorderSize" Value="2"/></Plugin>
    <Plugin Name="Note" Class="Qor.LSP.SmartText" BoundRect="12,200,216,32"><Int Name="SelectionType" Value="0"/><String Name="Text" Value="Arrows move the selection, Enter or a tap activates; drag to scroll."/></Plugin>
    <Plugin Name="Bar" Class="Qor.LSP.ScrollBar"/>
  </Plugins></Layout>
  <Rules><Default><UseLayout Name="Demo"/></Default></Rules>
</Layouts>)";

// Stored as "Form.xml" beside "Demo.xml"; its two launchers send commands 1003 and 1002, which
// main's onCommand turns into transition 2 and transition 0.
const char kInnerLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Layouts>
  <General Skin="Demo"><DefaultFont Face="Tahoma" HeightPxl="12" Color="FFFFFF"/></General>
  <Layout Name="Inner"><Plugins>
    <Plugin Name="Frame" Class="Qor.LSP.Frame" BoundRect="0,0,228,44"/>
    <Plugin Name="Update" Class="Qor.LSP.Launcher" BoundRect="8,8,100,28"><String Name="Label" Value="Update"/><Int Name="Command" Value="1003"/><String Name="Key" Value="u"/></Plugin>
    <Plugin Name="Cities" Class="Qor.LSP.Launcher" BoundRect="120,8,100,28"><String Name="Label" Value="Cities"/><Int Name="Command" Value="1002"/></Plugin>
  </Plugins></Layout>
  <Rules><Default><UseLayout Name="Inner"/></Default></Rules>
</Layouts>)";

// Every bitmap named here is written by WriteSampleFiles under the same file name; "TabIcons" and
// "Tabs" share one picture and mask.
const char kIndex[] = R"(<?xml version="1.0" encoding="utf-8"?>
<skin><item>
  <Int Name="BackgrdOpacity" Value="200"/>
  <Int Name="TabIconHeight" Value="16"/>
  <Int Name="TabsHeight" Value="16"/>
  <Bitmap Name="Frame" Image="Frame.bmp" Mask="Frame_m.bmp"/>
  <Bitmap Name="Border" Image="Border.bmp" Mask="Border_m.bmp"/>
  <Bitmap Name="Separator" Image="Separator.bmp" Mask="Separator_m.bmp"/>
  <Bitmap Name="TabIcons" Image="Tabs.bmp" Mask="Tabs_m.bmp"/>
  <Bitmap Name="Tabs" Image="Tabs.bmp" Mask="Tabs_m.bmp"/>
  <Bitmap Name="TabSelection" Image="TabSelection.bmp" Mask="TabSelection_m.bmp"/>
</item></skin>)";

// RGBA pixels, four bytes each, row after row; Set needs 0 <= x < width and 0 <= y < height and
// takes opaque alpha unless told otherwise.
struct Picture {
  int width, height;
  std::vector<uint8_t> rgba;
  void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    // For a 15-wide picture, pixel (2, 1) starts at byte (1 * 15 + 2) * 4 = 68.
    uint8_t* p = &rgba[(y * width + x) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
  }
};

// Every byte starts at zero, so a pixel never Set keeps alpha 0, and MaskOf turns it black.
Picture Blank(int width, int height) { return Picture{width, height, std::vector<uint8_t>(width * height * 4, 0)}; }

// A 15 x 15 nine-cell frame: rounded light corners, light edges, a dark blue inside.
void FramePictures(Picture& picture, Picture& mask) {
  picture = Blank(15, 15);
  mask = Blank(15, 15);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x) {
      const bool edge = x == 0 || y == 0 || x == 14 || y == 14;
      const bool corner = (x == 0 || x == 14) && (y == 0 || y == 14);
      picture.Set(x, y, edge ? 200 : 20, edge ? 220 : 40, edge ? 255 : 110);
      // Only the four corner pixels are masked out, which gives the rounded look; the rest of the
      // frame shows fully.
      mask.Set(x, y, corner ? 0 : 255, corner ? 0 : 255, corner ? 0 : 255);
    }
}

// Strips of 16 x 16 cells: the check box (empty, ticked), the radio button (chosen, not) and
// three tab icons (a sun, a globe-like ring and a cross).
Picture StripOf(int cells, const std::function<bool(int cell, int x, int y, uint8_t rgb[3])>& paint) {
  // Cells are stacked downwards, cell k taking rows 16k to 16k + 15, so a strip of 3 cells is 16 x
  // 48.
  Picture picture = Blank(16, 16 * cells);
  for (int cell = 0; cell < cells; ++cell)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        uint8_t rgb[3] = {0, 0, 0};
        // Pixels for which paint returns false stay transparent.
        if (paint(cell, x, y, rgb)) picture.Set(x, cell * 16 + y, rgb[0], rgb[1], rgb[2]);
      }
  return picture;
}

Picture MaskOf(const Picture& picture) {
  Picture mask = Blank(picture.width, picture.height);
  for (int i = 0; i < picture.width * picture.height; ++i) {
    const uint8_t a = picture.rgba[i * 4 + 3];
    // The mask's grey is the picture's alpha: painted pixels become white (255), unpainted ones
    // black (0); the mask itself is always opaque.
    mask.rgba[i * 4] = mask.rgba[i * 4 + 1] = mask.rgba[i * 4 + 2] = a;
    mask.rgba[i * 4 + 3] = 255;
  }
  return mask;
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // Parent folders are made first so that the stream can open a file in a folder that does not yet
  // exist.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies the characters without the terminating null.
std::vector<uint8_t> Text(const char* text) { return std::vector<uint8_t>(text, text + std::char_traits<char>::length(text)); }

}  // namespace

void WriteSampleFiles(const std::filesystem::path& programFolder, const std::string& extraPlugins) {
  const std::filesystem::path skins = programFolder / "skins" / "default";
  const auto zip = [](const std::vector<zipwrite::ZipEntry>& entries) {
    return zipwrite::BuildZip(entries, "", [](int i) { return static_cast<uint8_t>(i * 13 + 5); });
  };
  std::string demo = kDemoLayout;
  // The "Bar" plugin line is always present in kDemoLayout, so the extra elements land just before
  // it; an empty string leaves the layout as it is.
  demo.insert(demo.find("    <Plugin Name=\"Bar\""), extraPlugins);
  WriteFile(skins / "layouts.dat", zip({{"Demo.xml", std::vector<uint8_t>(demo.begin(), demo.end())},
                                        {"Form.xml", Text(kInnerLayout)}}));

  Picture frame, frameMask;
  FramePictures(frame, frameMask);
  // Tests whether (x, y) lies within the squared radius r2 of the cell's centre (8, 8): with r2 =
  // 42, (14, 8) is inside (36) and (15, 8) is not (49).
  const auto disc = [](int x, int y, int r2) { return (x - 8) * (x - 8) + (y - 8) * (y - 8) <= r2; };
  const Picture check = StripOf(2, [&](int cell, int x, int y, uint8_t rgb[3]) {
    const bool border = x == 1 || y == 1 || x == 14 || y == 14;
    // Two strokes on the ticked cell: down from (4, 8) to (7, 11), then up from (7, 11) to (12,
    // 6).
    const bool tick = cell == 1 && ((x >= 4 && x <= 7 && y == x + 4) || (x >= 7 && x <= 12 && y == 18 - x));
    // Inside the border the box is dark (40); the outer ring at 0 and 15 stays transparent.
    if (!border && !tick) return x > 1 && x < 14 && y > 1 && y < 14 ? (rgb[0] = rgb[1] = rgb[2] = 40, true) : false;
    rgb[0] = rgb[1] = rgb[2] = 240;
    return true;
  });
  const Picture radio = StripOf(2, [&](int cell, int x, int y, uint8_t rgb[3]) {
    // Outside r2 = 42 stays transparent; a light ring lies between r2 30 and 42 around a dark
    // inside, and only cell 0 gets the bright dot of r2 12.
    if (!disc(x, y, 42)) return false;
    const bool dot = cell == 0 && disc(x, y, 12);
    rgb[0] = rgb[1] = rgb[2] = dot ? 250 : disc(x, y, 30) ? 40 : 220;
    return true;
  });
  const Picture tabs = StripOf(3, [&](int cell, int x, int y, uint8_t rgb[3]) {
    // Cell 0 is a filled disc, cell 1 the ring between r2 16 and 49, and cell 2 two diagonals,
    // each two pixels thick.
    if (cell == 0) return disc(x, y, 30) ? (rgb[0] = 255, rgb[1] = 210, rgb[2] = 40, true) : false;
    if (cell == 1) return disc(x, y, 49) && !disc(x, y, 16) ? (rgb[0] = 80, rgb[1] = 180, rgb[2] = 255, true) : false;
    return (x == y || x == 15 - y || x == y + 1 || x + 1 == 15 - y) ? (rgb[0] = 255, rgb[1] = 90, rgb[2] = 90, true) : false;
  });
  Picture separator = Blank(9, 3), separatorMask = Blank(9, 3);
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < 3; ++y) {
      // Only the red channel is set, brighter on the middle row; the mask dims the two end columns
      // to 90.
      separator.Set(x, y, y == 1 ? 230 : 120, 0, 0);
      const uint8_t a = (x == 0 || x == 8) ? 90 : 255;
      separatorMask.Set(x, y, a, a, a);
    }
  Picture selection = Blank(72, 24), selectionMask = Blank(72, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 72; ++x) {
      selection.Set(x, y, 255, 0, 0);
      // The mask's grey rises 4 a row, from 40 on the top row to 132 on the bottom one (40 + 23 *
      // 4).
      const uint8_t a = static_cast<uint8_t>(40 + y * 4);
      selectionMask.Set(x, y, a, a, a);
    }
  Picture border = Blank(8 * 4, 4), borderMask = Blank(8 * 4, 4);
  // The 32 x 4 picture is walked as 128 pixels in a row, so i / 32 is the row: rows 0 and 3 get
  // full mask, the middle two 120.
  for (int i = 0; i < 32 * 4; ++i) {
    border.rgba[i * 4] = 150, border.rgba[i * 4 + 1] = 150, border.rgba[i * 4 + 2] = 170, border.rgba[i * 4 + 3] = 255;
    borderMask.rgba[i * 4] = borderMask.rgba[i * 4 + 1] = borderMask.rgba[i * 4 + 2] = (i / 32 == 0 || i / 32 == 3) ? 255 : 120;
    borderMask.rgba[i * 4 + 3] = 255;
  }
  // Stays all zero and is written only as "Background_m".
  Picture background = Blank(4, 4);

  // The index goes first, followed by each bitmap in the order written.
  std::vector<zipwrite::ZipEntry> entries{{"Index.xml", Text(kIndex)}};
  const auto picture = [&](const char* name, const Picture& p) {
    // picture stores through the RGB 5-6-5 writer and grey through the mask writer; both read the
    // same RGBA buffer.
    entries.emplace_back(std::string(name) + ".bmp", skinpack::WriteRgb565Bmp(p.width, p.height, p.rgba));
  };
  const auto grey = [&](const char* name, const Picture& p) {
    entries.emplace_back(std::string(name) + ".bmp", skinpack::WriteMaskBmp(p.width, p.height, p.rgba));
  };
  picture("Frame", frame);
  grey("Frame_m", frameMask);
  picture("Border", border);
  grey("Border_m", borderMask);
  picture("CheckBox", check);
  grey("CheckBox_m", MaskOf(check));
  picture("RadioButton", radio);
  grey("RadioButton_m", MaskOf(radio));
  picture("Tabs", tabs);
  grey("Tabs_m", MaskOf(tabs));
  grey("Separator", separator);
  grey("Separator_m", separatorMask);
  grey("TabSelection", selection);
  grey("TabSelection_m", selectionMask);
  grey("Background_m", background);
  WriteFile(skins / "Demo.dat", zip(entries));
}

namespace {

// A list row: a label and a coloured bar.
class CDemoRow : public CListItem {
 public:
  // The count starts at 0 and the row deletes itself when a Release brings it back to 0, so
  // whoever takes a row must AddRef it.
  CDemoRow(int index, bool selectable) : m_index(index), m_selectable(selectable) {}
  ULONG AddRef() override { return ++m_count; }
  ULONG Release() override {
    const ULONG left = --m_count;
    if (left == 0) delete this;
    return left;
  }
  HRESULT OnActivated() override { return S_OK; }
  // Selectable rows answer S_FALSE, the one that is not answers E_FAIL.
  HRESULT OnClick(int, const RECT*, const POINT*) override { return m_selectable ? S_FALSE : E_FAIL; }
  // Every row is 22 high, whatever width or index it is asked about.
  int GetHeight(int, int) override { return 22; }
  BOOL IsSelectable(int) override { return m_selectable; }
  HRESULT Paint(CBitmapBuffer* image, HDC dc, int state, const RECT* rect) override {
    // A 6-wide bar inset 2 from the row's left, top and bottom, in one colour for selectable rows
    // and another for the rest.
    CBitmapBuffer::FillRect(*image, rect->left + 2, rect->top + 2, 6, rect->bottom - rect->top - 4,
                            m_selectable ? 0x40C040 : 0x808080, 255);
    // State 2 lays a translucent white wash (opacity 90) over the whole row, under the text.
    if (state == 2)
      CBitmapBuffer::FillRect(*image, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, 0xFFFFFF, 90);
    CBitmapBuffer::FillRect(*image, rect->left, rect->bottom - 1, rect->right - rect->left, 1, 0xFFFFFF, 60);
    char16_t text[40];
    // Rows are numbered from 1, so index 2 reads "Row 3 (not selectable)".
    swprintf(text, 40, m_selectable ? u"Row %d" : u"Row %d (not selectable)", m_index + 1);
    RECT area = *rect;
    // The text starts 14 in, past the bar, which ends 8 from the left.
    area.left += 14;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, 0xFFFFFF);
    DrawTextW(dc, text, -1, &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    return S_OK;
  }
  HRESULT Attach(IDialogManager*, IDialogSite*) override { return S_OK; }
  HRESULT SetContext(IDialogPluginCtx*) override { return S_OK; }

 private:
  int m_index;
  bool m_selectable;
  ULONG m_count = 0;
};

}  // namespace

// "Details" starts at 1, so the status text reads "details shown" until the value changes.
CDemoDialog::CDemoDialog() { Values().SetInt(u"Details", 1); }

HRESULT CDemoDialog::QueryService(REFIID iid, void** out) {
  // The dialog itself answers the scroll list's request for its parent, adding a reference for the
  // caller; any other service goes to the base class.
  if (qor::com::SameIid(iid, IID_IScrollListParent)) {
    IScrollListParent* parent = this;
    parent->AddRef();
    *out = parent;
    return S_OK;
  }
  return CDialogWithControls::QueryService(iid, out);
}

HRESULT CDemoDialog::FillList(IListItemSink* list, LPARAM) {
  // Eight rows, of which only index 2 cannot be selected; each is handed over new, with a count of
  // 0.
  for (int i = 0; i < 8; ++i) list->AddItem(new CDemoRow(i, i != 2));
  return S_OK;
}

HRESULT CDemoDialog::GetString(LPCWSTR name, BSTR* value) {
  *value = nullptr;
  // Only "Status" gets text; any other name answers S_FALSE with a null string.
  if (wcscmp(name, u"Status") != 0) return S_FALSE;
  // Starting at 0 means that, if GetInt leaves them unset, the text falls back to Celsius and
  // hidden.
  UINT unit = 0, details = 0;
  Values().GetInt(u"Unit", &unit);
  Values().GetInt(u"Details", &details);
  char16_t text[80];
  // Only unit 2 (the second radio button's ID) reads as Fahrenheit: Unit 2 with Details 0 gives
  // "Unit Fahrenheit, details hidden".
  swprintf(text, 80, u"Unit %s, details %s", unit == 2 ? u"Fahrenheit" : u"Celsius", details ? u"shown" : u"hidden");
  *value = SysAllocString(text);
  return S_OK;
}

HRESULT CDemoDialog::OnEvent(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) {
  // The callback runs first and the event then still reaches the base class, so commands keep
  // their usual handling too.
  if (code == DIALOG_EVENT_COMMAND && onCommand) onCommand(static_cast<int>(parameter));
  return CDialogWithControls::OnEvent(info, code, parameter, record);
}

void InstallEngine() {
  SetSkinFactory(new CUniformSkinFactoryImpl);
  SetPluginFactory(new CPluginFactoryImpl);
  SetEnvironmentFactory(new CEnviromentFactoryImpl);
  SetDialogScriptFactory(new CDialogScriptFactoryImpl);
  // Only clock index 0 has a time, the device's local time; any other index answers false.
  SetFavouriteTimeSource([](int index, SYSTEMTIME& time) {
    if (index != 0) return false;
    GetLocalTime(&time);
    return true;
  });
}

void RemoveEngine() {
  // Undoes InstallEngine in reverse order, the time source first.
  SetFavouriteTimeSource(nullptr);
  ClearDialogScriptFactory();
  ClearEnvironmentFactory();
  ClearPluginFactory();
  ClearSkinFactory();
}

}  // namespace layoutdemo
