// The input panel's keyboard: drawn by the screen program in the panel's place at the foot of
// the screen while the panel is up, and typed on with the pen. Its taps go to the window that
// takes keys, as characters (WM_CHAR); backspace and return go as those keys.
//
// Three layers of four rows: letters (the shift key makes the next letter a capital), digits and
// punctuation, and the accented letters of European languages (with shift too). Each layer
// has backspace, return, space and the keys that switch to the other two.
#pragma once

#include "pixels.h"

#include <win/gdi.h>
#include <win/screen_link.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qor::screen {

// Where the input panel is while it is up (screen coordinates): under the work area, across the
// screen, as high as the device's panel; none while it is down.
std::optional<RECT> InputPanelRect(int screenWidth, int screenHeight);

class InputPanelKeyboard {
 public:
  enum class Layer { Letters, Symbols, Accents };
  enum class Kind { Character, Shift, Backspace, Return, Space, ToLayer };
  struct Key {
    Kind kind = Kind::Character;
    char16_t character = 0;  // Character: the letter without shift
    Layer layer = Layer::Letters;  // ToLayer: where it goes
    int units = 2;  // width in half keys
    RECT rect{0, 0, 0, 0};  // in the panel, once laid out
  };

  InputPanelKeyboard();
  ~InputPanelKeyboard();
  InputPanelKeyboard(const InputPanelKeyboard&) = delete;
  InputPanelKeyboard& operator=(const InputPanelKeyboard&) = delete;

  // Draws the keyboard at the panel's size when it or the keyboard changed since the last
  // drawing; true when it drew. Call from one thread at a time (the composer's).
  bool Draw(int width, int height);
  PixelSource Pixels() const;

  // The pen at a point of a panel of that size (panel coordinates): down presses the key under
  // it, up over that same key acts, as a button does. True when the pen is the keyboard's (it
  // went down on the panel).
  bool Pen(POINT at, SIZE panel, screen_link::PenAction action, DWORD time);

  // What a key shows and types now (the capital while shift is on).
  std::u16string Label(const Key& key) const;
  // The keys of a layer laid out in a panel of that size.
  static std::vector<Key> Layout(Layer layer, SIZE panel);
  Layer CurrentLayer() const;
  bool ShiftOn() const;

 private:
  static std::vector<Key> LaidOut(Layer layer, int width, int height);
  std::u16string LabelLocked(const Key& key) const;
  void Act(const Key& key, DWORD time);

  mutable std::mutex lock_;
  Layer layer_ = Layer::Letters;
  bool shift_ = false;
  std::optional<size_t> pressed_;  // index of the key the pen is down on
  bool penDown_ = false;
  unsigned changes_ = 1;  // counts what changed the picture; 0 once drawn
  int width_ = 0, height_ = 0;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  HFONT font_ = nullptr;
  void* bits_ = nullptr;
};

// The screen program's one keyboard.
InputPanelKeyboard& ScreenKeyboard();

}  // namespace qor::screen
