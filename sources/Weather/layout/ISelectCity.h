// The main dialog object's city selection, which the host window uses for a forwarded "Select"
// or "DefaultCity".
#pragma once

#include <windows.h>

// {6351E402-3740-4DBC-923F-407002AFFCE4}
DEFINE_GUID(IID_ISelectCity, 0x6351E402, 0x3740, 0x4DBC, 0x92, 0x3F, 0x40, 0x70, 0x02, 0xAF, 0xFC, 0xE4);

struct ISelectCity : public IUnknown {
  STDMETHOD(Select)(int favouriteIndex, int cityId) = 0;  // 3
  STDMETHOD_(int, GetCurrentIndex)() = 0;                 // 4: -1 when none
};
