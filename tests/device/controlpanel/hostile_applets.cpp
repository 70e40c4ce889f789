// Applets that misbehave, for the Control Panel's tests. The same library is installed under
// several names and behaves by the name it was loaded as:
//   "*DataEntry*": CPlApplet is a data symbol (built with QOR_APPLET_AS_DATA);
//   "*ThrowsOnInit*": CPL_INIT throws;
//   otherwise two entries, the first of whose inquiry throws, and CPL_STOP and CPL_EXIT throw.
#include <win/cpl.h>
#include <win/text.h>

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>

#ifdef QOR_APPLET_AS_DATA

// Bytes that would be jumped into as code.
extern "C" {
__attribute__((visibility("default"))) unsigned char CPlApplet[64] = {0xFF, 0xFF, 0xFF, 0xFF};
}

#else

namespace {

bool LoadedAs(const char* part) {
  Dl_info info{};
  return dladdr(reinterpret_cast<const void*>(&LoadedAs), &info) && info.dli_fname && std::strstr(info.dli_fname, part);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) LONG CPlApplet(HWND, UINT message, LPARAM first, LPARAM second) {
  switch (message) {
    case CPL_INIT:
      if (LoadedAs("ThrowsOnInit")) throw std::runtime_error("no init");
      return 1;
    case CPL_GETCOUNT:
      return 2;
    case CPL_NEWINQUIRE: {
      auto* info = reinterpret_cast<NEWCPLINFO*>(second);
      if (!info) return 1;
      info->dwSize = NEWCPLINFO_DEVICE_SIZE;
      if (first == 0) {
        wcscpy(info->szName, u"Half written");
        throw std::runtime_error("no inquiry");
      }
      wcscpy(info->szName, u"Second");
      wcscpy(info->szInfo, u"Still listed");
      return 0;
    }
    case CPL_STOP:
    case CPL_EXIT:
      throw std::logic_error("no goodbye");
    default:
      return 0;
  }
}

#endif
