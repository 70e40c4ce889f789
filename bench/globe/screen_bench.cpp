// The globe screen on the 192-dpi skin made at build time, 480 x 640: a whole frame as the screen
// draws it (background, sphere with night, halo, five city markers, their labels and a bubble),
// turned a little each time at full resolution, and as the screen draws it while it is dragged,
// and the surface recomposed for a layer change (the 3072 x 512 planet image copied, a cloud
// layer blended over it, a country reddened) and for each frame of the temperature layer.
#include "globe_screen_plugin.h"
#include "globe_screen_setup.h"
#include "temp_device.h"
#include "test_paths.h"
#include "weather_layers.h"

#include "config/app_path.h"
#include "config/client_config.h"
#include "dialog_manager.h"
#include "dialog_with_controls.h"
#include "factories.h"
#include "screen_facts.h"
#include "zip_builder.h"

#include <benchmark/benchmark.h>

#include <win/device_paths.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using namespace qor::globe;

class CFixedCities : public IGlobeCities {
 public:
  int Count() override { return 5; }
  bool Get(int index, GlobeCity& city) override {
    static const struct { const char16_t* name; int lat, lon; } kCities[5] = {
        {u"London", 51 * 60, 0}, {u"Paris", 48 * 60 + 51, 2 * 60 + 21}, {u"Rome", 41 * 60 + 54, 12 * 60 + 30},
        {u"Cairo", 30 * 60 + 2, 31 * 60 + 14}, {u"Lagos", 6 * 60 + 27, 3 * 60 + 24}};
    if (index < 0 || index >= 5) return false;
    city = GlobeCity{};
    city.id = static_cast<DWORD>(index + 1);
    city.name = kCities[index].name;
    city.latitude = kCities[index].lat;
    city.longitude = kCities[index].lon;
    city.countryId = 0;
    return true;
  }
};

class ScreenFixture {
 public:
  ScreenFixture() {
    SetUpGlobeScreen();
    GetClientConfig().m_dwGlobeOptions = GLOBE_OPTION_NIGHT;
    GetClientConfig().m_dwGlobeCitiesOptions = 1;
    object = new XmlLayouts::CDialogWithControls;
    XmlLayouts::CDialogManager* made = nullptr;
    XmlLayouts::CreateDialogManager(&made);
    manager = made;
    made->Release();
    manager->Resize(480, 640);
    manager->OpenDialog(u"Globe", DIALOG_PUSH_CLEAR, object.Get());
    const auto top = manager->Stack().Top();
    const int index = top ? top->FindEntry(u"Globe") : -1;
    globe = index < 0 ? nullptr : dynamic_cast<CBaseGlobeScreenPlugin*>(top->GetEntry(index).plugin.Get());
    if (globe) {
      globe->SetCities(std::make_unique<CFixedCities>());
      SetViewLatLon(globe->View(), MinutesToAngle(40 * 60), MinutesToAngle(10 * 60));
    }
  }
  ~ScreenFixture() {
    globe = nullptr;
    manager = nullptr;
    object = CComPtr<XmlLayouts::CDialogWithControls>();
    TearDownGlobeScreen();
  }

  qor::test::TempDevice device;
  CComPtr<XmlLayouts::CDialogWithControls> object;
  CRefPtr<XmlLayouts::CDialogManager> manager;
  CBaseGlobeScreenPlugin* globe = nullptr;
};

CBitmapBufferPtr LayerFrame(int kind, int side) {
  earthtexture::Picture earth;
  std::vector<uint8_t> strip;
  if (kind == weatherlayers::kTemperatures && earthtexture::ReadJpeg(earthtexture::InstalledEarthPicture(), earth))
    strip = earthtexture::BuildStrip(earth, side);
  const auto bytes = weatherlayers::FrameBmp(kind, side, 0, strip);
  return BitmapFromFileBytes(bytes.data(), bytes.size());
}

void BM_ScreenFrame(benchmark::State& state) {
  ScreenFixture fixture;
  if (!fixture.globe) return state.SkipWithError("no globe");
  fixture.globe->Redraw();
  state.counters["markers"] = static_cast<double>(fixture.globe->Scene().Markers().size());
  // The globe turned a little each time, so that every frame is drawn whole.
  int step = 0;
  for (auto _ : state) {
    SetViewLatLon(fixture.globe->View(), MinutesToAngle(40 * 60), MinutesToAngle(10 * 60 + (++step & 1)));
    fixture.globe->Redraw();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScreenFrame)->Unit(benchmark::kMicrosecond);

// The screen's frame while a person drags the globe: each pen move turns it through the screen's
// own pen handling, which on this high-resolution screen draws the moving globe at half
// resolution (as it does on a flight of the tour), then the frame is drawn.
void BM_ScreenFrameDragged(benchmark::State& state) {
  ScreenFixture fixture;
  if (!fixture.globe) return state.SkipWithError("no globe");
  const auto content = fixture.manager->Stack().Top();
  fixture.globe->Redraw();
  DIALOG_DRAG drag{};
  drag.down = drag.previous = POINT{240, 200};
  drag.released = false;
  int step = 0;
  for (auto _ : state) {
    drag.current = POINT{240 + 40 + (++step & 1) * 8, 240};
    content->SendEvent(DIALOG_EVENT_PEN_DRAG, 0, &drag);
    fixture.globe->Redraw();
    benchmark::ClobberMemory();
  }
  state.counters["half_resolution"] = fixture.globe->View().halfResolution ? 1 : 0;
}
BENCHMARK(BM_ScreenFrameDragged)->Unit(benchmark::kMicrosecond);

// Argument: the layer kind (0 clouds over the planet, 2 the temperature picture in its place).
void BM_SurfaceForLayer(benchmark::State& state) {
  ScreenFixture fixture;
  if (!fixture.globe) return state.SkipWithError("no globe");
  CGlobeScene& scene = fixture.globe->Scene();
  const int kind = static_cast<int>(state.range(0));
  scene.SetLayerFrame(LayerFrame(kind, scene.PlanesHeight()), SYSTEMTIME{2026, 6, 0, 21, 12, 0, 0, 0});
  SurfaceInputs inputs;
  inputs.sky = true;
  inputs.layer = kind;
  inputs.country = 1;
  inputs.night = true;
  inputs.clockUtc = SYSTEMTIME{2026, 6, 0, 21, 12, 0, 0, 0};
  DWORD change = 0;
  for (auto _ : state) {
    inputs.cacheChange = ++change;  // a new frame each time: the surface is built again
    benchmark::DoNotOptimize(scene.ComposeSurface(inputs, fixture.globe->View()));
  }
}
BENCHMARK(BM_SurfaceForLayer)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

// The weather layer's frames as the program's cache hands them out: read once, then the same
// frames round and round.
class CKeptFrames : public IGlobeWeatherLayers {
 public:
  explicit CKeptFrames(int side) {
    for (int i = 0; i < 6; ++i) {
      const auto bytes = weatherlayers::FrameBmp(0, side, i, {});
      m_frames.push_back(BitmapFromFileBytes(bytes.data(), bytes.size()));
    }
  }
  bool Select(DWORD, int) override { return true; }
  bool NextFrame(CBitmapBufferPtr& frame, SYSTEMTIME& time) override {
    frame = m_frames[m_next];
    time = SYSTEMTIME{2026, 6, 0, 21, static_cast<WORD>(3 * m_next), 0, 0, 0};
    m_next = (m_next + 1) % m_frames.size();
    return true;
  }
  bool IsBusy() const override { return false; }
  void GetProgress(DWORD& received, DWORD& total) const override { received = total = 0; }
  bool GetLayerTime(DWORD, int, SYSTEMTIME&) override { return false; }
  void ForceUpdate() override {}
  int CurrentKind() const override { return 0; }
  DWORD CurrentHeight() const override { return 0; }
  void Advise(IGlobeLayerListener*) override {}
  void Unadvise(IGlobeLayerListener*) override {}

 private:
  std::vector<CBitmapBufferPtr> m_frames;
  size_t m_next = 0;
};

// A minute of touring on the clock of the screen's 50 ms timer: the globe levels, flies from
// city to city, shows each (the five cities, the Animation option touring), and the layout is
// painted whenever the globe asks for it, as the program's window would be. Argument 0: Night
// on, no sky; 1: the program's default, the sky's clouds stepping through six frames every
// 200 ms. One iteration is one minute of touring: its time is the CPU the tour costs a minute on
// this machine, without the window's copy to the screen and the screen program's composing
// (tools/soak.py --globe-share 1 measures those on a running device). Counters: frames drawn
// and paints a minute.
void BM_TourMinute(benchmark::State& state) {
  std::unique_ptr<CKeptFrames> frames;  // outlives the screen, which holds it
  ScreenFixture fixture;
  if (!fixture.globe) return state.SkipWithError("no globe");
  const bool sky = state.range(0) != 0;
  GetClientConfig().m_dwGlobeOptions = sky ? GLOBE_OPTION_SKY | GLOBE_OPTION_ANIMATION : GLOBE_OPTION_NIGHT | GLOBE_OPTION_ANIMATION;
  GetClientConfig().m_dwGlobeWeather = 0;
  GetClientConfig().m_dwGlobeAnimationDuration = 200;
  frames = std::make_unique<CKeptFrames>(fixture.globe->Scene().PlanesHeight());
  fixture.globe->SetLayers(frames.get());
  fixture.globe->OnEvent(DIALOG_EVENT_WINDOW_ACTIVATED, 1, nullptr);
  DWORD now = 1000;
  fixture.globe->SetClock([&now] { return now; });
  CBaseGlobeScreenPlugin& globe = *fixture.globe;
  XmlLayouts::CDialogManager& manager = *fixture.manager;
  manager.ProcessPaint();
  size_t paints = 0;
  const size_t framesBefore = globe.FramesDrawn();
  for (auto _ : state) {
    for (int tick = 0; tick < 60000 / static_cast<int>(kGlobeTickMs); ++tick) {
      now += kGlobeTickMs;
      globe.OnTimer(0);
      if (manager.IsDirty()) {
        manager.ProcessPaint();
        ++paints;
      }
    }
  }
  state.counters["frames_per_minute"] = benchmark::Counter(static_cast<double>(globe.FramesDrawn() - framesBefore), benchmark::Counter::kAvgIterations);
  state.counters["paints_per_minute"] = benchmark::Counter(static_cast<double>(paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TourMinute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
