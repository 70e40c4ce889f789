// The screen transitions: an effect owns the picture that leaves (from-image), the one that
// comes (to-image), the window and a duration, and draws the frame for any elapsed time into a
// work buffer that it copies to the window. A strip along one screen edge (where the soft-key
// bar sits) is cross-faded on its own. The animation thread steps the effect; when it ran to its
// end the window is told with WM_APP + 500.
#pragma once

#include "animation_thread.h"
#include "bitmap_buffer.h"

#include <windows.h>

// Posted to the window (both parameters 0) when a transition has run to its end.
#define WM_TRANSITION_ENDED (WM_APP + 500)

class CTransitionEffect : public Animation::CAnimationObject {
 public:
  // Throws CQorException 0x84000001 for a missing picture or a duration of 0.
  CTransitionEffect(HWND window, CBitmapBufferPtr fromImage, CBitmapBufferPtr toImage,
                    DWORD duration);
  ~CTransitionEffect() override;

  // Creates the work buffer (and whatever else the frames need) and returns the duration.
  DWORD Prepare() override;
  // Draws the frame for elapsed time t into the work buffer, copies the effect area to the
  // window, then cross-fades the strip.
  void DrawFrame(DWORD t) override;
  // Shows the whole to-image; unless aborted, tells the window that the transition ended.
  void Finish(bool aborted) override;

  int GetEffectWidth() const { return m_width; }
  int GetEffectHeight() const { return m_height; }
  const RECT& GetStrip() const { return m_strip; }
  const CBitmapBuffer& GetWorkBuffer() const { return m_work; }
  const CBitmapBufferPtr& GetToImage() const { return m_to; }
  // The frame for t drawn into the work buffer only (the window is not touched).
  void RenderFrame(DWORD t) { DrawEffect(t); }

 protected:
  virtual void DrawEffect(DWORD t) = 0;
  void BlendStrip(DWORD t);
  // The screen's logical dots per inch, and a length at 96 dpi scaled to it.
  static int Dpi();
  static int Scaled(int pixelsAt96);

  CBitmapBufferPtr m_from;
  CBitmapBufferPtr m_to;
  DWORD m_duration;
  RECT m_strip{};
  HDC m_dc = nullptr;
  int m_width = 0;
  int m_height = 0;
  HWND m_window;
  CBitmapBuffer m_work;
};
