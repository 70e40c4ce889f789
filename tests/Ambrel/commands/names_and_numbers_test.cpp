// The numbers and names that the service shares with programs built apart from it and with the
// data it leaves on the device, written out here as those programs and that data have them: a
// constant changed in a header must fail here, not pass silently on both sides.
#include <gtest/gtest.h>

#include <string>

#include "commands/CommandIds.h"
#include "receiver/receiver_names.h"
#include "servicesettings/service_settings.h"
#include "servicestore/store_keys.h"
#include "weathersources/SourceKeys.h"

namespace {

using namespace qor::ambrel;

// Each case pairs a header constant with the value that separately built programs and the stored
// data use. unsigned long long holds both ULONG_PTR command IDs and message numbers without
// narrowing.
TEST(NamesAndNumbers, CommandsRepliesAndMessages) {
  struct Case {
    const char* what;
    unsigned long long actual;
    unsigned long long expected;
  } cases[] = {
      {"register client", WEATHER_CMD_REGISTER_CLIENT, 0},
      {"unregister client", WEATHER_CMD_UNREGISTER_CLIENT, 1},
      {"attach", WEATHER_CMD_ATTACH, 2},
      {"detach", WEATHER_CMD_DETACH, 3},
      {"remove all requests", WEATHER_CMD_REMOVE_ALL_REQUESTS, 4},
      {"add request", WEATHER_CMD_ADD_REQUEST, 5},
      {"remove request", WEATHER_CMD_REMOVE_REQUEST, 6},
      {"update request when due", WEATHER_CMD_UPDATE_REQUEST_DUE, 7},
      {"update request", WEATHER_CMD_UPDATE_REQUEST, 8},
      {"update all when due", WEATHER_CMD_UPDATE_ALL_DUE, 9},
      {"update all", WEATHER_CMD_UPDATE_ALL, 10},
      {"show options", WEATHER_CMD_SHOW_OPTIONS, 11},
      {"is source in use", WEATHER_CMD_IS_SOURCE_IN_USE, 12},
      {"reply: data", WEATHER_REPLY_DATA, 0},
      {"reply: notice", WEATHER_REPLY_NOTICE, 1},
      {"worker: update due", WM_WEATHER_UPDATE_DUE, 1126},
      {"worker: update all", WM_WEATHER_UPDATE_ALL, 1127},
      {"worker: reload", WM_WEATHER_RELOAD, 0x486},
      {"receiver: request", RECEIVER_MSG_REQUEST, 1},
      {"receiver: cancel", RECEIVER_MSG_CANCEL, 2},
      {"receiver: request record version", RECEIVER_REQUEST_VERSION, 4},
      {"receiver: idle default (ms)", RECEIVER_DEFAULT_IDLE_MS, 20000},
      {"forecast value chunk (bytes)", kForecastChunkSize, 4096},
      {"default schedule word", kDefaultSchedule, 0x1003C},
      {"schedule: run on network", kScheduleOnNetwork, 0x10000},
  };
  // The description names the failing case, since every case shares one line.
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// Every constant is converted to std::u16string, so a change of a single character fails the
// comparison.
TEST(NamesAndNumbers, RegistryKeysValuesWindowsAndMutexes) {
  struct Case {
    const char* what;
    std::u16string actual;
    std::u16string expected;
  } cases[] = {
      {"component key", kComponentKey, u"Software\\Qor Software House\\Shared\\Components\\Ambrel"},
      {"clients", kClientsKey, u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Clients"},
      {"requests", kRequestsKey, u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Requests"},
      {"request clients", kRequestClientsKey,
       u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\RequestClients"},
      {"forecasts", kForecastsKey, u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Forecasts"},
      {"settings", kSettingsKey, u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Settings"},
      {"sources", kSourcesKey, u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Sources"},
      {"default source value", kDefaultSourceIdValue, u"DefaultSourceID"},
      {"highest source id value", kMaxSourceIdValue, u"MaxSourceID"},
      {"source name value", kSourceNameValue, u"Name"},
      {"source file value", kSourceFileValue, u"File"},
      {"source code type value", kSourceCodeTypeValue, u"CodeType"},
      {"clients mutex", kClientsMutex, u"5C1A93E7-2B4D-4F60-A8C3-7D92E0B41F68Clients"},
      {"requests mutex", kRequestsMutex, u"5C1A93E7-2B4D-4F60-A8C3-7D92E0B41F68Requests"},
      {"weather mutex", kWeatherMutex, u"5C1A93E7-2B4D-4F60-A8C3-7D92E0B41F68Weather"},
      {"service mutex", kServiceMutex, u"5C1A93E7-2B4D-4F60-A8C3-7D92E0B41F68Service"},
      {"sources mutex", kSourcesMutex, u"5C1A93E7-2B4D-4F60-A8C3-7D92E0B41F68Sources"},
      {"send mutex", kWeatherSendMutex, u"5C1A93E7-2B4D-4F60-A8C3-7D92E0B41F68WeatherDownloaderSend"},
      {"service window", kWeatherServiceClass, u"QORSHAREDWEATHERSERVICE{7F2F1147-BBC9-41f7-AEE5-35A18097FCAB}"},
      {"worker window", kWeatherWorkerClass, u"QORSHAREDWEATHERWORKER{4F62ED59-D8A8-40e9-BF6A-0D221E5ED073}"},
      {"options program", kServiceOptionsProgram, u"\\Windows\\Quillon.exe"},
      {"receiver mutex", RECEIVER_MUTEX_NAME, u"18A3D557-D4F6-12f8-0488-C97FB3BA20A5"},
      {"receiver window", RECEIVER_WINDOW_CLASS, u"PELLICK{D8ECE8D5-1B99-421c-A4D5-FC2D569A2CE7}"},
      {"receiver program", RECEIVER_PROGRAM, u"\\Windows\\Pellick.exe"},
      {"receiver settings key", RECEIVER_SETTINGS_KEY, u"\\Software\\Qor Software House\\Shared\\Weather"},
      {"receiver idle value", RECEIVER_IDLE_VALUE, u"ReceiverIdleTime"},
  };
  // The description names the failing case.
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

}  // namespace
