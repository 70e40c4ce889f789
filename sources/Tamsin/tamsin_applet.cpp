// The Control Panel applet: one entry, "Qor Weather Component", which starts the weather
// service's options program when opened.
#include <windows.h>
#include <win/cpl.h>
#include <win/gdi.h>
#include <win/kernel.h>
#include <win/resource_images.h>
#include <win/text.h>

namespace {

// Screen resolution read at attach; it stays 96 when no screen context can be had.
HINSTANCE g_module = nullptr;
int g_dpiX = 96;
int g_dpiY = 96;

constexpr UINT kEntryIcon = 105;
constexpr LPCWSTR kEntryName = u"Qor Weather Component";
constexpr UINT kAppletQuery = 100;

// Starts the program with no command line and closes both handles at once, neither waiting for it
// nor reporting a failed start.
void StartServiceOptions() {
  PROCESS_INFORMATION process{};
  if (CreateProcessW(u"\\Windows\\Quillon.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                     &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

// Copies at most capacity - 1 characters and always writes the terminator, cutting longer text;
// capacity must be at least 1 since the terminator is written even for 0.
void CopyText(WCHAR* target, size_t capacity, LPCWSTR text) {
  size_t i = 0;
  for (; i + 1 < capacity && text[i] != 0; ++i) target[i] = text[i];
  target[i] = 0;
}

// A null pointer is ignored. The icon side is 32 pixels at 96 dpi, scaled and rounded: at 192 dpi,
// (32 * 192 + 48) / 96 = 64.
void FillNewCplInfo(NEWCPLINFO* info) {
  if (info == nullptr) return;
  info->dwSize = NEWCPLINFO_DEVICE_SIZE;
  info->lData = 0;
  // The width follows the vertical resolution and the height the horizontal one.
  info->hIcon = static_cast<HICON>(LoadImageW(g_module, MAKEINTRESOURCEW(kEntryIcon), IMAGE_ICON,
                                              (32 * g_dpiY + 48) / 96, (32 * g_dpiX + 48) / 96, 0));
  CopyText(info->szName, sizeof(info->szName) / sizeof(WCHAR), kEntryName);
  CopyText(info->szInfo, sizeof(info->szInfo) / sizeof(WCHAR), kEntryName);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HANDLE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    if (HDC screen = GetDC(nullptr)) {
      g_dpiX = GetDeviceCaps(screen, LOGPIXELSX);
      g_dpiY = GetDeviceCaps(screen, LOGPIXELSY);
      ReleaseDC(nullptr, screen);
    }
    g_module = static_cast<HINSTANCE>(module);
  } else if (reason == DLL_PROCESS_DETACH) {
    g_module = nullptr;
  }
  return TRUE;
}

// A single applet: CPL_INIT, CPL_GETCOUNT and message 100 all answer 1; selecting or opening it
// launches the program, and CPL_NEWINQUIRE is answered through lParam2.
extern "C" __attribute__((visibility("default"))) LONG CPlApplet(HWND, UINT message, LPARAM, LPARAM lParam2) {
  switch (message) {
    case CPL_INIT:
    case CPL_GETCOUNT:
    case kAppletQuery:
      return 1;
    case CPL_SELECT:
    case CPL_DBLCLK:
      StartServiceOptions();
      return 0;
    case CPL_NEWINQUIRE:
      FillNewCplInfo(reinterpret_cast<NEWCPLINFO*>(lParam2));
      return 0;
    default:
      return 0;
  }
}
