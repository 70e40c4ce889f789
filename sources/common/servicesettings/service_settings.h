// The service's own settings: the `Schedule` word that drives automatic updates and the two
// proxy strings, read from the component's `Settings` key. The service options program
// writes them.
#pragma once

#include <win/cstring.h>
#include <win/types.h>

#include <atomic>
#include <mutex>

// Bits of the Schedule word.
inline constexpr UINT32 kSchedulePeriodMask = 0xFFFF;     // minutes between scheduled runs; 0 = none
inline constexpr UINT32 kScheduleOnNetwork = 0x10000;     // a run when the network comes up
inline constexpr UINT32 kScheduleRunModeBit1 = 0x40000;   // bit 1 of the run mode word
inline constexpr UINT32 kDefaultSchedule = 0x1003C;       // every 60 minutes, and on network

class CServiceSettings {
 public:
  CServiceSettings() = default;
  CServiceSettings(const CServiceSettings&) = delete;
  CServiceSettings& operator=(const CServiceSettings&) = delete;

  // Reads both values; a missing key or value leaves the defaults. A missing Schedule value is
  // written back with its default when the Settings key exists.
  void Load();
  // Back to the defaults, without reading anything.
  void Reset();

  UINT32 GetSchedule() const { return m_schedule.load(); }
  // The options program edits the word before it writes the settings back.
  void SetSchedule(UINT32 schedule) { m_schedule = schedule; }
  void GetProxy(CString& proxy1, CString& proxy2);

 private:
  std::atomic<UINT32> m_schedule{kDefaultSchedule};
  std::mutex m_proxyLock;
  CString m_proxy1;
  CString m_proxy2;
};

// The process's settings. A process pointed at another device starts again from the defaults.
CServiceSettings& GetServiceSettings();
