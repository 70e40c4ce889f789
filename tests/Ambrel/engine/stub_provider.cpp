// A provider plug-in whose answer is written in the city code, and which notes every fetch in
// the device's "\fetches.log" (city code and run mode), so that tests see what a run fetched.
//   "status=N"  sets status N      "fail"  the call fails      "wait=N"  status 3 after N ms
//   anything else: status 3
#include <win/device_paths.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "interfaces/IWeatherProvider.h"

namespace {

class CStubProvider final : public CComRefCount<CComQueryInterface<IWeatherProvider, IID_IWeatherProvider>> {
 public:
  INT32 GetCaps() override { return 0; }
  LPCWSTR GetName() override { return u"Stub"; }
  LPCWSTR GetDescription() override { return u"Stub provider"; }
  UINT32 GetCodeTypes() override { return 1; }
  INT32 GetParam() override { return m_mode; }
  HICON GetIcon(INT32, INT32) override { return nullptr; }
  HRESULT SetParam(INT32 mode) override {
    m_mode = mode;
    return S_OK;
  }
  INT32 Reserved1() override { return 0; }
  void* Reserved2(void*) override { return nullptr; }
  HRESULT GetWeather(LPCWSTR cityCode, INT32, IWeatherData* data) override {
    const std::string city = qor::device::ToUtf8(cityCode ? cityCode : u"");
    {
      std::ofstream log(qor::device::HostPath(u"\\fetches.log"), std::ios::app);
      log << city << ' ' << m_mode << '\n';
    }
    if (city == "fail") return E_FAIL;
    if (city.rfind("wait=", 0) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(city.c_str() + 5)));
    } else if (city.rfind("status=", 0) == 0) {
      data->SetStatus(std::atoi(city.c_str() + 7));
      return S_OK;
    }
    data->SetStatus(3);
    return S_OK;
  }
  HRESULT GetLogo(HBITMAP*, HBITMAP*) override { return E_NOTIMPL; }
  LPCWSTR GetHomePage() override { return u""; }

 private:
  INT32 m_mode = -1;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IWeatherProvider* CreateWeatherProvider() {
  return new CStubProvider();
}
