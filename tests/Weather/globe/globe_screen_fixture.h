// A device for tests of the globe screen: a "Globe" skin drawn here (a surface whose six faces
// have colours of their own, a country image with two countries, markers, bubble and zoom
// control), a layout with the "Globe" plugin opened through the layout engine, a list of cities,
// weather layers and a clock of the test's own.
#pragma once

#include "dialog_fixture.h"
#include "globe_screen_plugin.h"
#include "scripted_input.h"

#include <vector>

namespace globe_test {

// Face colours of the test surface (RGB565), in face order.
extern const WORD kFaceColours[6];
constexpr WORD kMarkerColour = 0xF800;    // red
constexpr WORD kSelectedColour = 0xFFE0;  // yellow
constexpr WORD kBubbleColour = 0x0010;    // dark blue
constexpr WORD kFlagColour = 0xFD20;      // orange, the flag "de" (30 x 20)
constexpr WORD kDefaultFlagColour = 0x07E0;  // green, "DefaultFlag" (30 x 20) for a country without one
constexpr int kFace = 64;
// The country of the front face's left half (number 1 in map.dat) and of its right half (2).
constexpr DWORD kWestCountry = 214, kEastCountry = 82;

class CListedCities : public qor::globe::IGlobeCities {
 public:
  explicit CListedCities(std::vector<qor::globe::GlobeCity>* cities) : m_cities(cities) {}
  int Count() override { return static_cast<int>(m_cities->size()); }
  bool Get(int index, qor::globe::GlobeCity& city) override {
    if (index < 0 || index >= Count()) return false;
    city = (*m_cities)[index];
    return true;
  }

 private:
  std::vector<qor::globe::GlobeCity>* m_cities;
};

class CFakeLayers : public qor::globe::IGlobeWeatherLayers {
 public:
  bool Select(DWORD height, int kind) override {
    selected.push_back({height, kind});
    return true;
  }
  bool NextFrame(CBitmapBufferPtr& frame, SYSTEMTIME& time) override;
  bool IsBusy() const override { return busy; }
  void GetProgress(DWORD& r, DWORD& t) const override { r = received, t = total; }
  bool GetLayerTime(DWORD, int kind, SYSTEMTIME& time) override;
  void ForceUpdate() override { ++forced; }
  int CurrentKind() const override { return kind; }
  DWORD CurrentHeight() const override { return height; }
  void Advise(qor::globe::IGlobeLayerListener* l) override { listener = l; }
  void Unadvise(qor::globe::IGlobeLayerListener* l) override {
    if (listener == l) listener = nullptr;
  }

  std::vector<std::pair<DWORD, int>> selected;
  std::vector<CBitmapBufferPtr> frames;  // handed out round and round
  SYSTEMTIME frameTime{2026, 12, 0, 13, 6, 0, 0, 0};
  size_t next = 0;
  bool busy = false;
  DWORD received = 0, total = 0;
  int kind = 0;
  DWORD height = 0;
  int forced = 0;
  SYSTEMTIME layerTimes[4]{};
  qor::globe::IGlobeLayerListener* listener = nullptr;
};

// A city in minutes of arc.
qor::globe::GlobeCity City(DWORD id, const char16_t* name, double latitude, double longitude, DWORD country = 0,
                           const char16_t* shortCountry = u"");

class GlobeScreenTest : public layout_test::DialogTest {
 protected:
  GlobeScreenTest();
  ~GlobeScreenTest() override;

  // Writes the skin (without the items named in `leaveOut`) and opens the "Globe" layout at the
  // screen size; the plugin or null.
  qor::globe::CBaseGlobeScreenPlugin* Open(int width = 240, int height = 320, int dpi = 96,
                                           const std::vector<std::string>& leaveOut = {});
  // The "Globe" skin (without the items named in `leaveOut`), for a layout of the test's own.
  void WriteGlobeSkin(const std::vector<std::string>& leaveOut = {});
  // Opens a layout document of the test's own with the skins already in place.
  qor::globe::CBaseGlobeScreenPlugin* OpenGlobeLayout(const std::string& layoutXml, int width, int height, int dpi);
  // Paints the dialog and returns its picture.
  const CBitmapBuffer& PaintDialog();
  void Tick(int count = 1, DWORD step = qor::globe::kGlobeTickMs);
  // A drag record through the layout engine; true when somebody took it.
  bool Pen(POINT down, POINT current, bool released);
  void SetLock(DWORD value);

  DWORD now_ = 100000;
  bool useFakeLayers_ = true;
  std::vector<qor::globe::GlobeCity> cities_;
  CFakeLayers layers_;
  layout_test::CScriptedInput input_;
  CComPtr<layout_test::CRecordingDialog> object_;
  CRefPtr<XmlLayouts::CDialogManager> manager_;
  CRefPtr<XmlLayouts::CDialogContent> content_;
  qor::globe::CBaseGlobeScreenPlugin* globe_ = nullptr;
  std::vector<std::string> log_;
};

}  // namespace globe_test
