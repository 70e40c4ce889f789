// A provider plug-in for the source tests: fixed caps, texts and city-code types, and an icon
// whose left half is opaque red and right half transparent.
#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "interfaces/IWeatherProvider.h"

#include <win/imagelist.h>

#include <vector>

namespace {

// Fixed answers that weather_source_test checks: caps 5, code-type mask 0b0110 and its two texts;
// weather and logo requests always fail.
class CTestProvider final : public CComRefCount<CComQueryInterface<IWeatherProvider, IID_IWeatherProvider>> {
 public:
  INT32 GetCaps() override { return 5; }
  LPCWSTR GetName() override { return u"Test Provider"; }
  LPCWSTR GetDescription() override { return u"Forecasts for tests"; }
  UINT32 GetCodeTypes() override { return 0b0110; }
  INT32 GetParam() override { return m_param; }
  // Builds a 64x64 icon from a 32-bit BGRA color plane and a 1-bit mask, where a set mask bit
  // makes the pixel transparent.
  HICON GetIcon(INT32, INT32) override {
    constexpr int kSide = 64;
    std::vector<BYTE> colors(kSide * kSide * 4, 0);
    std::vector<BYTE> mask(kSide * kSide / 8, 0);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        BYTE* bgra = &colors[static_cast<size_t>(y * kSide + x) * 4];
        if (x < kSide / 2) {
          bgra[2] = 0xFF;
        } else {
          // Each mask row holds 64 / 8 = 8 bytes, high bit first: x = 40 sets 0x80 in byte 5 of
          // its row.
          mask[static_cast<size_t>(y * (kSide / 8) + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
      }
    }
    return CreateIcon(nullptr, kSide, kSide, 1, 32, mask.data(), colors.data());
  }
  HRESULT SetParam(INT32 param) override {
    m_param = param;
    return S_OK;
  }
  INT32 Reserved1() override { return 0; }
  void* Reserved2(void* arg) override { return arg; }
  HRESULT GetWeather(LPCWSTR, INT32, IWeatherData*) override { return E_FAIL; }
  HRESULT GetLogo(HBITMAP*, HBITMAP*) override { return E_FAIL; }
  LPCWSTR GetHomePage() override { return u""; }

 private:
  INT32 m_param = 0;
};

}  // namespace

// Exported with C linkage so a loader can find it by name; each call makes a new provider.
extern "C" __attribute__((visibility("default"))) IWeatherProvider* CreateWeatherProvider() {
  return new CTestProvider();
}
