// The service's side of the command protocol in a process of its own, for the tests that talk
// to it from another process: the store loaded from the device's registry, the command window
// with its decoder, and an internal window that sends stored data to clients that attach or add
// a request. With the argument "worker" it posts update commands to the worker window that the
// test made. A private message to the command window (WM_APP + 1, wParam = notice) broadcasts a
// notice to every attached client.
//
// Prints "ready <command window> <internal window>" once it listens; runs until killed.
#include <win/kernel.h>
#include <win/window.h>

#include <cstdio>
#include <cstring>

#include "commands/ClientReplies.h"
#include "commands/ClientWindows.h"
#include "commands/CommandIds.h"
#include "commands/WeatherCommands.h"
#include "store/WeatherStore.h"
#include "window/hidden_window.h"

namespace {

constexpr UINT kBroadcastNotice = WM_APP + 1;

struct Service {
  CWeatherStore store;
  CClientWindows clientWindows;
  CWeatherCommands commands{store, clientWindows};
  CClientReplies replies{store, clientWindows};
};

void OnCommandWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM, void* context) {
  if (message == kBroadcastNotice) static_cast<Service*>(context)->replies.BroadcastNotice(static_cast<INT32>(wParam));
}

void OnInternalMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, void* context) {
  auto* service = static_cast<Service*>(context);
  HWND client = reinterpret_cast<HWND>(lParam);
  if (message == WM_WEATHER_SEND_REQUEST && wParam != 0 && client != nullptr)
    service->replies.SendForecast(client, static_cast<UINT32>(wParam));
  if (message == WM_WEATHER_SEND_CLIENT)
    service->replies.SendClientForecasts(client, static_cast<UINT32>(wParam));
}

}  // namespace

int main(int argc, char** argv) {
  static Service service;
  service.store.Load();

  static CHiddenWindow internal;
  internal.SetMessageCallback(&OnInternalMessage, &service);
  if (!internal.Create()) return 2;

  static CHiddenWindow command;
  command.SetCopyDataCallback(&CWeatherCommands::OnCopyData, &service.commands);
  command.SetMessageCallback(&OnCommandWindowMessage, &service);
  service.commands.SetInternalWindow(internal.GetWindowHandle());
  if (argc > 1 && std::strcmp(argv[1], "worker") == 0)
    service.commands.SetWorkerWindow(FindWindowW(kWeatherWorkerClass, nullptr));
  service.replies.SetCommandWindow(&command);
  if (!command.Create(kWeatherServiceClass)) return 3;

  std::printf("ready %u %u\n", static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(command.GetWindowHandle())),
              static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(internal.GetWindowHandle())));
  std::fflush(stdout);
  for (;;) Sleep(1000);
}
