// A full 480 x 640 globe frame (sphere with night shading, atmosphere and flight lines) and the
// same frame at half resolution, standing still and while the globe turns (a step of longitude
// each frame, as a drag or the tour moves it), beside memcpy of a frame in the same run.
#include "../support/frame_copy_baseline.h"
#include "atmosphere.h"
#include "globe_lines.h"
#include "globe_view.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace qor::globe;

constexpr int kWidth = 480, kHeight = 640, kRadius = 240;

CBitmapBufferPtr MakeSurface(int face) {
  auto texture = std::make_shared<CBitmapBuffer>();
  texture->Create(6 * face, face, BB_FORMAT_RGB565);
  uint32_t seed = 12345;
  for (int y = 0; y < face; ++y) {
    WORD* row = texture->Row16(y);
    for (int x = 0; x < 6 * face; ++x) {
      seed = seed * 1103515245u + 12345u;
      row[x] = static_cast<WORD>(seed >> 16);
    }
  }
  return texture;
}

struct Frame {
  GlobeView view;
  CAtmosphere ring;
  std::vector<GlobeVector> legs[4];

  explicit Frame(bool half) {
    view.target = std::make_shared<CBitmapBuffer>();
    view.target->Create(kWidth, kHeight, BB_FORMAT_RGB565);
    SetCentre(view, kWidth / 2, kHeight / 2);
    SetRadius(view, kRadius);
    SetHalfResolution(view, half);
    BindTexture(view, MakeSurface(512));
    SetViewLatLon(view, 40 * 572, -15 * 572);
    view.night = true;
    view.sun = LatLonToVector(-10 * 572, 30 * 572);
    ring.Build(kRadius - 1, 14, 6, 70);
    const int32_t cities[5][2] = {{51, 0}, {48, 2}, {40, -74}, {35, 139}, {-33, 151}};
    for (int i = 0; i < 4; ++i) {
      legs[i].resize(31);
      int32_t angle = 0;
      GreatCirclePath(LatLonToVector(cities[i][0] * 572, cities[i][1] * 572),
                      LatLonToVector(cities[i + 1][0] * 572, cities[i + 1][1] * 572),
                      legs[i].data(), 31, angle);
    }
  }

  void Draw() {
    CBitmapBuffer& target = *view.target;
    for (int y = 0; y < kHeight; ++y) std::memset(target.Row16(y), 0, kWidth * 2);
    RenderSphere(view, nullptr);
    ring.Draw(target, kWidth / 2, kHeight / 2, nullptr);
    for (const auto& leg : legs) DrawPolyline(view, target, leg.data(), 31, 0xFFE0, nullptr);
  }
};

void BM_MemcpyFrame(benchmark::State& state) { qor::bench::CopyFrameBytes(state, static_cast<size_t>(kWidth) * kHeight * 2); }
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

// Argument 1: half resolution, as while the globe moves.
void BM_GlobeFrame(benchmark::State& state) {
  Frame frame(state.range(0) != 0);
  for (auto _ : state) {
    frame.Draw();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GlobeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The globe turning: every frame is a new view, so the sphere is worked out again each time.
void BM_GlobeFrameTurning(benchmark::State& state) {
  Frame frame(state.range(0) != 0);
  int32_t longitude = -15 * 572;
  for (auto _ : state) {
    longitude += 57;  // a tenth of a degree
    SetViewLatLon(frame.view, 40 * 572, longitude);
    frame.Draw();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GlobeFrameTurning)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SphereOnly(benchmark::State& state) {
  Frame frame(state.range(0) != 0);
  for (auto _ : state) {
    RenderSphere(frame.view, nullptr);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SphereOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
