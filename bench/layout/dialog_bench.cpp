// A layout pass plus a full paint of a 30-plugin dialog (rectangles, framed panels, texts, check
// boxes and a list of rows) into the manager's 240 x 294 image, as Refresh and ProcessPaint do
// it for every screen change; and the paint alone, as for a selection move.
#include "dialog_manager.h"
#include "factories.h"
#include "sample_dialog.h"
#include "screen_facts.h"
#include "temp_device.h"

#include "config/app_path.h"

#include <benchmark/benchmark.h>

#include <win/device_paths.h>


namespace {

using namespace XmlLayouts;

// 30 plugins: the sample dialog's 19 plus 11 rectangles and texts.
std::string ThirtyPluginLayout() {
  std::string extra;
  for (int i = 0; i < 11; ++i) {
    const std::string y = std::to_string(200 + i * 8);
    extra += i % 2 ? "<Plugin Name='X" + std::to_string(i) + "' Class='Qor.LSP.Rect' BoundRect='10," + y +
                         ",100,6'><Int Name='LineColor' Value='65280'/><Int Name='LineOpacity' Value='120'/></Plugin>"
                   : "<Plugin Name='X" + std::to_string(i) + "' Class='Qor.LSP.SmartText' BoundRect='120," + y +
                         ",110,8'><String Name='Text' Value='Text " + std::to_string(i) + "'/></Plugin>";
  }
  return extra;
}

class DialogFixture {
 public:
  DialogFixture() {
    qor::layout::ScreenFacts facts;
    qor::layout::SetScreenFacts(facts);
    GetAppPath(u"\\Program Files\\Bench\\");
    const auto folder = qor::device::HostPath(u"\\Program Files\\Bench\\");
    layoutdemo::WriteSampleFiles(folder, ThirtyPluginLayout());
    layoutdemo::InstallEngine();
    object = new layoutdemo::CDemoDialog;
    CDialogManager* made = nullptr;
    CreateDialogManager(&made);
    manager = made;
    made->Release();
    manager->Resize(240, 294);
    manager->OpenDialog(u"Demo", DIALOG_PUSH_CLEAR, object.Get());
  }
  ~DialogFixture() {
    manager = nullptr;
    object = CComPtr<layoutdemo::CDemoDialog>();
    layoutdemo::RemoveEngine();
  }
  qor::test::TempDevice device;
  CComPtr<layoutdemo::CDemoDialog> object;
  CRefPtr<CDialogManager> manager;
};

void BM_LayoutAndPaint(benchmark::State& state) {
  DialogFixture fixture;
  const CRefPtr<CDialogContent> top = fixture.manager->Stack().Top();
  state.counters["plugins"] = top ? top->GetPluginCount() : 0;
  for (auto _ : state) {
    fixture.manager->Refresh();
    benchmark::DoNotOptimize(fixture.manager->ProcessPaint());
  }
}
BENCHMARK(BM_LayoutAndPaint)->Unit(benchmark::kMicrosecond);

void BM_PaintOnly(benchmark::State& state) {
  DialogFixture fixture;
  for (auto _ : state) {
    fixture.manager->SetDirty();
    benchmark::DoNotOptimize(fixture.manager->ProcessPaint());
  }
}
BENCHMARK(BM_PaintOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
