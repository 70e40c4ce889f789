// Fuzz entry for the service host's WM_COPYDATA requests (start a service by prefix, find one by
// its device name, stop one by its handle), on an empty device of its own: any bytes from any
// process must get an answer and start nothing.
#include "ServiceHost.h"
#include "fuzz_device.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CServiceHost* host = [] {
    qor::fuzz::FuzzDeviceRoot("qor-fuzz-servicehost");
    return new CServiceHost();
  }();
  if (size < 1) return 0;
  std::vector<uint8_t> payload(data + 1, data + size);
  COPYDATASTRUCT cds{static_cast<ULONG_PTR>(data[0] % 5), static_cast<DWORD>(payload.size()),
                     payload.empty() ? nullptr : payload.data()};
  CServiceHost::OnCopyData(nullptr, &cds, host);
  return 0;
}
