// Opens the GPS device, waits for three positions and prints the last, for a test that starts it
// with a GPS daemon client library that is not usable.
#include <win/gpsapi.h>
#include <win/kernel.h>

#include <cstdio>

int main() {
  const HANDLE arrived = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  const HANDLE device = GPSOpenDevice(arrived, nullptr, nullptr, 0);
  if (!device) {
    std::printf("opened=0\n");
    return 1;
  }
  GPS_POSITION position{};
  position.dwVersion = GPS_VERSION_1;
  position.dwSize = sizeof position;
  DWORD result = ERROR_NO_DATA;
  // Several readings, so that the device has looked for the daemon again meanwhile.
  for (int reading = 0; reading < 3; ++reading) {
    if (WaitForSingleObject(arrived, 10000) != WAIT_OBJECT_0) break;
    result = GPSGetPosition(device, &position, 10000, 0);
  }
  std::printf("position=%lu latitude=%.4f longitude=%.4f\n", static_cast<unsigned long>(result), position.dblLatitude,
              position.dblLongitude);
  std::fflush(stdout);
  GPSCloseDevice(device);
  CloseHandle(arrived);
  return 0;
}
