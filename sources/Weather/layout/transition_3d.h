// The 3-D transitions: the pictures are textured quads turned in space and drawn in
// perspective. Rotate turns a cube about the vertical axis, Revolve swings the pictures on a
// side hinge, Flip turns a card over; Cube and Chest carry the new dialog out of (or back into)
// a rectangle of the screen, such as the item that was chosen.
#pragma once

#include "fixed_point.h"
#include "quad_rasteriser.h"
#include "transition_effect.h"

// A picture (or a part of it) on a flat quad in the plane z = 0.
struct TexturedQuad {
  qor::layout::QuadVertex vertices[4];
  CBitmapBufferPtr texture;

  // Corners left-top, right-top, right-bottom, left-bottom at the model positions, with the
  // texels of the picture's rectangle from (u0, v0) to (u1, v1).
  void Set(CBitmapBufferPtr picture, qor::layout::fixed::Fixed left, qor::layout::fixed::Fixed top,
           qor::layout::fixed::Fixed right, qor::layout::fixed::Fixed bottom, int u0, int v0, int u1, int v1);
};

class CTransitionEffect3D : public CTransitionEffect {
 public:
  // The viewing distance in pixels at 96 dpi.
  CTransitionEffect3D(HWND window, CBitmapBufferPtr fromImage, CBitmapBufferPtr toImage, DWORD duration,
                      int viewingDistance);

  DWORD Prepare() override;

 protected:
  // Easing slopes of the turns: a little faster than linear at both ends; and linear.
  static constexpr int kEaseSlope = 20;
  static constexpr int kLinearSlope = 16;

  // The quads of the two whole pictures, centred on the origin.
  TexturedQuad& FromQuad() { return m_quads[0]; }
  TexturedQuad& ToQuad() { return m_quads[1]; }
  // Projects the quad through the matrix and draws it unless it shows its back or reaches the eye.
  void Draw(TexturedQuad& quad, const qor::layout::fixed::Matrix& matrix);
  // The same with the picture's centre moved down by shiftY on the screen.
  void Draw(TexturedQuad& quad, const qor::layout::fixed::Matrix& matrix, qor::layout::fixed::Fixed shiftY);
  void ClearToBlack();
  // Half the effect width less half a pixel, the distance from the centre to a corner texel.
  qor::layout::fixed::Fixed HalfWidth() const;
  qor::layout::fixed::Fixed HalfHeight() const;

  TexturedQuad m_quads[2];
  qor::layout::Projection m_projection;
  int m_viewingDistance;
  bool m_highResolution = false;
};

// A cube turning about the vertical axis: the old picture on the front face, the new one on the
// side that comes round. Direction 1 turns one way, 0 the other.
class CTransitionEffect_Rotate : public CTransitionEffect3D {
 public:
  CTransitionEffect_Rotate(HWND window, CBitmapBufferPtr fromImage, CBitmapBufferPtr toImage, DWORD duration,
                           int direction, int viewingDistance);

 protected:
  void DrawEffect(DWORD t) override;

 private:
  int m_direction;
};

// The old picture swings open like a door on a side hinge while the new one swings shut over it.
class CTransitionEffect_Revolve : public CTransitionEffect3D {
 public:
  CTransitionEffect_Revolve(HWND window, CBitmapBufferPtr fromImage, CBitmapBufferPtr toImage, DWORD duration,
                            int direction, int viewingDistance);

 protected:
  void DrawEffect(DWORD t) override;

 private:
  int m_direction;
};

// A card turning over: the old picture on its front, the new one on its back.
class CTransitionEffect_Flip : public CTransitionEffect3D {
 public:
  CTransitionEffect_Flip(HWND window, CBitmapBufferPtr fromImage, CBitmapBufferPtr toImage, DWORD duration,
                         int direction, int viewingDistance);

 protected:
  void DrawEffect(DWORD t) override;

 private:
  int m_direction;
};

// The dialog comes out of the source rectangle on the face of a turning cube (opening), or goes
// back into it (closing).
class CTransitionEffect_Cube : public CTransitionEffect3D {
 public:
  CTransitionEffect_Cube(HWND window, CBitmapBufferPtr fromImage, CBitmapBufferPtr toImage, DWORD duration,
                         const RECT& source, bool opening);

  DWORD Prepare() override;

 protected:
  void DrawEffect(DWORD t) override;

 private:
  RECT m_source;
  bool m_opening;
  TexturedQuad m_sourceFace;
};

// The dialog swings open about a horizontal axis out of the source rectangle's edge like the lid
// of a chest (opening), or swings shut back into it (closing).
class CTransitionEffect_Chest : public CTransitionEffect3D {
 public:
  CTransitionEffect_Chest(HWND window, CBitmapBufferPtr fromImage, CBitmapBufferPtr toImage, DWORD duration,
                          const RECT& source, bool opening);

 protected:
  void DrawEffect(DWORD t) override;

 private:
  RECT m_source;
  bool m_opening;
};
