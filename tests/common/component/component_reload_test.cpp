// The weather component's holder dropping and reloading its library when another process
// broadcasts the component's registered message.
#include "component/ambrel.h"
#include "component_fixture.h"

#include <win/modules.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using qor::test::CCountingAmbrel;
using qor::test::ComponentTest;
using qor::test::kProbeLibrary;

// The holder's constructor loads the registered library and starts the transport. SendMessageW to
// HWND_BROADCAST returns only after every window has handled the message, so the counters can be
// checked as soon as Broadcast returns.
TEST_F(ComponentTest, BroadcastFromAnotherProcessUnloadsAndReloadsTheLibrary) {
  InstallProbeAs(AMBREL_COMPONENT_NAME);
  CCountingAmbrel holder;
  ASSERT_NE(holder.GetModule(), nullptr);
  ASSERT_NE(holder.GetTransport().GetWindow(), nullptr);
  IWeatherServer* server = holder.GetWeatherServer();
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(holder.GetWeatherServer(), server) << "cached";
  // Marking the server attached makes the unload path call Detach, which the probe records in the
  // registry.
  holder.SetAttached(TRUE);

  ASSERT_TRUE(Broadcast("Ambrel", COMPONENT_UNLOADING));
  EXPECT_EQ(holder.unloading.load(), 1);
  EXPECT_EQ(holder.GetModule(), nullptr);
  EXPECT_EQ(GetModuleHandleW(kProbeLibrary), nullptr) << "the library is really gone";
  // The count is kept in the registry, so it can still be read after the probe library is gone.
  EXPECT_EQ(DetachCount(), 1u) << "the attached client was detached first";
  EXPECT_FALSE(holder.IsAttached());
  EXPECT_EQ(holder.GetWeatherServer(), nullptr);
  // Unloading does not reload by itself: ready stays 0 until COMPONENT_LOADED arrives.
  EXPECT_EQ(holder.ready.load(), 0);

  ASSERT_TRUE(Broadcast("Ambrel", COMPONENT_LOADED));
  EXPECT_EQ(holder.ready.load(), 1);
  // Kept to show that the unrelated wParam below leaves this very module in place.
  const HMODULE reloaded = holder.GetModule();
  EXPECT_NE(reloaded, nullptr);
  EXPECT_NE(holder.GetWeatherServer(), nullptr);

  // Other values are not the component's business.
  ASSERT_TRUE(Broadcast("Ambrel", 2));
  EXPECT_EQ(holder.ready.load(), 1);
  EXPECT_EQ(holder.unloading.load(), 1);
  EXPECT_EQ(holder.GetModule(), reloaded);

  // A server that was never attached is not detached; every reload tells the owner again.
  ASSERT_TRUE(Broadcast("Ambrel", COMPONENT_UNLOADING));
  // The count stays 1 because SetAttached was not called again after the reload.
  EXPECT_EQ(DetachCount(), 1u);
  ASSERT_TRUE(Broadcast("Ambrel", COMPONENT_LOADED));
  // ready counts every load, so two COMPONENT_LOADED broadcasts make 2.
  EXPECT_EQ(holder.ready.load(), 2);
  EXPECT_NE(holder.GetModule(), nullptr);
}

TEST_F(ComponentTest, AnotherComponentsMessageIsIgnored) {
  InstallProbeAs(AMBREL_COMPONENT_NAME);
  CCountingAmbrel holder;
  ASSERT_NE(holder.GetModule(), nullptr);
  // A different name registers a different message, so this broadcast never reaches the holder's
  // window.
  ASSERT_TRUE(Broadcast("SomeOtherComponent", COMPONENT_UNLOADING));
  EXPECT_EQ(holder.unloading.load(), 0);
  EXPECT_NE(holder.GetModule(), nullptr);
}

TEST_F(ComponentTest, ReloadWhileTheComponentIsMissingReportsTheFailure) {
  InstallProbeAs(AMBREL_COMPONENT_NAME);
  CCountingAmbrel holder;
  ASSERT_NE(holder.GetModule(), nullptr);
  ASSERT_TRUE(Broadcast("Ambrel", COMPONENT_UNLOADING));
  // Once the file is removed, the registry's DLL value names a library that does not exist.
  std::filesystem::remove(device_.HostPath("\\Windows\\ProbeComponent.dll"));
  // A failed Reload leaves OnComponentReady uncalled and the module null.
  EXPECT_TRUE(FAILED(holder.Reload()));
  EXPECT_EQ(holder.ready.load(), 0);
  EXPECT_EQ(holder.GetModule(), nullptr);
}

TEST_F(ComponentTest, WithoutTheComponentTheHolderHasNothingToGive) {
  CCountingAmbrel holder;
  EXPECT_EQ(holder.GetModule(), nullptr);
  EXPECT_EQ(holder.GetWeatherServer(), nullptr);
  EXPECT_EQ(holder.CreateObject(u"WeatherStorage"), nullptr);
  // No component is registered on this device, so loading fails and no transport window is
  // created.
  EXPECT_EQ(holder.GetTransport().GetWindow(), nullptr) << "no transport without a library";
}

}  // namespace
