// Fuzz entry for language files: the bytes written as a file of a device of its own, loaded
// (with its encoding detection) and a few texts translated.
#include "fuzz_device.h"
#include "localizer/localizer.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file = qor::fuzz::FuzzDeviceRoot("qor-fuzz-language") / "Nimbra.txt";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
  CQorLocalizerAPI localizer;
  if (localizer.Load(u"\\Nimbra.txt")) {
    localizer.Translate(u"Settings");
    localizer.Translate(u"menu\aSettings");
    localizer.Lookup(u"");
  }
  return 0;
}
