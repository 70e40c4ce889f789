// Fuzz target: any payload for any command, from an attached sender, against a store on a
// device of its own. The decoder must never crash, hang or read past the payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <win/device.h>
#include <win/window.h>

#include "commands/CommandIds.h"
#include "commands/WeatherCommands.h"

namespace {

const HWND kSender = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x5151));

struct Fixture {
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qor-fuzz-commands-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    qor::device::SetRoot(root);
    const UINT32 id = store.RegisterClient(u"Fuzz", u"g");
    store.RegisterClient(u"Other", u"g");
    clientWindows.Attach(id, kSender);
    REQUEST_REC request;
    request.sourceId = 1;
    request.cityCode = u"x";
    store.AddRequest(id, request);
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::filesystem::path root;
  CWeatherStore store;
  CClientWindows clientWindows;
  CWeatherCommands commands{store, clientWindows};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  if (size == 0) return 0;
  // The first byte picks the command (a few past the last for unknown ones).
  const ULONG_PTR command = data[0] % 16;
  if (command == WEATHER_CMD_SHOW_OPTIONS) return 0;  // starts a program: not for a fuzzer
  // The payload in a buffer of its own, so that reading one byte past it is caught.
  std::vector<uint8_t> payload(data + 1, data + size);
  COPYDATASTRUCT cds{command, static_cast<DWORD>(payload.size()), payload.empty() ? nullptr : payload.data()};
  const LRESULT answer = fixture.commands.OnCommand(kSender, &cds);
  // Keep the store small, so that runs stay fast: a client the input registered goes again.
  if (command == WEATHER_CMD_REGISTER_CLIENT && answer > 2) fixture.store.RemoveClient(static_cast<UINT32>(answer));
  return 0;
}
