// The binding against the real service on a running device: "Nimbra" is registered before it
// attaches, so the service accepts it, and a favourite's request is taken.
#include "binding/weather_globals.h"
#include "cities/favorite_city.h"
#include "device_session.h"
#include "temp_device.h"

#include <gtest/gtest.h>

namespace {

TEST(ServiceBinding, TheProgramRegistersAttachesAndIsGivenRequests) {
  qor::test::TempDevice device;
  CDeviceSession session(device);
  ASSERT_TRUE(session.Start());
  CWeatherGlobals& globals = GetWeatherGlobals();
  ASSERT_EQ(globals.Load(), S_OK);
  EXPECT_TRUE(globals.IsAttached());
  EXPECT_TRUE(session.ValueExists(u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Clients\\Nimbra", u"ID"));
  EXPECT_TRUE(session.ValueExists(u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Clients\\Nimbra", u"Group"));

  CFavoriteCity city;
  city.id = 2950159;
  city.Name = u"Berlin";
  city.ShortCountry = u"DE";
  ASSERT_TRUE(SetDefaultSource(&city));
  EXPECT_EQ(city.ChosenSource, 1u);
  ASSERT_TRUE(city.SendRequests());
  ASSERT_NE(city.FindSource(0), nullptr);
  EXPECT_GT(city.FindSource(0)->RequestID, 0u);
  EXPECT_TRUE(city.UpdateWeather(TRUE));
  globals.Unload();
  EXPECT_FALSE(globals.IsAttached());
}

}  // namespace
