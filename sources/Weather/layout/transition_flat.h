// The flat transitions: pictures moved and cross-faded in the plane.
#pragma once

#include "transition_effect.h"

// The new picture fades in over the old one.
class CTransitionEffect_Emerge : public CTransitionEffect {
 public:
  CTransitionEffect_Emerge(HWND window, CBitmapBufferPtr fromImage, CBitmapBufferPtr toImage, DWORD duration);

 protected:
  void DrawEffect(DWORD t) override;
};

// Both pictures slide sideways, slowing down towards the end. Direction 1: the old picture
// leaves to the left; 0: the new one comes in from the left.
class CTransitionEffect_Scroll : public CTransitionEffect {
 public:
  CTransitionEffect_Scroll(HWND window, CBitmapBufferPtr fromImage, CBitmapBufferPtr toImage, DWORD duration,
                           int direction);

 protected:
  void DrawEffect(DWORD t) override;

 private:
  int m_direction;
};

// A soft edge sweeps across: from the left for direction 0, from the right for 1.
class CTransitionEffect_Sweep : public CTransitionEffect {
 public:
  CTransitionEffect_Sweep(HWND window, CBitmapBufferPtr fromImage, CBitmapBufferPtr toImage, DWORD duration,
                          int direction);

 protected:
  void DrawEffect(DWORD t) override;

 private:
  int m_direction;
};
