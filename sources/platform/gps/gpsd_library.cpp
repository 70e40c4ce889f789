#include "gpsd_library.h"

#include <win/device_paths.h>
#include <win/kernel.h>

#include <win/system_library.h>

namespace qor::gps {

namespace {

struct LoadResult {
  GpsdCalls calls;
  bool loaded = false;
  std::string error;
};

template <typename Call>
bool Find(void* library, const char* name, Call& call, std::string& error) {
  return qor::device::FindSystemCall(library, "libgps", name, call, error);
}

LoadResult Load() {
  LoadResult result;
  result.loaded = LoadGpsdCalls(GpsdLibraryName(), result.calls, result.error);
  // Said once: the devices opened later fall back to the settings without asking again.
  if (!result.loaded)
    OutputDebugStringW(qor::device::FromUtf8("GPS: " + result.error + "; positions come from the settings only\n").c_str());
  return result;
}

}  // namespace

const char* GpsdLibraryName() { return QOR_GPSD_LIBRARY_NAME; }

bool LoadGpsdCalls(const char* libraryName, GpsdCalls& calls, std::string& error) {
  void* library = qor::device::OpenSystemLibrary(libraryName, "libgps", error);
  if (!library) return false;
  // Never closed: the calls found in it are kept for the life of the process.
  return Find(library, "gps_open", calls.open, error) && Find(library, "gps_stream", calls.stream, error) &&
         Find(library, "gps_waiting", calls.waiting, error) && Find(library, "gps_read", calls.read, error) &&
         Find(library, "gps_close", calls.close, error);
}

const GpsdCalls* LoadedGpsd(std::string& error) {
  static const LoadResult result = Load();
  if (!result.loaded) {
    error = result.error;
    return nullptr;
  }
  return &result.calls;
}

}  // namespace qor::gps
