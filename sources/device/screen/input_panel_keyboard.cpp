/*
 * An on-screen pen keyboard for the input panel. Each layer's key rows are laid out in half-key
 * units to fit the panel's size. The keys are drawn into an RGB565 bitmap only when something has
 * changed. A key the pen goes down on and is lifted over becomes typed text or a key press. One
 * mutex guards the layer, shift, pressed key and change count. Act runs with that lock released,
 * because it takes the lock again and delivers input. ScreenKeyboard returns the single shared
 * instance that the screen's pen routing calls.
 */
#include "input_panel_keyboard.h"

#include "rgb565_dib.h"
#include "typed_text.h"

#include <win/messages.h>
#include <win/system_info.h>

#include <algorithm>

namespace qor::screen {
namespace {

using Kind = InputPanelKeyboard::Kind;
using Layer = InputPanelKeyboard::Layer;
using Key = InputPanelKeyboard::Key;

// Every widest row adds up to 23 units. For example, letters row one is 10 characters × 2 +
// backspace 3, and the bottom row is 4 + 4 + space 11 + 2 × 2. The symbols' third row has 22 units
// and is centred.
constexpr int kRowUnits = 23;  // the widest row, in half keys
constexpr int kRows = 4;

// A character key is two units wide, one key. Its layer field is unused, since only ToLayer keys
// read it.
Key Char(char16_t c) { return Key{Kind::Character, c, Layer::Letters, 2, {}}; }
Key Special(Kind kind, int units) { return Key{kind, 0, Layer::Letters, units, {}}; }
Key GoTo(Layer layer) { return Key{Kind::ToLayer, 0, layer, 4, {}}; }

std::vector<Key> Row(const char16_t* characters) {
  std::vector<Key> row;
  for (const char16_t* c = characters; *c; ++c) row.push_back(Char(*c));
  return row;
}

// The rows are built anew on every call. `with` adds the `before` keys at the row's start and the
// `after` keys at its end.
std::vector<std::vector<Key>> Rows(Layer layer) {
  auto with = [](std::vector<Key> row, std::initializer_list<Key> before, std::initializer_list<Key> after) {
    row.insert(row.begin(), before);
    row.insert(row.end(), after);
    return row;
  };
  const Key back = Special(Kind::Backspace, 3), enter = Special(Kind::Return, 5), shift = Special(Kind::Shift, 3),
            space = Special(Kind::Space, 11);
  switch (layer) {
    case Layer::Letters:
      return {with(Row(u"qwertyuiop"), {}, {back}), with(Row(u"asdfghjkl"), {}, {enter}),
              with(Row(u"zxcvbnm,.-"), {shift}, {}),
              with(Row(u"'/"), {GoTo(Layer::Symbols), GoTo(Layer::Accents), space}, {})};
    case Layer::Symbols:
      return {with(Row(u"1234567890"), {}, {back}), with(Row(u"-/:;()&@\""), {}, {enter}), Row(u".,?!'\\_*#%+"),
              with(Row(u"=\u20AC"), {GoTo(Layer::Letters), GoTo(Layer::Accents), space}, {})};
    case Layer::Accents:
      return {with(Row(u"\u00E0\u00E1\u00E2\u00E4\u00E3\u00E5\u00E6\u00E7\u00E8\u00E9"), {}, {back}),
              with(Row(u"\u00EA\u00EB\u00EC\u00ED\u00EE\u00EF\u00F1\u00F2\u00F3"), {}, {enter}),
              with(Row(u"\u00F4\u00F6\u00F5\u00F8\u0153\u00F9\u00FA\u00FB\u00FC\u00DF"), {shift}, {}),
              with(Row(u"\u00FD\u00FF"), {GoTo(Layer::Letters), GoTo(Layer::Symbols), space}, {})};
  }
  return {};
}

// The capital of a letter of the keyboard; other characters stay as they are.
char16_t Capital(char16_t c) {
  // Latin-1 small letters from 0xE0 to 0xFE sit 0x20 above their capitals, except 0xF7, the
  // division sign. 0xDF (ß) lies below that range, so it stays as it is.
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  // The capitals of ÿ and œ lie outside that block, so they are mapped one by one.
  if (c == 0xFF) return 0x178;
  if (c == 0x153) return 0x152;
  return c;
}

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// This returns the first key whose rectangle holds the point. The gaps between keys give nullopt,
// so a tap in a gap does nothing.
std::optional<size_t> KeyAt(const std::vector<Key>& keys, POINT at) {
  for (size_t i = 0; i < keys.size(); ++i)
    if (Inside(keys[i].rect, at)) return i;
  return std::nullopt;
}

}  // namespace

// The panel lies under the work area and is clipped to the screen. For example, work bottom 240,
// panel height 80 and screen 320 give rows 240 to 320. It gives nullopt when the panel is down,
// the work area can't be read, or nothing is left.
std::optional<RECT> InputPanelRect(int screenWidth, int screenHeight) {
  if (!screen_link::InputPanelUp()) return std::nullopt;
  RECT work{0, 0, 0, 0};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return std::nullopt;
  const RECT panel{0, work.bottom, screenWidth, std::min(screenHeight, static_cast<int>(work.bottom) + screen_link::InputPanelHeight())};
  if (panel.bottom <= panel.top) return std::nullopt;
  return panel;
}

InputPanelKeyboard::InputPanelKeyboard() = default;

InputPanelKeyboard::~InputPanelKeyboard() {
  if (dc_) {
    if (oldBitmap_) SelectObject(dc_, oldBitmap_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
  if (font_) DeleteObject(font_);
}

std::vector<Key> InputPanelKeyboard::Layout(Layer layer, SIZE panel) { return LaidOut(layer, panel.cx, panel.cy); }

// Example: width 240 and height 100 give gap 2, rowHeight 24 and unit 10. A 23-unit row is then
// 230 px wide and starts at x 5. Each key leaves the gap on its left and along its bottom.
std::vector<Key> InputPanelKeyboard::LaidOut(Layer layer, int width, int height) {
  std::vector<Key> keys;
  if (width <= 0 || height <= 0) return keys;
  const int gap = std::max(1, height / 50);
  const int rowHeight = (height - gap) / kRows;
  const int unit = (width - gap) / kRowUnits;  // half a key
  int y = gap;
  for (std::vector<Key>& row : Rows(layer)) {
    int units = 0;
    for (const Key& key : row) units += key.units;
    // A shorter row stands in the middle; the widest fills the panel but for its margin.
    int x = (width - units * unit) / 2;
    for (Key& key : row) {
      key.rect = RECT{x + gap, y, x + key.units * unit, y + rowHeight - gap};
      x += key.units * unit;
      keys.push_back(key);
    }
    y += rowHeight;
  }
  return keys;
}

// The caller must hold lock_. Label, Draw and Act call this with the lock already taken.
std::u16string InputPanelKeyboard::LabelLocked(const Key& key) const {
  switch (key.kind) {
    case Kind::Character: return std::u16string(1, shift_ ? Capital(key.character) : key.character);
    case Kind::Shift: return u"\u21E7";
    case Kind::Backspace: return u"\u2190";
    case Kind::Return: return u"\u21B5";
    case Kind::Space: return u"";
    case Kind::ToLayer:
      return key.layer == Layer::Letters ? u"abc" : key.layer == Layer::Symbols ? u"123" : u"\u00E0\u00E9\u00FC";
  }
  return u"";
}

std::u16string InputPanelKeyboard::Label(const Key& key) const {
  std::lock_guard<std::mutex> guard(lock_);
  return LabelLocked(key);
}

InputPanelKeyboard::Layer InputPanelKeyboard::CurrentLayer() const {
  std::lock_guard<std::mutex> guard(lock_);
  return layer_;
}

bool InputPanelKeyboard::ShiftOn() const {
  std::lock_guard<std::mutex> guard(lock_);
  return shift_;
}

bool InputPanelKeyboard::Draw(int width, int height) {
  std::lock_guard<std::mutex> guard(lock_);
  if (width <= 0 || height <= 0) return false;
  // A new size or a missing bitmap rebuilds the DC, bitmap and font. Setting changes_ to 1 then
  // forces a full draw.
  if (width != width_ || height != height_ || !bitmap_) {
    if (dc_) {
      if (oldBitmap_) SelectObject(dc_, oldBitmap_);
      DeleteDC(dc_);
      dc_ = nullptr;
    }
    if (bitmap_) DeleteObject(bitmap_);
    if (font_) DeleteObject(font_);
    bitmap_ = CreateRgb565Dib(width, height, &bits_);
    dc_ = CreateCompatibleDC(nullptr);
    oldBitmap_ = dc_ && bitmap_ ? SelectObject(dc_, bitmap_) : nullptr;
    LOGFONTW font{};
    // The font is a little under half a row high, at least 6. For example, height 100 gives a 25
    // px row and 25 × 9 / 20 = 11.
    font.lfHeight = -std::max(6, (height / kRows) * 9 / 20);
    font.lfQuality = ANTIALIASED_QUALITY;
    font_ = CreateFontIndirectW(&font);
    width_ = width;
    height_ = height;
    changes_ = 1;
  }
  // False means nothing needed redrawing, so the caller's last pixels still hold.
  if (!changes_ || !dc_ || !bitmap_) return false;
  changes_ = 0;

  const RECT all{0, 0, width, height};
  FillRect(dc_, &all, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ oldFont = font_ ? SelectObject(dc_, font_) : nullptr;
  SetBkMode(dc_, TRANSPARENT);
  HBRUSH edge = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
  // Draw uses the same LaidOut as Pen with the current layer. For the same panel size, the drawn
  // keys are therefore the keys the pen hits.
  const std::vector<Key> keys = LaidOut(layer_, width, height);
  for (size_t i = 0; i < keys.size(); ++i) {
    const Key& key = keys[i];
    // A key is lit while the pen holds it, and shift is lit while it is on.
    const bool lit = (pressed_ && *pressed_ == i) || (key.kind == Kind::Shift && shift_);
    // Letters on the window colour, the keys that do something else on the lighter face.
    const int face = lit ? COLOR_HIGHLIGHT : key.kind == Kind::Character || key.kind == Kind::Space ? COLOR_WINDOW : COLOR_3DLIGHT;
    FillRect(dc_, &key.rect, GetSysColorBrush(face));
    const RECT& k = key.rect;
    for (const RECT& side : {RECT{k.left, k.top, k.right, k.top + 1}, RECT{k.left, k.bottom - 1, k.right, k.bottom},
                             RECT{k.left, k.top, k.left + 1, k.bottom}, RECT{k.right - 1, k.top, k.right, k.bottom}})
      FillRect(dc_, &side, edge);
    SetTextColor(dc_, GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    const std::u16string label = LabelLocked(key);
    RECT text = key.rect;
    DrawTextW(dc_, label.c_str(), static_cast<int>(label.size()), &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  }
  DeleteObject(edge);
  if (oldFont) SelectObject(dc_, oldFont);
  return true;
}

// This gives an empty source until Draw has made a bitmap. The stride comes from the width of that
// last bitmap.
PixelSource InputPanelKeyboard::Pixels() const {
  if (!bits_) return {};
  return PixelSource{static_cast<const uint8_t*>(bits_), Rgb565Stride(width_), width_, height_};
}

// The return value says whether the keyboard took the pen. A down outside the panel, and any move
// or up with no down before it, return false, so the pen goes on to the windows. A move does not
// change the pressed key.
bool InputPanelKeyboard::Pen(POINT at, SIZE panel, screen_link::PenAction action, DWORD time) {
  std::unique_lock<std::mutex> guard(lock_);
  const std::vector<Key> keys = LaidOut(layer_, panel.cx, panel.cy);
  if (action == screen_link::PenAction::Down) {
    if (at.x < 0 || at.y < 0 || at.x >= panel.cx || at.y >= panel.cy) return false;
    penDown_ = true;
    pressed_ = KeyAt(keys, at);
    ++changes_;
  } else if (!penDown_) {
    return false;
  } else if (action == screen_link::PenAction::Up) {
    const std::optional<size_t> over = KeyAt(keys, at);
    const std::optional<size_t> pressed = pressed_;
    penDown_ = false;
    pressed_.reset();
    ++changes_;
    // The key acts only if it is lifted over the same key it went down on. Sliding off cancels it.
    if (pressed && over == pressed) {
      const Key key = keys[*pressed];
      // The lock is released first because Act locks lock_ itself and delivers input to other
      // programs.
      guard.unlock();
      Act(key, time);
    }
  }
  screen_link::NotifyScreenChange();
  return true;
}

void InputPanelKeyboard::Act(const Key& key, DWORD time) {
  auto press = [time](UINT vk) {
    screen_link::DeliverKey(vk, true, time);
    screen_link::DeliverKey(vk, false, time);
  };
  switch (key.kind) {
    case Kind::Character: {
      std::u16string typed;
      {
        std::lock_guard<std::mutex> guard(lock_);
        typed = LabelLocked(key);
        if (shift_) {
          shift_ = false;  // one capital, as a pen keyboard's shift gives
          ++changes_;
        }
      }
      TypeCharacters(typed, time);
      break;
    }
    // Space is typed as a character, like the letters, not pressed as a virtual key.
    case Kind::Space: TypeCharacters(u" ", time); break;
    case Kind::Backspace: press(VK_BACK); break;
    case Kind::Return: press(VK_RETURN); break;
    case Kind::Shift: {
      std::lock_guard<std::mutex> guard(lock_);
      shift_ = !shift_;
      ++changes_;
      break;
    }
    case Kind::ToLayer: {
      std::lock_guard<std::mutex> guard(lock_);
      layer_ = key.layer;
      // Changing layers always clears a pending shift.
      shift_ = false;
      ++changes_;
      break;
    }
  }
  screen_link::NotifyScreenChange();
}

// A function-local static is built on its first call and lives until the program ends.
InputPanelKeyboard& ScreenKeyboard() {
  static InputPanelKeyboard keyboard;
  return keyboard;
}

}  // namespace qor::screen
