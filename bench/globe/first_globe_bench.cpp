// The first globe a person opens: from the globe's first frame on the screen to the first frame
// with the cloud layer on it, the layer fetched by the program's own weather-image cache from the
// local layer server on 127.0.0.1 (as `make run` serves it), through the program's HTTP queue,
// timers and message loop, on the 192-dpi skin, 480 x 640. No city is followed, so no tour
// moves the globe: of the time, the cache's 500 ms between the index's arrival and the archive's
// request is the only wait the design asks for (the `design_ms` counter).
// Argument 0: the server makes the layer's archive when asked, as a freshly started
// `make run`'s server does; 1: the archive is made before the globe opens, as a real image host
// has it ready. Wall time of each first globe (manual time), one fresh layer server and an empty
// cache folder each.
#include "globe_screen_plugin.h"
#include "globe_screen_setup.h"
#include "globe_weather_layers.h"
#include "temp_device.h"
#include "test_paths.h"
#include "weather_layers.h"

#include "caches/current_weather_cache.h"
#include "caches/weather_planes_cache.h"
#include "config/app_path.h"
#include "config/client_config.h"
#include "dialog_manager.h"
#include "dialog_with_controls.h"
#include "factories.h"
#include "screen_facts.h"
#include "zip_builder.h"

#include <benchmark/benchmark.h>

#include <win/device_paths.h>
#include <win/registry.h>
#include <win/window.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qor::globe;
using Clock = std::chrono::steady_clock;

int Brightness(WORD p) { return ((p >> 11) << 3) + (((p >> 5) & 63) << 2) + ((p & 31) << 3); }

// Whether clouds stand on a frame of a globe that has not moved since `bare` was drawn: a tenth
// of its pixels or more much brighter.
bool Clouded(const CBitmapBuffer& frame, const std::vector<WORD>& bare) {
  size_t brighter = 0, at = 0;
  for (int y = 0; y < frame.GetHeight(); ++y)
    for (int x = 0; x < frame.GetWidth(); ++x, ++at)
      brighter += at < bare.size() && Brightness(frame.Row16(y)[x]) > Brightness(bare[at]) + 150;
  return brighter * 10 > bare.size();
}

std::vector<WORD> Pixels(const CBitmapBuffer& frame) {
  std::vector<WORD> pixels;
  for (int y = 0; y < frame.GetHeight(); ++y) pixels.insert(pixels.end(), frame.Row16(y), frame.Row16(y) + frame.GetWidth());
  return pixels;
}

void PointProgramAt(const std::string& url) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, QOR_WEATHER_APP_KEY, 0, nullptr, 0, 0, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
  const std::u16string value(url.begin(), url.end());
  RegSetValueExW(key, IMAGE_SERVER_VALUE, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
}

class FirstGlobeFixture {
 public:
  FirstGlobeFixture() {
    SetUpGlobeScreen();
    GetClientConfig().m_dwGlobeOptions = GLOBE_OPTION_SKY;
    GetClientConfig().m_dwGlobeWeather = 0;
    GetClientConfig().m_dwGlobeCitiesOptions = 1;
    ForceConnectionAnswer();
    XmlLayouts::CDialogManager* made = nullptr;
    XmlLayouts::CreateDialogManager(&made);
    manager = made;
    made->Release();
    manager->Resize(480, 640);
  }
  ~FirstGlobeFixture() {
    manager = nullptr;
    object = CComPtr<XmlLayouts::CDialogWithControls>();
    TearDownGlobeScreen();
  }

  // Opens the globe anew and paints it; its plugin or null.
  CBaseGlobeScreenPlugin* Open() {
    object = new XmlLayouts::CDialogWithControls;
    if (!manager->OpenDialog(u"Globe", DIALOG_PUSH_CLEAR, object.Get())) return nullptr;
    const auto top = manager->Stack().Top();
    const int index = top ? top->FindEntry(u"Globe") : -1;
    auto* globe = index < 0 ? nullptr : dynamic_cast<CBaseGlobeScreenPlugin*>(top->GetEntry(index).plugin.Get());
    manager->ProcessPaint();
    return globe;
  }

  qor::test::TempDevice device;
  CComPtr<XmlLayouts::CDialogWithControls> object;
  CRefPtr<XmlLayouts::CDialogManager> manager;
};

// Handles this thread's messages, painting the screen whenever it was marked, until the globe's
// frame shows clouds and has been painted; false after 30 s.
bool PumpUntilCloudsPainted(FirstGlobeFixture& fixture, CBaseGlobeScreenPlugin& globe, const std::vector<WORD>& bare) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  size_t checked = globe.FramesDrawn();
  bool clouds = false;
  while (Clock::now() < deadline) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    if (globe.FramesDrawn() != checked) {
      checked = globe.FramesDrawn();
      clouds = globe.Frame() && Clouded(*globe.Frame(), bare);
    }
    if (fixture.manager->IsDirty()) {
      fixture.manager->ProcessPaint();
      if (clouds) return true;
    }
  }
  return false;
}

void BM_FirstGlobeClouds(benchmark::State& state) {
  FirstGlobeFixture fixture;
  const bool archiveReady = state.range(0) != 0;
  static int port = 0;  // the first server's, kept: the program's cache reads its server once
  for (auto _ : state) {
    weatherlayers::ServerOptions options;
    options.port = port;
    weatherlayers::CWeatherLayerServer server(options);
    if (!server.Start()) return state.SkipWithError(server.Error().c_str());
    port = server.Port();
    if (options.port == 0) PointProgramAt(server.BaseUrl());
    GetGlobeWeatherLayers();
    // An empty cache, as another program leaves it when it clears the cache: the layer is
    // fetched as on a first start.
    std::filesystem::remove_all(qor::device::HostPath(u"\\Cache\\FirstGlobe\\"));
    UseGlobeWeatherLayersFolder(u"\\Cache\\FirstGlobe\\");
    if (archiveReady) {
      httplib::Client client("127.0.0.1", port);
      if (!client.Get("/frames/Clouds_512.zip")) return state.SkipWithError("the layer server did not answer");
    }
    CBaseGlobeScreenPlugin* globe = fixture.Open();
    if (!globe || !globe->Frame()) return state.SkipWithError("no globe");
    const std::vector<WORD> bare = Pixels(*globe->Frame());
    const auto shown = Clock::now();
    if (!PumpUntilCloudsPainted(fixture, *globe, bare)) return state.SkipWithError("no clouds within 30 s");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - shown).count());
  }
  state.counters["design_ms"] = 500;
}
BENCHMARK(BM_FirstGlobeClouds)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
