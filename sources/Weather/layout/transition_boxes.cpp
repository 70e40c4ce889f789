#include "transition_3d.h"

#include <algorithm>

using qor::layout::fixed::Ease;
using qor::layout::fixed::Fixed;
using qor::layout::fixed::FromInt;
using qor::layout::fixed::kQuarterTurn;
using qor::layout::fixed::Matrix;
using qor::layout::fixed::MulDiv;

namespace {

constexpr int kCubeViewingDistance = 250;
constexpr int kChestViewingDistance = 200;
constexpr int kCubeZoomDepthAt96 = 500;
constexpr Fixed kHalfPixel = 0x8000;

// The source rectangle cut to the effect area.
RECT ClipSource(const RECT& source, int width, int height) {
  RECT r{std::clamp<LONG>(source.left, 0, width), std::clamp<LONG>(source.top, 0, height),
         std::clamp<LONG>(source.right, 0, width), std::clamp<LONG>(source.bottom, 0, height)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

bool HasArea(const RECT& r) { return r.right > r.left && r.bottom > r.top; }

}  // namespace

CTransitionEffect_Cube::CTransitionEffect_Cube(HWND window, CBitmapBufferPtr fromImage, CBitmapBufferPtr toImage,
                                               DWORD duration, const RECT& source, bool opening)
    : CTransitionEffect3D(window, std::move(fromImage), std::move(toImage), duration, kCubeViewingDistance),
      m_source(ClipSource(source, m_width, m_height)),
      m_opening(opening) {}

DWORD CTransitionEffect_Cube::Prepare() {
  const DWORD duration = CTransitionEffect3D::Prepare();
  // a face of the cube's size that shows the rectangle's part of the picture that goes into it
  const Fixed ex = HalfWidth(), ey = HalfHeight();
  if (HasArea(m_source)) {
    m_sourceFace.Set(m_opening ? m_from : m_to, -ex, -ey, ex, ey, m_source.left, m_source.top, m_source.right - 1,
                     m_source.bottom - 1);
  }
  return duration;
}

void CTransitionEffect_Cube::DrawEffect(DWORD t) {
  CBitmapBuffer::Copy(m_work, 0, 0, m_width, m_height, m_opening ? *m_from : *m_to, 0, 0);
  CBitmapBuffer::FillRect(m_work, m_source.left, m_source.top, m_source.right - m_source.left,
                          m_source.bottom - m_source.top, 0, 255);
  const int duration = static_cast<int>(m_duration), now = static_cast<int>(t);
  const Fixed zoomDepth = FromInt(Scaled(kCubeZoomDepthAt96));
  const Fixed w = FromInt(m_width), h = FromInt(m_height);
  // three times the rectangle's offset from the centre: seen from the zoom depth, at a third
  // of its size, the cube sits on the rectangle
  const Fixed ox = 3 * (FromInt(m_source.left + m_source.right) / 2 - w / 2);
  const Fixed oy = 3 * (FromInt(m_source.top + m_source.bottom) / 2 - h / 2);
  const bool vertical = ox < -w / 2 || ox > w / 2;
  const Fixed side = vertical ? w : h;
  const int sign = vertical ? (ox > 0 ? 1 : -1) : (oy > h / 2 ? -1 : 1);
  const int32_t endAngle = (m_opening ? sign : -sign) * kQuarterTurn;
  const int32_t a = Ease(now, duration, 0, endAngle, kEaseSlope, kEaseSlope);
  const Fixed depth = m_opening ? Ease(now, duration, zoomDepth, 0, kEaseSlope, kEaseSlope)
                                : Ease(now, duration, 0, zoomDepth, kEaseSlope, kEaseSlope);
  const Matrix toCentre = Matrix::Translation(-1, -1, -side / 2);
  const Matrix toPlace =
      Matrix::Translation(MulDiv(ox, depth, zoomDepth), MulDiv(oy, depth, zoomDepth), depth + side / 2);
  auto placed = [&](int32_t angle) {
    return toCentre.Then(vertical ? Matrix::RotationY(angle) : Matrix::RotationX(angle)).Then(toPlace);
  };
  if (m_opening) {
    Draw(m_sourceFace, placed(a));
    Draw(ToQuad(), placed(a - sign * kQuarterTurn));
  } else {
    // The cube turns the other way when closing, so the rectangle's face is the neighbour on the
    // side that comes round to the front.
    Draw(FromQuad(), placed(a));
    Draw(m_sourceFace, placed(a + sign * kQuarterTurn));
  }
}

CTransitionEffect_Chest::CTransitionEffect_Chest(HWND window, CBitmapBufferPtr fromImage, CBitmapBufferPtr toImage,
                                                 DWORD duration, const RECT& source, bool opening)
    : CTransitionEffect3D(window, std::move(fromImage), std::move(toImage), duration, kChestViewingDistance),
      m_source(ClipSource(source, m_width, m_height)),
      m_opening(opening) {}

void CTransitionEffect_Chest::DrawEffect(DWORD t) {
  CBitmapBuffer::Copy(m_work, 0, 0, m_width, m_height, m_opening ? *m_from : *m_to, 0, 0);
  CBitmapBuffer::FillRect(m_work, m_source.left, m_source.top, m_source.right - m_source.left,
                          m_source.bottom - m_source.top, 0, 255);
  const int duration = static_cast<int>(m_duration), now = static_cast<int>(t);
  // A rectangle in the upper half hinges the lid at its top, one in the lower half at its bottom.
  const int sign = m_source.top < m_height / 2 ? 1 : -1;
  const int reach = sign > 0 ? m_source.top : m_height - m_source.bottom;
  const int32_t a = m_opening ? Ease(now, duration, 0, sign * kQuarterTurn, kEaseSlope, kEaseSlope)
                              : Ease(now, duration, sign * kQuarterTurn, 0, kEaseSlope, kEaseSlope);
  const Fixed offset = m_opening ? Ease(now, duration, FromInt(reach), 0, kEaseSlope, kEaseSlope)
                                 : Ease(now, duration, 0, FromInt(reach), kEaseSlope, kEaseSlope);
  const Fixed halfW = FromInt(m_width) / 2, halfH = FromInt(m_height) / 2;
  // Each face turns about a horizontal axis at the eye's level and is then slid up or down the
  // screen: a face turned a quarter is seen exactly edge-on, so it vanishes at the ends of the
  // turn instead of showing as a floor or ceiling in perspective.
  if (HasArea(m_source)) {
    // the rectangle's part of the picture it belongs to, in place at angle 0
    TexturedQuad part;
    const Fixed halfRows = FromInt(m_source.bottom - m_source.top - 1) / 2;
    const Fixed left = FromInt(m_source.left) + kHalfPixel - halfW;
    const Fixed right = FromInt(m_source.right) - kHalfPixel - halfW;
    part.Set(m_opening ? m_from : m_to, left, -halfRows, right, halfRows, m_source.left, m_source.top,
             m_source.right - 1, m_source.bottom - 1);
    Draw(part, Matrix::RotationX(a), FromInt(m_source.top + m_source.bottom) / 2 - halfH);
  }
  // The whole picture of the dialog that opens (or closes), its edge sliding between the
  // rectangle's edge and the screen's.
  const Fixed ex = HalfWidth(), ey = HalfHeight();
  TexturedQuad whole;
  whole.Set(m_opening ? m_to : m_from, -ex, -ey, ex, ey, 0, 0, m_width - 1, m_height - 1);
  Draw(whole, Matrix::RotationX(sign * kQuarterTurn - a), sign * offset);
}
