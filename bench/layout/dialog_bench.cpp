// A layout pass plus a full paint of a 30-plugin dialog (rectangles, framed panels, texts, check
// boxes and a list of rows) into the manager's 240 x 294 image, as Refresh and ProcessPaint do
// it for every screen change; and the paint alone, as for a selection move.
#include "../support/frame_copy_baseline.h"
#include "dialog_manager.h"
#include "factories.h"
#include "sample_dialog.h"
#include "screen_facts.h"
#include "temp_device.h"

#include "config/app_path.h"

#include <benchmark/benchmark.h>

#include <win/device_paths.h>
#include <win/window.h>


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

// One frame of a fling: the content moved by a step and the window repainted at once through
// its WM_PAINT (the manager's full paint of the dialog, then the copy to the window's surface),
// as the fling loop draws each frame; beside memcpy of the same 16-bit frame. At 240 x 294 (the
// page of a 240 x 320 screen) and at 480 x 614 (a 480 x 640 one).
HWND g_flingWindow = nullptr;
CDialogManager* g_flingManager = nullptr;

LRESULT CALLBACK FlingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT && g_flingManager) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd, &paint);
    g_flingManager->PaintTo(dc, POINT{0, 0}, &paint.rcPaint);
    EndPaint(hwnd, &paint);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void BM_FlingFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  DialogFixture fixture;
  WNDCLASSW wc{};
  wc.lpfnWndProc = &FlingWindowProc;
  wc.lpszClassName = u"FlingBench";
  RegisterClassW(&wc);
  g_flingWindow = CreateWindowExW(0, u"FlingBench", u"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                                  nullptr, nullptr);
  g_flingManager = fixture.manager.Get();
  fixture.manager->SetWindow(g_flingWindow);
  fixture.manager->Resize(width, height);
  const CRefPtr<CDialogContent> top = fixture.manager->Stack().Top();
  int step = 0;
  for (auto _ : state) {
    top->SetScrollPos(POINT{0, (step++ & 1) ? 0 : -4});
    top->RepaintNow();
  }
  fixture.manager->SetWindow(nullptr);
  g_flingManager = nullptr;
  DestroyWindow(g_flingWindow);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 2);
}
BENCHMARK(BM_FlingFrame)->Args({240, 294})->Args({480, 614})->Unit(benchmark::kMicrosecond);

void BM_FrameMemcpy(benchmark::State& state) {
  qor::bench::CopyFrameBytes(state, static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(1)) * 2);
}
BENCHMARK(BM_FrameMemcpy)->Args({240, 294})->Args({480, 614})->Unit(benchmark::kMicrosecond);
