// Text typed on the device: the control socket's "text" command, the desktop keyboard's text
// input (SDL, here without a display) and the input panel's keyboard all type any character
// into the focused edit control, as WM_CHAR, with no character twice.
#include "device_shapes.h"
#include "input_panel_keyboard.h"
#include "screen_session.h"
#include "sdl_display.h"

#include <windows.h>
#include <win/controls.h>
#include <win/screen_link.h>
#include <win/shell.h>

#include <SDL.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace qor::test {
namespace {

using namespace std::chrono_literals;

// A window of this process with one edit control, focused and in front.
class EditWindow {
 public:
  // Across the screen under the task bar, at the default screen's place unless given another.
  explicit EditWindow(RECT place = RECT{0, 52, 480, 352}) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"TextInputTest";
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, u"TextInputTest", u"Text", WS_POPUP | WS_VISIBLE, place.left, place.top, place.right - place.left,
                              place.bottom - place.top, nullptr, nullptr, nullptr, nullptr);
    const int width = place.right - place.left;
    edit_ = CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, width / 48, 10, width * 5 / 6, 40, window_,
                            reinterpret_cast<HMENU>(1), nullptr, nullptr);
    SetForegroundWindow(window_);
    SetFocus(edit_);
    // Drawn now: this thread handles no messages until a test waits for text.
    UpdateWindow(window_);
  }
  ~EditWindow() { DestroyWindow(window_); }
  std::u16string Text() const {
    WCHAR text[256] = {};
    GetWindowTextW(edit_, text, 256);
    return text;
  }
  void Clear() const { SetWindowTextW(edit_, u""); }
  // Handles this thread's messages until the edit holds `expected` (or five seconds passed).
  std::u16string WaitForText(const std::u16string& expected) const {
    PumpUntil([&] { return Text() == expected; });
    return Text();
  }

 private:
  HWND window_ = nullptr;
  HWND edit_ = nullptr;
};

const std::u16string kZurich = u"Z\u00FCrich", kSaoPaulo = u"S\u00E3o Paulo", kTemplate = u"\\my.tpl";

class TextInput : public ScreenSession {};

TEST_F(TextInput, TheTextCommandTypesAnyCharacterIntoTheFocusedEdit) {
  ASSERT_TRUE(StartScreen());
  EditWindow edit;
  // The command's text is UTF-8, blanks included.
  const std::pair<const char*, std::u16string> typed[] = {
      {"Z\xC3\xBCrich", kZurich}, {"S\xC3\xA3o Paulo", kSaoPaulo}, {"\\my.tpl", kTemplate},
      {"\xF0\x9F\x8C\xA7", u"\U0001F327"},  // past U+FFFF: its two surrogates
  };
  for (const auto& [utf8, expected] : typed) {
    edit.Clear();
    ASSERT_TRUE(Call(std::string("text ") + utf8));
    EXPECT_EQ(edit.WaitForText(expected), expected) << utf8;
  }
  std::string reply;
  EXPECT_FALSE(client_.Call("text \xC3", &reply)) << "a broken UTF-8 sequence is refused";
  EXPECT_FALSE(client_.Call("text \xC0\xAF", &reply)) << "an overlong one too";
}

// The desktop keyboard as SDL gives it: a key press, then the text it typed. The key arrives as
// a key (with Shift's state kept), its character once.
TEST_F(TextInput, TheDesktopKeyboardsTextArrivesOnceAsCharactersAndItsKeysAsKeys) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  auto display = screen::SdlDisplay::Open(screen::ScreenGeometry{}, screen::DisplayOptions{1}, &error);
  ASSERT_TRUE(display) << error;
  EditWindow edit;
  auto key = [](SDL_Keycode sym, bool down, Uint16 mod) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  };
  auto text = [](const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    SDL_PushEvent(&e);
  };
  // Shift held for the capital; the accented letter comes as text alone (a dead key before it).
  key(SDLK_LSHIFT, true, KMOD_LSHIFT);
  key(SDLK_z, true, KMOD_LSHIFT);
  text("Z");
  key(SDLK_z, false, KMOD_LSHIFT);
  key(SDLK_LSHIFT, false, 0);
  text("\xC3\xBC");
  for (const char* letter : {"r", "i", "c", "h"}) {
    key(SDLK_a + (letter[0] - 'a'), true, 0);
    text(letter);
    key(SDLK_a + (letter[0] - 'a'), false, 0);
  }
  ASSERT_TRUE(display->HandleEvents(100));
  EXPECT_EQ(edit.WaitForText(kZurich), kZurich);
  display.reset();
  unsetenv("SDL_VIDEODRIVER");
}

// A program busy while the user types reads the keys after Shift has come up again: each key
// still has the Shift it was typed with (a letter its capital, an arrow its selection).
TEST_F(TextInput, KeysTypedWithShiftKeepItHoweverLateTheProgramReadsThem) {
  ASSERT_TRUE(StartScreen());
  EditWindow edit;
  // All queued before this thread reads any of it.
  for (const char* command : {"keydown shift", "key a", "keyup shift", "key b", "key c", "keydown shift", "key d",
                              "keyup shift"})
    ASSERT_TRUE(Call(command)) << command;
  EXPECT_EQ(edit.WaitForText(u"AbcD"), u"AbcD");
  // Shift with two Left arrows selects "cD"; the letter typed after replaces it.
  for (const char* command : {"keydown shift", "key left left", "keyup shift", "key x"})
    ASSERT_TRUE(Call(command)) << command;
  EXPECT_EQ(edit.WaitForText(u"Abx"), u"Abx");
}

// At each of the eight screen shapes, the panel's three layers kept as pictures: the panel lies
// along the screen's foot across its width, each layer's keys lie whole inside it, and taps on
// them type.
using Shape = DeviceShape;

class InputPanelShapes : public TextInput, public ::testing::WithParamInterface<Shape> {};

TEST_P(InputPanelShapes, TapsOnTheInputPanelsKeysTypeIntoTheFocusedEdit) {
  const Shape& shape = GetParam();
  ASSERT_TRUE(SetScreen(shape.width, shape.height, shape.dpi));
  ASSERT_TRUE(StartScreen());
  const int bar = screen_link::TaskBarHeight();
  EditWindow edit(RECT{0, bar, shape.width, bar + (shape.height - bar) / 3});
  ASSERT_TRUE(SHSipPreference(nullptr, SIP_UP));
  ASSERT_TRUE(Call("idle 100 5000"));
  std::vector<uint8_t> png;
  ASSERT_TRUE(Call("screen", nullptr, &png));
  const std::string at = std::string("_") + shape.name + ".png";
  Keep(png, "input_panel_letters" + at);

  const auto panel = screen::InputPanelRect(shape.width, shape.height);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->left, 0);
  EXPECT_EQ(panel->right, shape.width);
  EXPECT_LE(panel->bottom, shape.height);
  EXPECT_GT(panel->top, bar);
  const SIZE size{panel->right - panel->left, panel->bottom - panel->top};
  using Keyboard = screen::InputPanelKeyboard;
  for (Keyboard::Layer layer : {Keyboard::Layer::Letters, Keyboard::Layer::Accents, Keyboard::Layer::Symbols})
    for (const Keyboard::Key& key : Keyboard::Layout(layer, size))
      EXPECT_TRUE(key.rect.left >= 0 && key.rect.top >= 0 && key.rect.right <= size.cx && key.rect.bottom <= size.cy &&
                  key.rect.right > key.rect.left && key.rect.bottom > key.rect.top)
          << "a key of layer " << static_cast<int>(layer) << " is not whole in the panel";
  // Taps the key of the layer that shows `label` (or is of that kind).
  auto tap = [&](Keyboard::Layer layer, const std::function<bool(const Keyboard::Key&)>& which) {
    for (const Keyboard::Key& key : Keyboard::Layout(layer, size)) {
      if (!which(key)) continue;
      const int x = panel->left + (key.rect.left + key.rect.right) / 2, y = panel->top + (key.rect.top + key.rect.bottom) / 2;
      ASSERT_TRUE(Call("tap " + std::to_string(x) + " " + std::to_string(y)));
      return;
    }
    ADD_FAILURE() << "no such key";
  };
  auto character = [](char16_t c) { return [c](const Keyboard::Key& k) { return k.kind == Keyboard::Kind::Character && k.character == c; }; };
  auto kind = [](Keyboard::Kind wanted) { return [wanted](const Keyboard::Key& k) { return k.kind == wanted; }; };
  auto toLayer = [](Keyboard::Layer to) {
    return [to](const Keyboard::Key& k) { return k.kind == Keyboard::Kind::ToLayer && k.layer == to; };
  };
  using L = Keyboard::Layer;
  tap(L::Letters, kind(Keyboard::Kind::Shift));
  tap(L::Letters, character(u'z'));
  tap(L::Letters, toLayer(L::Accents));
  ASSERT_TRUE(Call("idle 100 5000"));
  ASSERT_TRUE(Call("screen", nullptr, &png));
  Keep(png, "input_panel_accents" + at);
  tap(L::Accents, character(u'\u00FC'));
  tap(L::Accents, toLayer(L::Letters));
  for (char16_t c : std::u16string(u"rich")) tap(L::Letters, character(c));
  EXPECT_EQ(edit.WaitForText(kZurich), kZurich) << "capital Z once, then lower case";
  tap(L::Letters, kind(Keyboard::Kind::Backspace));
  tap(L::Letters, toLayer(L::Symbols));
  ASSERT_TRUE(Call("idle 100 5000"));
  ASSERT_TRUE(Call("screen", nullptr, &png));
  Keep(png, "input_panel_symbols" + at);
  tap(L::Symbols, character(u'\\'));
  tap(L::Symbols, character(u'1'));
  tap(L::Symbols, kind(Keyboard::Kind::Space));
  EXPECT_EQ(edit.WaitForText(u"Z\u00FCric\\1 "), u"Z\u00FCric\\1 ");
  SHSipPreference(nullptr, SIP_DOWN);
}

INSTANTIATE_TEST_SUITE_P(Shapes, InputPanelShapes,
                         ::testing::ValuesIn(kDeviceShapes), DeviceShapeTestName);

}  // namespace
}  // namespace qor::test
