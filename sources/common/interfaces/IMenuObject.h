// The object behind one menu of the shell container: it hands out the menu's data face, shows
// its item on the Today screen and answers single values for the menu's own line. Slot order is
// fixed: the shell calls it by slot.
#pragma once

#include <windows.h>

// {F9653DA7-6D64-45BE-9F43-5EF8C80C2EBA}
inline constexpr IID IID_IMenuObject = {0xF9653DA7, 0x6D64, 0x45BE, {0x9F, 0x43, 0x5E, 0xF8, 0xC8, 0x0C, 0x2E, 0xBA}};

struct IMenuObject : public IUnknown {
  // The face that `iid` names, with a reference; 1 for a face the object does not have.
  virtual HRESULT GetDataInterface(REFIID iid, void** object) = 0;  // 3
  // Asks the shell container to show the menu's Today item.
  virtual HRESULT ShowOnTodayScreen() = 0;                          // 4
  // A value of the given type as a VT_INT variant; 1 when there is none.
  virtual HRESULT GetValue(INT32 type, VARIANT* value) = 0;         // 5
  // A request of the shell that an object may leave unserved; the argument is not used.
  virtual HRESULT ShellRequest6(void* argument) = 0;                // 6

 protected:
  virtual ~IMenuObject() = default;                                 // 7
};
