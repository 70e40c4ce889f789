// One globe's view: the sphere's place and size on the target frame, its orientation (a matrix
// from screen-space to world vectors and its transpose), the cube-map surface it shows, the
// per-radius face table that replaces divisions in the pixel loop, and the sun for night shading.
#pragma once

#include "bitmap_buffer.h"
#include "globe_math.h"

#include <win/types.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qor::globe {

// Where each pixel of the last sphere drawn took its texel from (and, for the night's shading,
// which world point it shows). While the view stands still, a new surface - the next weather
// frame - is drawn from it without working the sphere out again. Made anew, never changed.
struct SphereMap {
  GlobeMatrix matrix;
  int centreX = 0, centreY = 0, radius = 0, faceExponent = 0, targetWidth = 0, targetHeight = 0;
  ptrdiff_t texturePitch = 0;  // the surface's row pitch in texels (negative when bottom-up)
  bool halfResolution = false, world = false;
  RECT area{0, 0, 0, 0};
  struct Row {
    int drawnY, x0, x1;
    bool duplicate;  // half resolution: the row is copied to the one below
    size_t first;    // its first pixel's entry
  };
  std::vector<Row> rows;
  std::vector<int32_t> texels;   // each pixel's texel as an offset from the surface's first row
  // each pixel's world point in pixel units, one plane a component (night only)
  std::vector<int16_t> pointX, pointY, pointZ;
};

struct GlobeView {
  bool halfResolution = false;
  CBitmapBufferPtr texture;
  int faceExponent = 0;
  CBitmapBufferPtr target;

  // In half-resolution units while the flag is set.
  int centreX = 0, centreY = 0, radius = 0;
  int32_t reciprocal = 0;  // 65536 / radius, 0 for a zero radius

  // entry [minor << faceRowExponent | (major - faceMajorMin)] = minor x (face size - 1) / major
  std::vector<uint16_t> faceTable;
  int faceMajorMin = 0, faceMinorLimit = 0, faceRowExponent = 0, faceTableSize = 0;

  GlobeMatrix matrix;      // screen to world
  GlobeMatrix transposed;  // world to screen
  GlobeMatrix dragMatrix;
  GlobeVector dragAnchor;

  GlobeVector sun;
  bool night = false;

  // Full-resolution centre and radius, so switching modes never loses the odd pixel.
  int fullCentreX = 0, fullCentreY = 0, fullRadius = 0;

  std::shared_ptr<const SphereMap> sphereMap;  // of the last RenderSphere
};

// Face of the six-face strip for a world vector's major axis.
enum GlobeFace : int {
  kFaceBack = 0,    // z < 0
  kFaceWest = 1,    // x < 0
  kFaceFront = 2,   // z >= 0
  kFaceEast = 3,    // x >= 0
  kFaceSouth = 4,   // y >= 0
  kFaceNorth = 5,   // y < 0
};

void SetRadius(GlobeView& view, int radius);
void SetCentre(GlobeView& view, int x, int y);
// Returns whether the mode changed.
bool SetHalfResolution(GlobeView& view, bool on);
// Accepts a 16-bit image six square faces of side 2^n wide; anything else is refused and the
// view keeps no texture.
bool BindTexture(GlobeView& view, CBitmapBufferPtr texture);
bool IsAcceptedSurface(int width, int height, int bpp, int* exponent = nullptr);

void SetViewMatrix(GlobeView& view, const GlobeMatrix& m);
void RotateView(GlobeView& view, int axis, int32_t angle);
void SetViewLatLon(GlobeView& view, int32_t latitude, int32_t longitude);
GlobeVector GetViewCentre(const GlobeView& view);
int32_t GetViewRoll(const GlobeView& view);
int32_t GetViewTilt(const GlobeView& view);

// Screen point of a world vector (full-resolution pixels); false on the far side.
bool ProjectVector(const GlobeView& view, const GlobeVector& v, POINT& point);
bool ProjectToScreen(const GlobeView& view, int32_t latitude, int32_t longitude, POINT& point);
// Screen-space unit vector on the visible hemisphere under (x, y); points off the disc are pulled
// onto its rim.
bool ScreenToSphere(const GlobeView& view, int x, int y, GlobeVector& v);

void BeginDrag(GlobeView& view, int x, int y);
// Turns the view so that the point grabbed at BeginDrag follows the pen; true when it changed.
bool DragTo(GlobeView& view, int x, int y);

// Draws the sphere into the target inside the clip (the whole target when null). False without
// a texture or a 16-bit target.
bool RenderSphere(GlobeView& view, const RECT* clip);

}  // namespace qor::globe
