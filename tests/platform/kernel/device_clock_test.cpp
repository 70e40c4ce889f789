// The device clock: frozen and shifted system time, the device time zone and the tick count,
// all shared by the processes of one device.
#include <win/kernel.h>

#include "child_program.h"
#include "system_time.h"

#include <gtest/gtest.h>

#include <win/device.h>
#include <win/registry.h>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/file.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace qor::test;

TIME_ZONE_INFORMATION CentralEurope() {
  TIME_ZONE_INFORMATION z{};
  z.Bias = -60;
  z.StandardDate = TransitionRule(10, 0, 5, 3);
  z.DaylightDate = TransitionRule(3, 0, 5, 2);
  z.DaylightBias = -60;
  return z;
}

TIME_ZONE_INFORMATION EasternAustralia() {
  TIME_ZONE_INFORMATION z{};
  z.Bias = -600;
  z.StandardDate = TransitionRule(4, 0, 1, 3);
  z.DaylightDate = TransitionRule(10, 0, 1, 2);
  z.DaylightBias = -60;
  return z;
}

BOOL SetZone(TIME_ZONE_INFORMATION zone) { return SetTimeZoneInformation(&zone); }

// The zone the registry keeps for good: HKLM "\Time", value "TimeZoneInformation", REG_BINARY,
// the 172 bytes of a TIME_ZONE_INFORMATION.
bool KeepRegistryZone(const TIME_ZONE_INFORMATION& zone) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\Time", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const LONG status = RegSetValueExW(key, u"TimeZoneInformation", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&zone), 172);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

bool ReadRegistryZone(TIME_ZONE_INFORMATION* zone) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\Time", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = sizeof *zone;
  const LONG status = RegQueryValueExW(key, u"TimeZoneInformation", nullptr, &type, reinterpret_cast<BYTE*>(zone), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_BINARY && size == 172;
}

void ForgetRegistryZone() { RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"\\Time"); }

class DeviceClock : public DeviceTest {};

TEST_F(DeviceClock, StartsOnUtcWithRealTime) {
  TIME_ZONE_INFORMATION z;
  EXPECT_EQ(GetTimeZoneInformation(&z), TIME_ZONE_ID_UNKNOWN);
  EXPECT_EQ(z.Bias, 0);
  SYSTEMTIME utc, local;
  GetSystemTime(&utc);
  GetLocalTime(&local);
  EXPECT_EQ(utc.wYear, local.wYear);
  EXPECT_EQ(utc.wHour, local.wHour);
  time_t now = time(nullptr);
  tm host;
  gmtime_r(&now, &host);
  EXPECT_EQ(utc.wYear, host.tm_year + 1900);
  EXPECT_EQ(utc.wDayOfWeek, host.tm_wday);
}

TEST_F(DeviceClock, FrozenTimeStaysAndZoneRulesGiveLocalTime) {
  ASSERT_TRUE(SetZone(CentralEurope()));
  struct Case {
    SYSTEMTIME utc;
    WORD localHour, localMinute, localSecond;
    DWORD zoneId;
  };
  const Case cases[] = {
      {SystemTimeAt(2024, 1, 15, 12), 13, 0, 0, TIME_ZONE_ID_STANDARD},
      {SystemTimeAt(2024, 7, 1, 12), 14, 0, 0, TIME_ZONE_ID_DAYLIGHT},
      {SystemTimeAt(2024, 3, 31, 0, 59, 59), 1, 59, 59, TIME_ZONE_ID_STANDARD},  // last second before the change
      {SystemTimeAt(2024, 3, 31, 1, 0, 0), 3, 0, 0, TIME_ZONE_ID_DAYLIGHT},
      {SystemTimeAt(2024, 10, 27, 0, 59, 59), 2, 59, 59, TIME_ZONE_ID_DAYLIGHT},
      {SystemTimeAt(2024, 10, 27, 1, 0, 0), 2, 0, 0, TIME_ZONE_ID_STANDARD},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.utc.wMonth << "-" << c.utc.wDay << " " << c.utc.wHour << ":" << c.utc.wMinute);
    ASSERT_TRUE(qor::kernel::FreezeSystemTime(c.utc));
    SYSTEMTIME local;
    GetLocalTime(&local);
    EXPECT_EQ(local.wHour, c.localHour);
    EXPECT_EQ(local.wMinute, c.localMinute);
    EXPECT_EQ(local.wSecond, c.localSecond);
    TIME_ZONE_INFORMATION z;
    EXPECT_EQ(GetTimeZoneInformation(&z), c.zoneId);
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    EXPECT_EQ(utc.wHour, c.utc.wHour);
    EXPECT_EQ(utc.wSecond, c.utc.wSecond);
  }
  Sleep(20);
  SYSTEMTIME again;
  GetSystemTime(&again);
  EXPECT_EQ(again.wMilliseconds, 0) << "a frozen clock does not move";
}

TEST_F(DeviceClock, SouthernZoneHasDaylightTimeOverNewYear) {
  ASSERT_TRUE(SetZone(EasternAustralia()));
  SYSTEMTIME local;
  qor::kernel::FreezeSystemTime(SystemTimeAt(2024, 1, 15, 0));
  GetLocalTime(&local);
  EXPECT_EQ(local.wHour, 11);
  qor::kernel::FreezeSystemTime(SystemTimeAt(2024, 7, 15, 0));
  GetLocalTime(&local);
  EXPECT_EQ(local.wHour, 10);
}

TEST_F(DeviceClock, LocalFileTimeUsesTheBiasInForceNow) {
  ASSERT_TRUE(SetZone(CentralEurope()));
  qor::kernel::FreezeSystemTime(SystemTimeAt(2024, 7, 1, 12));  // daylight time now: UTC+2
  SYSTEMTIME winter = SystemTimeAt(2024, 1, 1, 12);
  FILETIME utc, local, back;
  SystemTimeToFileTime(&winter, &utc);
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  SYSTEMTIME shown;
  FileTimeToSystemTime(&local, &shown);
  EXPECT_EQ(shown.wHour, 14);
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
  EXPECT_EQ(CompareFileTime(&utc, &back), 0);
}

TEST_F(DeviceClock, RejectsNonsenseZonesAndDates) {
  TIME_ZONE_INFORMATION z = CentralEurope();
  z.DaylightDate.wMonth = 13;
  EXPECT_FALSE(SetTimeZoneInformation(&z));
  z = CentralEurope();
  z.StandardDate.wDay = 0;
  EXPECT_FALSE(SetTimeZoneInformation(&z));
  SYSTEMTIME bad = SystemTimeAt(2024, 2, 30);
  EXPECT_FALSE(SetSystemTime(&bad));
  EXPECT_FALSE(qor::kernel::FreezeSystemTime(bad));
}

TEST_F(DeviceClock, SetSystemTimeShiftsAndKeepsRunning) {
  SYSTEMTIME target = SystemTimeAt(2020, 5, 5, 10, 0, 0);
  ASSERT_TRUE(SetSystemTime(&target));
  Sleep(30);
  FILETIME now, set;
  GetSystemTimeAsFileTime(&now);
  SystemTimeToFileTime(&target, &set);
  ULONGLONG a = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  ULONGLONG b = (static_cast<ULONGLONG>(set.dwHighDateTime) << 32) | set.dwLowDateTime;
  EXPECT_GE(a, b + 250000ULL) << "the clock runs on from the time set";
  EXPECT_LT(a, b + 50000000ULL);
  qor::kernel::UseRealSystemTime();
  SYSTEMTIME real;
  GetSystemTime(&real);
  EXPECT_GT(real.wYear, 2020);
}

TEST_F(DeviceClock, EachDeviceHasItsOwnClock) {
  ASSERT_TRUE(SetZone(CentralEurope()));
  qor::kernel::FreezeSystemTime(SystemTimeAt(2024, 1, 1));
  {
    TempDevice other;
    TIME_ZONE_INFORMATION z;
    EXPECT_EQ(GetTimeZoneInformation(&z), TIME_ZONE_ID_UNKNOWN);
    SYSTEMTIME now;
    GetSystemTime(&now);
    EXPECT_GT(now.wYear, 2024);
  }
  qor::device::SetRoot(device_.Root());
  TIME_ZONE_INFORMATION z;
  EXPECT_EQ(GetTimeZoneInformation(&z), TIME_ZONE_ID_STANDARD);
}

TEST_F(DeviceClock, TickCountMovesWhenAdvanced) {
  DWORD before = GetTickCount();
  qor::kernel::AdvanceTickCount(3600 * 1000);
  DWORD after = GetTickCount();
  EXPECT_GE(after - before, 3600u * 1000u);
  EXPECT_LT(after - before, 3600u * 1000u + 5000u);
  Sleep(50);
  EXPECT_GE(GetTickCount() - after, 45u) << "milliseconds";
}

TEST_F(DeviceClock, TickCountAgreesBetweenProcesses) {
  InstallKernelChild(device_);
  qor::kernel::AdvanceTickCount(123456789);  // the child must see the device's offset too
  DWORD before = GetTickCount();
  ASSERT_EQ(RunChild(u"write-tick \\tick.txt"), 0u);
  DWORD after = GetTickCount();
  DWORD childTick = static_cast<DWORD>(std::stoul(ReadDeviceFile(device_, "\\tick.txt")));
  EXPECT_LE(before, childTick);
  EXPECT_LE(childTick, after);
}

// "run/clock" as every process of the device finds it: the name of the shared block, then the
// clock as last written (offset 16 i64 tick offset ms, 24 i32 mode 0 real / 1 shifted /
// 2 frozen, 28 u32 zone set, 32 i64 ticks, 40 the 172-byte zone, 212 u32 0).
constexpr size_t kRecordAt = 16;
constexpr size_t kClockFileBytes = 216;

std::string ClockRecord(int32_t mode, int64_t ticks, const TIME_ZONE_INFORMATION* zone) {
  std::string bytes(kClockFileBytes, '\0');
  std::memcpy(bytes.data(), "QLC1", 4);
  const int32_t segment = 0x7FFFFFF0;  // names no block
  std::memcpy(bytes.data() + 4, &segment, 4);
  std::memcpy(bytes.data() + 8, "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  const uint32_t set = zone != nullptr;
  std::memcpy(bytes.data() + kRecordAt + 8, &mode, 4);
  std::memcpy(bytes.data() + kRecordAt + 12, &set, 4);
  std::memcpy(bytes.data() + kRecordAt + 16, &ticks, 8);
  if (zone) std::memcpy(bytes.data() + kRecordAt + 24, zone, sizeof *zone);
  return bytes;
}

int64_t TicksOf(const SYSTEMTIME& utc) {
  FILETIME ft;
  SystemTimeToFileTime(&utc, &ft);
  return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

class ClockFile : public DeviceTest {
 protected:
  std::filesystem::path Path() const { return qor::device::RunFolder() / "clock"; }
  std::string Read() const {
    std::ifstream in(Path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void Write(const std::filesystem::path& path, const std::string& bytes) const {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
};

TEST_F(ClockFile, KeepsTheClockForProcessesStartedLater) {
  ASSERT_TRUE(SetZone(CentralEurope()));
  ASSERT_TRUE(qor::kernel::FreezeSystemTime(SystemTimeAt(2024, 7, 1, 12)));
  const std::string bytes = Read();
  ASSERT_EQ(bytes.size(), kClockFileBytes);
  EXPECT_EQ(bytes.substr(0, 4), "QLC1");
  int32_t mode = 0, bias = 0;
  uint32_t set = 0;
  int64_t ticks = 0;
  std::memcpy(&mode, bytes.data() + kRecordAt + 8, 4);
  std::memcpy(&set, bytes.data() + kRecordAt + 12, 4);
  std::memcpy(&ticks, bytes.data() + kRecordAt + 16, 8);
  std::memcpy(&bias, bytes.data() + kRecordAt + 24, 4);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(set, 1u);
  EXPECT_EQ(ticks, TicksOf(SystemTimeAt(2024, 7, 1, 12)));
  EXPECT_EQ(bias, -60);
}

// What another process left in "run/clock" before this one came: only a sound record of the
// device user's own regular file is taken; anything else reads as real time in the registry's
// zone, here none (UTC), never a wedge or a crash.
TEST_F(ClockFile, HostileClockFilesAreRefused) {
  const TIME_ZONE_INFORMATION europe = CentralEurope();
  TIME_ZONE_INFORMATION month13 = europe;
  month13.DaylightDate.wMonth = 13;
  TIME_ZONE_INFORMATION hugeBias = europe;
  hugeBias.Bias = 0x7FFFFFF0;
  const int64_t july = TicksOf(SystemTimeAt(2024, 7, 1, 12));
  const auto outside = device_.Root() / "outside-clock";
  struct Case {
    std::function<void()> plant;
    bool taken;  // the record is the device's clock: 14:00 in Central Europe
    const char* what;
  };
  const Case cases[] = {
      {[&] { Write(Path(), ClockRecord(2, july, &europe)); }, true, "a stale name and a sound record"},
      {[&] { Write(Path(), ClockRecord(7, july, &europe)); }, false, "an unknown time mode"},
      {[&] { Write(Path(), ClockRecord(2, -5, &europe)); }, false, "a frozen time before 1601"},
      {[&] { Write(Path(), ClockRecord(2, july, &month13)); }, false, "a zone rule in month 13"},
      {[&] { Write(Path(), ClockRecord(2, july, &hugeBias)); }, false, "a bias of years"},
      {[&] { Write(Path(), ClockRecord(2, july, &europe).substr(0, 100)); }, false, "a record cut short"},
      {[&] {
         Write(outside, ClockRecord(2, july, &europe));
         std::filesystem::create_symlink(outside, Path());
       },
       false, "a link to a sound record"},
      {[&] {
         Write(Path(), ClockRecord(2, july, &europe));
         ASSERT_EQ(chown(Path().c_str(), 65534, 65534), 0);
       },
       false, "another user's file"},
      {[&] { ASSERT_EQ(mkfifo(Path().c_str(), 0600), 0); }, false, "a FIFO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Path());
    std::filesystem::remove(outside);
    ForgetRegistryZone();  // which the case before kept
    c.plant();
    // A process of the device that has not used the clock yet.
    const int result = RunForked([&] {
      TIME_ZONE_INFORMATION zone{};
      const DWORD id = GetTimeZoneInformation(&zone);
      SYSTEMTIME local{};
      GetLocalTime(&local);
      if (c.taken) return id == TIME_ZONE_ID_DAYLIGHT && zone.Bias == -60 && local.wHour == 14 ? 0 : 1;
      SYSTEMTIME utc{};
      GetSystemTime(&utc);
      const time_t now = time(nullptr);
      tm host{};
      gmtime_r(&now, &host);
      if (id != TIME_ZONE_ID_UNKNOWN || zone.Bias != 0 || utc.wYear != host.tm_year + 1900 || local.wHour != utc.wHour)
        return 2;
      // A change is kept by this process, and never written through a link or into another's file.
      if (!SetZone(europe)) return 3;
      GetTimeZoneInformation(&zone);
      return zone.Bias == -60 ? 0 : 4;
    });
    EXPECT_EQ(result, 0);
    if (std::filesystem::exists(outside)) {
      EXPECT_EQ(std::filesystem::file_size(outside), kClockFileBytes);
    }
  }
}

// Sixteen bytes written over the name at the head of "run/clock" while programs use the clock:
// a program started later cannot find the block and does not make another (the file stays as it
// was found); it says so, and keeps the clock last saved (frozen at 14:00 in Central Europe).
TEST_F(ClockFile, ADamagedNameUnderRunningProgramsIsRefusedNotReplaced) {
  InstallKernelChild(device_);
  ASSERT_TRUE(SetZone(CentralEurope()));
  ASSERT_TRUE(qor::kernel::FreezeSystemTime(SystemTimeAt(2024, 7, 1, 12)));
  {
    const int fd = open(Path().c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "sixteen garbage!", 16, 0), 16);
    close(fd);
  }
  const std::string damaged = Read();
  EXPECT_EQ(RunChild(u"write-local-time \\local.txt"), 0u);
  EXPECT_EQ(ReadDeviceFile(device_, "\\local.txt"), "14 -60");
  EXPECT_EQ(Read(), damaged) << "the name was replaced under the running programs";
  SYSTEMTIME local{};
  GetLocalTime(&local);
  EXPECT_EQ(local.wHour, 14) << "this process keeps its clock";
}

// The zone a program sets is kept in the registry too, where it outlives the run folder.
TEST_F(ClockFile, TheZoneSetIsKeptInTheRegistry) {
  ASSERT_TRUE(SetZone(EasternAustralia()));
  TIME_ZONE_INFORMATION kept{};
  ASSERT_TRUE(ReadRegistryZone(&kept));
  EXPECT_EQ(kept.Bias, -600);
  EXPECT_EQ(kept.DaylightBias, -60);
  EXPECT_EQ(kept.DaylightDate.wMonth, 10);
  EXPECT_EQ(kept.StandardDate.wMonth, 4);
}

// Garbage over the whole of "run/clock": a program started then takes real time in the zone the
// registry keeps (Eastern Australia here), not UTC. With nobody using the clock the file is
// rebuilt so; while programs use it, it is left as it was found, and they keep their own clock
// (frozen at 14:00 in Central Europe).
TEST_F(ClockFile, AClockFileOfGarbageStartsNewProgramsInTheRegistrysZone) {
  std::string garbage(kClockFileBytes, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(0x5A ^ (i * 37));
  auto utcHour = [] {
    const time_t now = time(nullptr);
    tm utc{};
    gmtime_r(&now, &utc);
    return utc.tm_hour;
  };
  struct Case {
    const char* what;
    bool inUse;
  };
  for (const Case c : {Case{"nobody uses the clock", false}, Case{"programs use the clock", true}}) {
    SCOPED_TRACE(c.what);
    qor::test::TempDevice device;  // a device of its own, this process on it
    InstallKernelChild(device);
    if (c.inUse) {
      ASSERT_TRUE(SetZone(CentralEurope()));
      ASSERT_TRUE(qor::kernel::FreezeSystemTime(SystemTimeAt(2024, 7, 1, 12)));
    }
    ASSERT_TRUE(KeepRegistryZone(EasternAustralia()));
    Write(Path(), garbage);
    const int before = utcHour();
    EXPECT_EQ(RunChild(u"write-local-time \\local.txt"), 0u);
    const int after = utcHour();
    const std::string local = ReadDeviceFile(device, "\\local.txt");
    EXPECT_EQ(local.substr(local.find(' ') + 1), "-600") << local;
    // Real time: the hour in Eastern Australia now, 10 or 11 hours (summer) past UTC.
    const int hour = std::stoi(local);
    bool now = false;
    for (int utc : {before, after})
      for (int ahead : {10, 11}) now = now || hour == (utc + ahead) % 24;
    EXPECT_TRUE(now) << local << " at " << before << " UTC";
    const std::string file = Read();
    if (c.inUse) {
      EXPECT_EQ(file, garbage) << "the file was replaced under the programs using it";
      SYSTEMTIME mine{};
      GetLocalTime(&mine);
      EXPECT_EQ(mine.wHour, 14) << "this process keeps its clock";
    } else {
      ASSERT_EQ(file.size(), kClockFileBytes);
      EXPECT_EQ(file.substr(0, 4), "QLC1");
      int32_t mode = -1, bias = 0;
      uint32_t set = 0;
      std::memcpy(&mode, file.data() + kRecordAt + 8, 4);
      std::memcpy(&set, file.data() + kRecordAt + 12, 4);
      std::memcpy(&bias, file.data() + kRecordAt + 24, 4);
      EXPECT_EQ(mode, 0) << "real time";
      EXPECT_EQ(set, 1u);
      EXPECT_EQ(bias, -600);
    }
  }
  qor::device::SetRoot(device_.Root());
}

// From here on every call this process makes to give its processor away (a yield, a sleep, a
// poll) is not made but counted in WaitsMade(): a read that waits for a writer shows as a count
// however fast or busy the machine is.
volatile sig_atomic_t g_waitsMade = 0;

int WaitsMade() { return g_waitsMade; }

bool CountWaitsInsteadOfMakingThem() {
  struct sigaction counting{};
  counting.sa_flags = SA_SIGINFO;
  counting.sa_sigaction = [](int, siginfo_t*, void*) { g_waitsMade = g_waitsMade + 1; };
  if (sigaction(SIGSYS, &counting, nullptr) != 0) return false;
  constexpr unsigned kWaits[] = {SYS_sched_yield, SYS_nanosleep, SYS_clock_nanosleep, SYS_poll, SYS_ppoll, SYS_select, SYS_pselect6};
  std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
  for (const unsigned call : kWaits) {
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 1));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A writer stopped inside its change (the count odd, the writers' lock held): a reader waits for
// it once, then reads the clock as it stands until the writer moves; 200 reads of the local time
// never cost 200 waits (which took 8 s). The waits are counted, not timed, so no load can pass
// for one.
TEST_F(ClockFile, AWriterStoppedHalfwayCostsAReaderOneWaitNotOneACall) {
  ASSERT_TRUE(SetZone(CentralEurope()));
  ASSERT_TRUE(qor::kernel::FreezeSystemTime(SystemTimeAt(2024, 7, 1, 12)));
  const std::string bytes = Read();
  int32_t segment = -1;
  std::memcpy(&segment, bytes.data() + 4, 4);
  void* block = shmat(segment, nullptr, 0);
  ASSERT_NE(block, reinterpret_cast<void*>(-1));
  const int held = open(Path().c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  uint32_t sequence = 0;
  std::memcpy(&sequence, static_cast<char*>(block) + 8, 4);
  sequence |= 1;  // a change under way
  std::memcpy(static_cast<char*>(block) + 8, &sequence, 4);
  EXPECT_EQ(RunForked([] {
              if (!CountWaitsInsteadOfMakingThem()) return 1;
              SYSTEMTIME local{};
              GetLocalTime(&local);
              if (local.wHour != 14) return 2;
              if (WaitsMade() == 0) return 3;
              const int afterFirst = WaitsMade();
              for (int i = 1; i < 200; ++i) {
                GetLocalTime(&local);
                if (local.wHour != 14) return 2;
                if (WaitsMade() != afterFirst) return 4;
              }
              return 0;
            }),
            0)
      << "1: waits can't be counted here; 2: a read gave the wrong hour; 3: the first read did not wait for "
         "the writer; 4: later reads waited for it again";
  ++sequence;  // the writer finishes
  std::memcpy(static_cast<char*>(block) + 8, &sequence, 4);
  SYSTEMTIME local{};
  GetLocalTime(&local);
  EXPECT_EQ(local.wHour, 14);
  close(held);
  shmdt(block);
}

// A process of the device can cut "run/clock" short or scribble over the shared clock while
// others use it; they go on, reading real time on UTC where what they find is impossible.
TEST_F(ClockFile, CutShortOrScribbledOverItKillsNobody) {
  ASSERT_TRUE(SetZone(CentralEurope()));
  ASSERT_TRUE(qor::kernel::FreezeSystemTime(SystemTimeAt(2024, 7, 1, 12)));
  const std::string bytes = Read();
  ASSERT_GE(bytes.size(), 16u);
  int32_t segment = -1;
  std::memcpy(&segment, bytes.data() + 4, 4);
  std::filesystem::resize_file(Path(), 0);
  EXPECT_EQ(RunForked([] {
              TIME_ZONE_INFORMATION zone{};
              SYSTEMTIME local{};
              GetLocalTime(&local);
              return GetTimeZoneInformation(&zone) == TIME_ZONE_ID_DAYLIGHT && local.wHour == 14 ? 0 : 1;
            }),
            0)
      << "a process that had the clock keeps it";

  // Scribbled over: the block, as any process of the device can attach it.
  void* block = shmat(segment, nullptr, 0);
  ASSERT_NE(block, reinterpret_cast<void*>(-1));
  auto* words = static_cast<unsigned char*>(block);
  int32_t mode = 9;
  std::memcpy(words + 12, &mode, 4);   // time mode
  std::memset(words + 32, 0xFF, 172);  // the zone
  uint32_t odd = 1;
  std::memcpy(words + 8, &odd, 4);  // a change that never ends
  // ... by a writer that keeps the lock and never finishes.
  const int held = open(Path().c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_EQ(RunForked([] {
              TIME_ZONE_INFORMATION zone{};
              SYSTEMTIME local{}, utc{};
              GetLocalTime(&local);
              GetSystemTime(&utc);
              const time_t now = time(nullptr);
              tm host{};
              gmtime_r(&now, &host);
              return GetTimeZoneInformation(&zone) == TIME_ZONE_ID_UNKNOWN && zone.Bias == 0 &&
                             utc.wYear == host.tm_year + 1900 && local.wHour == utc.wHour
                         ? 0
                         : 1;
            }),
            0)
      << "real time on UTC, without waiting for the writer";
  close(held);
  shmdt(block);
}

}  // namespace
