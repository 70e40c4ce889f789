// The dial-lookup hook: an optional library of the device ("DialLookupPlugin.dll") that, once the
// host window registers with it, hands the window the phone's lookup key (93) as key messages.
// Where the library or one of its two entry points is missing the hook stays off, silently.
#pragma once

#include <windows.h>

namespace XmlLayouts {

class CDialLookupHook {
 public:
  // The key the library hands over, and what the host window turns it into: the action key.
  static constexpr int kLookupKey = 93;
  static constexpr int kActionKey = -1;

  CDialLookupHook() = default;
  ~CDialLookupHook();  // unregisters a window still registered, then frees the library
  CDialLookupHook(const CDialLookupHook&) = delete;
  CDialLookupHook& operator=(const CDialLookupHook&) = delete;

  // Loads the library and both entry points, once; a second call does nothing.
  void Load();
  bool IsLoaded() const { return m_library != nullptr; }
  bool IsRegistered() const { return m_registered != nullptr; }

  // Registers the window unless it is registered already; true when it is registered afterwards.
  bool RegisterAtActivation(HWND window);
  // The same from a paint, true only when this call registered it (the paint then stops and
  // comes again). A registration the library refused at a paint is tried again at the window's
  // next activation, not at every paint: a paint that kept asking would never draw.
  bool RegisterAtPaint(HWND window);
  // Takes the window's registration back (the window is going).
  void Unregister();

  // A key pressed while the hook is loaded: the lookup key becomes the action key.
  int TranslateKeyDown(int key) const { return IsLoaded() && key == kLookupKey ? kActionKey : key; }

 private:
  // Both entry points take the window and the messages and key it is to receive.
  using KeyMessageProc = BOOL (*)(HWND window, UINT upMessage, UINT key, UINT downMessage);

  bool Register(HWND window);

  HMODULE m_library = nullptr;
  bool m_loadTried = false;
  KeyMessageProc m_register = nullptr;
  KeyMessageProc m_unregister = nullptr;
  HWND m_registered = nullptr;
  bool m_refused = false;  // at a paint, since the last activation
};

}  // namespace XmlLayouts
