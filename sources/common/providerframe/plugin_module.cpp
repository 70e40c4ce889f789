/*
 * Holds the plug-in module's process-wide state behind one mutex: its instance handle, a receiver
 * client and a service component, each made on first request. Detach releases both objects before
 * clearing the instance.
 */
#include "providerframe/plugin_module.h"

#include "component/qor_component.h"

#include <memory>
#include <mutex>

namespace qor::plugin {
namespace {

struct ModuleState {
  std::mutex lock;
  HINSTANCE instance = nullptr;
  std::unique_ptr<CReceiverClient> receiver;
  std::unique_ptr<CQorComponent> service;
};

ModuleState& State() {
  // Built on first call, so the state is ready whenever entry or an accessor first reaches it.
  static ModuleState state;
  return state;
}

}  // namespace

BOOL OnModuleEntry(HINSTANCE instance, DWORD reason) {
  if (reason == DLL_PROCESS_ATTACH) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().instance = instance;
  } else if (reason == DLL_PROCESS_DETACH) {
    ReleaseModuleState();
    std::lock_guard<std::mutex> guard(State().lock);
    State().instance = nullptr;
  }
  return TRUE;
}

HINSTANCE ModuleInstance() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().instance;
}

CReceiverClient* ModuleReceiverClient() {
  std::lock_guard<std::mutex> guard(State().lock);
  ModuleState& state = State();
  if (!state.receiver) {
    try {
      state.receiver = std::make_unique<CReceiverClient>();
    } catch (...) {
      // A failed construction returns null and leaves no client, so the next call tries again.
      return nullptr;
    }
  }
  return state.receiver.get();
}

IWeatherInfo* NewServiceWeatherInfo() {
  std::lock_guard<std::mutex> guard(State().lock);
  ModuleState& state = State();
  try {
    if (!state.service) state.service = std::make_unique<CQorComponent>();
    // The component is made once and kept; Load runs on every call.
    if (FAILED(state.service->Load(u"Ambrel", COMPONENT_LOAD_NO_TRANSPORT))) return nullptr;
    return state.service->CreateObjectAs<IWeatherInfo>(u"WeatherInfo");
  } catch (...) {
    return nullptr;
  }
}

void ReleaseModuleState() {
  std::unique_ptr<CReceiverClient> receiver;
  std::unique_ptr<CQorComponent> service;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    receiver = std::move(State().receiver);
    service = std::move(State().service);
  }
  // Outside the lock: stopping the client joins its thread.
  receiver.reset();
  service.reset();
}

}  // namespace qor::plugin
