// The GPS daemon's client library is opened when a GPS device is first opened, not with the
// program: it brings D-Bus, systemd, gcrypt and compressors with it, whose loading and binding
// every start of every program linking the driver would otherwise pay.
#pragma once

#include <gps.h>

#include <string>

namespace qor::gps {

// The client library's calls the daemon source uses, found in the opened library.
struct GpsdCalls {
  decltype(&gps_open) open = nullptr;
  decltype(&gps_stream) stream = nullptr;
  decltype(&gps_waiting) waiting = nullptr;
  decltype(&gps_read) read = nullptr;
  decltype(&gps_close) close = nullptr;
};

// The name the client library is opened by: the one the build found it under, whose record
// layout (gps_data_t) the header describes.
const char* GpsdLibraryName();

// Opens `libraryName` and finds every call in it. False with `error` naming the library or the
// first call that is missing.
bool LoadGpsdCalls(const char* libraryName, GpsdCalls& calls, std::string& error);

// The process's client library, opened on first use: nullptr if it could not be, with the reason
// in `error` (also written once to the debug output). Thread-safe; the library is opened once
// per process and never closed.
const GpsdCalls* LoadedGpsd(std::string& error);

}  // namespace qor::gps
