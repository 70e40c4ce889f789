// A device service library with two services, "TSA" and "TSB", that write each entry call into
// the device's "\services.log".
#include <win/device_paths.h>
#include <win/types.h>

#include <fstream>
#include <string>

#define SERVICE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void Log(const std::string& line) {
  std::ofstream log(qor::device::HostPath(u"\\services.log"), std::ios::app);
  log << line << '\n';
}

}  // namespace

SERVICE_EXPORT DWORD_PTR TSA_Init(DWORD_PTR context) {
  Log("init TSA " + std::to_string(context));
  return 0xA0;
}
SERVICE_EXPORT BOOL TSA_Deinit(DWORD_PTR deviceContext) {
  Log("deinit TSA " + std::to_string(deviceContext));
  return TRUE;
}
SERVICE_EXPORT DWORD_PTR TSB_Init(DWORD_PTR context) {
  Log("init TSB " + std::to_string(context));
  return 0xB0;
}
SERVICE_EXPORT BOOL TSB_Deinit(DWORD_PTR deviceContext) {
  Log("deinit TSB " + std::to_string(deviceContext));
  return TRUE;
}
// A service that refuses to start.
SERVICE_EXPORT DWORD_PTR TSC_Init(DWORD_PTR) {
  Log("init TSC");
  return 0;
}
SERVICE_EXPORT BOOL TSC_Deinit(DWORD_PTR) {
  Log("deinit TSC");
  return TRUE;
}
