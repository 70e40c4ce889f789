// One forecast period: a date, an hour (or the whole day) and two value lists (low and high)
// in the item's own units. Slot order is fixed: provider plug-ins built elsewhere call it.
#pragma once

#include <windows.h>

class CStream;

// {DE010DDC-2119-4179-8043-6534CE2ABB8B}
inline constexpr IID IID_IWeatherInfo = {
    0xDE010DDC, 0x2119, 0x4179, {0x80, 0x43, 0x65, 0x34, 0xCE, 0x2A, 0xBB, 0x8B}};

struct IWeatherInfo : public IUnknown {
  virtual void GetDate(SYSTEMTIME* out) = 0;                                   // 3
  virtual INT32 GetHour() = 0;                                                 // 4
  virtual bool IsEmpty() = 0;                                                  // 5
  virtual bool GetValue(INT32 kind, UINT32 units, INT32* out) = 0;             // 6
  virtual bool GetLowValue(INT32 kind, UINT32 units, INT32* out) = 0;          // 7
  virtual bool GetHighValue(INT32 kind, UINT32 units, INT32* out) = 0;         // 8
  virtual UINT32 GetUnits() = 0;                                               // 9
  virtual HRESULT SetUnits(UINT32 units) = 0;                                  // 10
  virtual HRESULT SetDate(const SYSTEMTIME* date) = 0;                         // 11
  virtual HRESULT SetHour(INT32 hour) = 0;                                     // 12
  virtual HRESULT SetValue(INT32 kind, INT32 value, INT32 variant) = 0;        // 13
  virtual HRESULT Merge(IWeatherInfo* target, INT32 hour) = 0;                 // 14
  virtual HRESULT Save(CStream* stream) = 0;                                   // 15
  virtual HRESULT Load(CStream* stream) = 0;                                   // 16
  // Only the object's own Release destroys it; the protected destructor keeps `delete`
  // through the interface from compiling.
 protected:
  virtual ~IWeatherInfo() = default;                                           // 17
};
