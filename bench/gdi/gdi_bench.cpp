// Drawing speed: DrawText of one 20-character line, and BitBlt of a full 480 x 640 16-bit
// surface beside a plain memcpy of the same bytes.
#include <windows.h>

#include "temp_device.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;

// The masks follow the header directly, as BITMAPINFO expects with BI_BITFIELDS: 5 bits red, 6
// green, 5 blue. A 480-pixel row is 960 bytes, already a multiple of 4, so the pixels fill exactly
// 480 x 640 x 2 bytes, the size the memset in Surfaces relies on.
HBITMAP Make565(void** bits) {
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info{{sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 16, BI_BITFIELDS, 0, 0, 0, 0, 0}, {0xF800, 0x07E0, 0x001F}};
  return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, bits, nullptr, 0);
}

struct Surfaces {
  qor::test::TempDevice device;  // device settings are read from a device of our own
  // srcBits and dstBits are declared before src and dst, so they are initialized first and Make565
  // writes into them. In the other order, their nullptr initializers would overwrite the pointers.
  void* srcBits = nullptr;
  void* dstBits = nullptr;
  HBITMAP src = Make565(&srcBits);
  HBITMAP dst = Make565(&dstBits);
  HDC srcDc = CreateCompatibleDC(nullptr);
  HDC dstDc = CreateCompatibleDC(nullptr);
  Surfaces() {
    SelectObject(srcDc, src);
    SelectObject(dstDc, dst);
    std::memset(srcBits, 0x5A, static_cast<size_t>(kWidth) * kHeight * 2);
  }
  ~Surfaces() {
    // The DCs are deleted before the bitmaps that are still selected into them.
    DeleteDC(srcDc);
    DeleteDC(dstDc);
    DeleteObject(src);
    DeleteObject(dst);
  }
};

void BM_BitBltFullScreen16(benchmark::State& state) {
  Surfaces s;
  for (auto _ : state) {
    BitBlt(s.dstDc, 0, 0, kWidth, kHeight, s.srcDc, 0, 0, SRCCOPY);
    benchmark::DoNotOptimize(s.dstBits);
    benchmark::ClobberMemory();
  }
  // 614400 bytes per iteration, the same count BM_MemcpyFullScreen16 reports, so the two
  // throughputs compare directly.
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 2);
}
BENCHMARK(BM_BitBltFullScreen16);

void BM_MemcpyFullScreen16(benchmark::State& state) {
  std::vector<char> src(static_cast<size_t>(kWidth) * kHeight * 2, 0x5A), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(src.size()));
}
BENCHMARK(BM_MemcpyFullScreen16);

void BM_DrawText20Chars(benchmark::State& state) {
  Surfaces s;
  LOGFONTW lf{};
  // A negative height asks for that character height in logical units, not that cell height.
  lf.lfHeight = -26;
  const char16_t face[] = u"Tahoma";
  // sizeof face counts the terminator, so "Tahoma" is copied together with its zero into
  // lfFaceName.
  std::memcpy(lf.lfFaceName, face, sizeof face);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(s.dstDc, font);
  SetBkMode(s.dstDc, TRANSPARENT);
  const char16_t* line = u"Partly cloudy, 21 C.";  // 20 characters
  for (auto _ : state) {
    RECT r{0, 100, kWidth, 160};
    // The length is passed as 20, so DrawTextW does not scan for the end, and DT_VCENTER only
    // takes effect together with DT_SINGLELINE.
    benchmark::DoNotOptimize(DrawTextW(s.dstDc, line, 20, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX));
  }
  // The old font is put back before the new one is deleted.
  SelectObject(s.dstDc, old);
  DeleteObject(font);
}
BENCHMARK(BM_DrawText20Chars);

}  // namespace
