/*
 * Shows the composed screen in a desktop window through SDL and turns desktop input into device
 * input. Open starts video, picks a zoom and makes a window, a renderer and an RGB565 streaming
 * texture of the device's size. Present copies only the damaged rectangles of the frame into the
 * texture, then redraws. HandleEvents waits for events and maps the mouse to pen and wheel, keys
 * to device keys, and text input to typed characters. Wake pushes an event from another thread to
 * end that wait.
 */
#include "sdl_display.h"

#include "done_button.h"
#include "typed_text.h"

#include <win/kernel.h>
#include <win/messages.h>
#include <win/screen_link.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qor::screen {
namespace {

using screen_link::PenAction;

Uint32 WakeEventType() {
  // The event type is registered on the first call only; a local static is initialised once even
  // across threads.
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

}  // namespace

unsigned DeviceKey(int desktopKey) {
  switch (desktopKey) {
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 0x0D;  // the action key
    case SDLK_F1: return 0x70;        // soft key 1
    case SDLK_F2: return 0x71;        // soft key 2
    case SDLK_ESCAPE: return 0x1B;    // back
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_SPACE: return 0x20;
    case SDLK_DELETE: return 0x2E;
    case SDLK_HOME: return 0x24;
    case SDLK_END: return 0x23;
    case SDLK_PAGEUP: return 0x21;    // VK_PRIOR
    case SDLK_PAGEDOWN: return 0x22;  // VK_NEXT
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 0x11;
    default: break;
  }
  // Letters map to capitals, so SDLK_q gives 'Q'. Keys with no mapping give 0, which HandleEvent
  // drops.
  if (desktopKey >= SDLK_a && desktopKey <= SDLK_z) return static_cast<unsigned>('A' + (desktopKey - SDLK_a));
  if (desktopKey >= SDLK_0 && desktopKey <= SDLK_9) return static_cast<unsigned>('0' + (desktopKey - SDLK_0));
  return 0;
}

namespace {

// Keys whose characters come as the desktop's text input (layout, Shift, Caps Lock, dead keys
// and all), not from the key: those that type something while neither Ctrl nor Alt is held.
bool TypesText(unsigned vk, Uint16 modifiers) {
  // Ctrl or Alt make every key a plain key. Otherwise letters, digits and space are marked as
  // typing text, since their characters come separately as SDL_TEXTINPUT.
  if (modifiers & (KMOD_CTRL | KMOD_ALT)) return false;
  return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == 0x20;
}

}  // namespace

double FittedScale(double asked, SIZE screen, SIZE usable) {
  if (screen.cx <= 0 || screen.cy <= 0 || usable.cx <= 0 || usable.cy <= 0) return asked > 0 ? asked : 1;
  // Only nine tenths of the usable height is counted. Example: a 480x640 screen and a 1920x1040
  // area give min(4, 936/640) = 1.4625.
  const double fit = std::min(static_cast<double>(usable.cx) / screen.cx, static_cast<double>(usable.cy) * 9 / 10 / screen.cy);
  // An asked scale is only ever lowered to the fit: asking 2 in that example gives 1.4625.
  if (asked > 0) return std::min(asked, fit);
  // With no asked scale, a fit of 1 or more is rounded down to a whole zoom (1.4625 becomes 1); a
  // fit below 1 is kept so the window still fits.
  return fit >= 1 ? std::floor(fit) : fit;
}

struct SdlDisplay::Parts {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool videoStarted = false;
  // Parts are destroyed in reverse order of creation, and video is stopped only if it was started.
  // So returning null from Open at any point unwinds whatever was made.
  ~Parts() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

std::unique_ptr<SdlDisplay> SdlDisplay::Open(const ScreenGeometry& geometry, const DisplayOptions& options,
                                             std::string* error) {
  std::unique_ptr<SdlDisplay> display(new SdlDisplay);
  display->parts_ = std::make_unique<Parts>();
  Parts& p = *display->parts_;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = SDL_GetError();
    return nullptr;
  }
  p.videoStarted = true;
  SDL_Rect usable{0, 0, 0, 0};
  // When the usable bounds can't be read, the asked scale (or 1) is used without fitting.
  double scale = options.scale > 0 ? options.scale : 1;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = FittedScale(options.scale, SIZE{geometry.width, geometry.height}, SIZE{usable.w, usable.h});
    if (options.scale > 0 && scale < options.scale)
      std::fprintf(stderr, "screen: at scale %g the screen would not fit the display (%dx%d); scale %.2f\n", options.scale,
                   usable.w, usable.h, scale);
  }
  scale = std::clamp(scale, 0.1, 16.0);
  // Example: 480x640 at scale 1.4625 makes a 702x936 window; max keeps each side at least 1.
  const int w = std::max(1, static_cast<int>(std::lround(geometry.width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(geometry.height * scale)));
  p.window = SDL_CreateWindow("Qor device", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
  if (p.window) p.renderer = SDL_CreateRenderer(p.window, -1, 0);
  if (p.renderer) {
    // Whole-number zoom keeps every device pixel a sharp square; a fraction is smoothed.
    const bool whole = scale >= 1 && std::floor(scale) == scale;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, whole ? "nearest" : "linear");
    // The logical size scales the device-sized texture to the window, and SDL maps mouse
    // coordinates back to it. This lets HandleEvent pass them on as device points.
    SDL_RenderSetLogicalSize(p.renderer, geometry.width, geometry.height);
    SDL_RenderSetIntegerScale(p.renderer, whole ? SDL_TRUE : SDL_FALSE);
    p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, geometry.width,
                                  geometry.height);
  }
  if (!p.texture) {
    *error = SDL_GetError();
    return nullptr;
  }
  WakeEventType();
  // Text input is started so typed characters arrive as SDL_TEXTINPUT with the desktop's layout
  // applied.
  SDL_StartTextInput();
  return display;
}

SdlDisplay::~SdlDisplay() = default;

void SdlDisplay::Present(ScreenComposer& composer) {
  // Damage is taken before WithFrame refreshes again; whatever that refresh composes stays in
  // presentDamage_ for the next Present.
  const DamageList damage = composer.TakePresentDamage();
  if (!damage.Empty()) {
    composer.WithFrame([&](const Frame& frame) {
      for (const RECT& r : damage.Rects()) {
        const SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
        // Each rectangle is copied straight from the frame, starting at its top-left pixel, with
        // the frame's stride as the pitch.
        SDL_UpdateTexture(parts_->texture, &area, frame.Row(r.top) + r.left, static_cast<int>(frame.stride));
      }
    });
  }
  // The whole texture is rendered on every call, even when there was no new damage.
  SDL_RenderClear(parts_->renderer);
  SDL_RenderCopy(parts_->renderer, parts_->texture, nullptr, nullptr);
  SDL_RenderPresent(parts_->renderer);
}

void SdlDisplay::Wake(bool quit) {
  SDL_Event event{};
  // A quit wake becomes SDL_QUIT, which makes HandleEvent return false and ends the display loop;
  // any other wake only ends the wait.
  event.type = quit ? static_cast<Uint32>(SDL_QUIT) : WakeEventType();
  SDL_PushEvent(&event);
}

bool SdlDisplay::HandleEvent(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  switch (e.type) {
    case SDL_QUIT: return false;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) {
        // penDown_ makes motion count as pen moves only between a left press and its release, and
        // it drops a release that had no press.
        penDown_ = true;
        DeliverScreenPen(POINT{e.button.x, e.button.y}, PenAction::Down, GetTickCount());
      }
      break;
    case SDL_MOUSEMOTION:
      pointer_ = POINT{e.motion.x, e.motion.y};
      if (penDown_) DeliverScreenPen(pointer_, PenAction::Move, GetTickCount());
      break;
    case SDL_MOUSEWHEEL: {
      // Over the window the pointer is on; a natural-scrolling touchpad turns the other way.
      const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      // Each notch is one WHEEL_DELTA, sent at the pointer position from the last motion event.
      if (notches != 0) screen_link::DeliverWheel(pointer_, notches * WHEEL_DELTA, GetTickCount());
      break;
    }
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && penDown_) {
        penDown_ = false;
        DeliverScreenPen(POINT{e.button.x, e.button.y}, PenAction::Up, GetTickCount());
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (const unsigned vk = DeviceKey(e.key.keysym.sym))
        screen_link::DeliverKey(vk, e.type == SDL_KEYDOWN, GetTickCount(), TypesText(vk, e.key.keysym.mod));
      break;
    case SDL_TEXTINPUT: {
      std::u16string text;
      // Text that does not convert from UTF-8 is dropped.
      if (Utf16FromUtf8(e.text.text, &text)) TypeCharacters(text, GetTickCount());
      break;
    }
    default: break;
  }
  return true;
}

bool SdlDisplay::HandleEvents(int timeoutMs) {
  SDL_Event event;
  // The wait is at least 1 ms. A timeout returns true, so the caller still refreshes, which lets
  // the clock advance.
  if (!SDL_WaitEventTimeout(&event, std::max(timeoutMs, 1))) return true;
  if (!HandleEvent(&event)) return false;
  // After the first event, the queue is drained without waiting, so a burst of events costs one
  // refresh and present.
  while (SDL_PollEvent(&event))
    if (!HandleEvent(&event)) return false;
  return true;
}

}  // namespace qor::screen
