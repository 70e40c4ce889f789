// The module a program or library of this class library is: its instance handle, where its
// dialog templates and strings are found, and the executable's start.
#pragma once

#include <windows.h>

// Each program or library that links the class library has its own.
class CLibraryModule {
 public:
  // Null (the default) stands for the program's own file.
  static HINSTANCE GetModuleInstance();
  static void SetModuleInstance(HINSTANCE instance);
  // Where templates and strings come from: the module itself unless set otherwise.
  static HINSTANCE GetResourceInstance();
  static void SetResourceInstance(HINSTANCE instance);
};

// True when the command line holds one of the class library's registration switches
// ("/RegServer", "-UnregServer" and the like): the program has nothing to register, and such a
// start runs nothing.
bool IsRegistrationCommandLine(LPCWSTR commandLine);

// An executable's module: WinMain stores the instance, skips a registration start, and runs the
// program through T::Run (with the show command, when T::Run takes one). The default Run pumps
// messages until WM_QUIT.
template <class T>
class CExeModuleT {
 public:
  int WinMain(int showCommand) {
    if (IsRegistrationCommandLine(::GetCommandLineW())) return 0;
    T* self = static_cast<T*>(this);
    if constexpr (requires { self->Run(showCommand); }) {
      if constexpr (requires { static_cast<int>(self->Run(showCommand)); }) return static_cast<int>(self->Run(showCommand));
      else self->Run(showCommand);
    } else {
      self->Run();
    }
    return 0;
  }
  int Run(int /*showCommand*/ = SW_HIDE) {
    MSG msg{};
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
  }
};
