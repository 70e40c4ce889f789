/*
 * Draws the turning transitions: both pictures become textured quads centred on the origin, turned
 * by rotation matrices and projected in perspective onto the work buffer. Prepare sets the
 * projection and builds both quads, so it must run before any frame. Each frame clears to black,
 * eases an angle towards a quarter turn whose sign follows the direction, and draws the quads
 * turned by angles derived from it. A quad that fails to project or faces away is skipped.
 */
#include "transition_3d.h"

#include "com/qor_exception.h"

using qor::layout::fixed::Ease;
using qor::layout::fixed::Fixed;
using qor::layout::fixed::FromInt;
using qor::layout::fixed::kQuarterTurn;
using qor::layout::fixed::Matrix;

namespace {

int32_t Direction(int direction) { return direction == 1 ? kQuarterTurn : -kQuarterTurn; }

}  // namespace

void TexturedQuad::Set(CBitmapBufferPtr picture, Fixed left, Fixed top, Fixed right, Fixed bottom, int u0, int v0,
                       int u1, int v1) {
  texture = std::move(picture);
  // Corners go top-left, top-right, bottom-right, bottom-left, each paired with the matching
  // corner of the texture rectangle.
  const Fixed xs[4] = {left, right, right, left};
  const Fixed ys[4] = {top, top, bottom, bottom};
  const int us[4] = {u0, u1, u1, u0};
  const int vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    vertices[i] = qor::layout::QuadVertex{};
    vertices[i].x = xs[i];
    vertices[i].y = ys[i];
    vertices[i].u = FromInt(us[i]);
    vertices[i].v = FromInt(vs[i]);
  }
}

CTransitionEffect3D::CTransitionEffect3D(HWND window, CBitmapBufferPtr fromImage, CBitmapBufferPtr toImage,
                                         DWORD duration, int viewingDistance)
    : CTransitionEffect(window, std::move(fromImage), std::move(toImage), duration),
      m_viewingDistance(viewingDistance) {}

// Half of size minus one, so the quad's edges sit on the first and last pixel centres, matching
// texture columns 0 and width - 1.
Fixed CTransitionEffect3D::HalfWidth() const { return FromInt(m_width - 1) / 2; }
Fixed CTransitionEffect3D::HalfHeight() const { return FromInt(m_height - 1) / 2; }

DWORD CTransitionEffect3D::Prepare() {
  const DWORD duration = CTransitionEffect::Prepare();
  const int dpi = Dpi();
  // Scaled from 96 dpi in 64 bits: a viewing distance of 500 at 192 dpi becomes 1000.
  m_projection.distance = static_cast<Fixed>(static_cast<int64_t>(FromInt(m_viewingDistance)) * dpi / 96);
  m_projection.width = FromInt(m_width);
  m_projection.height = FromInt(m_height);
  if (m_projection.distance <= 0) CQorException::ThrowCheckFailed();
  // True only from 176 to 207 dpi: 192 gives (576 + 48) / 96 = 6, while 96 gives 3.
  m_highResolution = (dpi * 3 + 48) / 96 == 6;
  const Fixed ex = HalfWidth(), ey = HalfHeight();
  FromQuad().Set(m_from, -ex, -ey, ex, ey, 0, 0, m_width - 1, m_height - 1);
  ToQuad().Set(m_to, -ex, -ey, ex, ey, 0, 0, m_width - 1, m_height - 1);
  return duration;
}

void CTransitionEffect3D::Draw(TexturedQuad& quad, const Matrix& matrix) { Draw(quad, matrix, 0); }

void CTransitionEffect3D::Draw(TexturedQuad& quad, const Matrix& matrix, Fixed shiftY) {
  if (!quad.texture) return;
  qor::layout::Projection projection = m_projection;
  projection.height += 2 * shiftY;  // the projection centres the picture at half the height
  for (qor::layout::QuadVertex& vertex : quad.vertices) {
    // One vertex that fails to project drops the whole quad for this frame.
    if (!projection.Project(vertex, matrix)) return;
  }
  // A face turned away from the viewer is not drawn, leaving the black background there.
  if (!qor::layout::IsFrontFacing(quad.vertices)) return;
  qor::layout::DrawQuad(m_work, quad.vertices, *quad.texture, m_highResolution, 255);
}

// Runs at the start of every frame so that area left uncovered by the turned faces does not keep
// the previous frame.
void CTransitionEffect3D::ClearToBlack() { CBitmapBuffer::FillRect(m_work, 0, 0, m_width, m_height, 0, 255); }

CTransitionEffect_Rotate::CTransitionEffect_Rotate(HWND window, CBitmapBufferPtr fromImage, CBitmapBufferPtr toImage,
                                                   DWORD duration, int direction, int viewingDistance)
    : CTransitionEffect3D(window, std::move(fromImage), std::move(toImage), duration, viewingDistance),
      m_direction(direction) {}

void CTransitionEffect_Rotate::DrawEffect(DWORD t) {
  ClearToBlack();
  const int32_t a = Ease(static_cast<int>(t), static_cast<int>(m_duration), 0, Direction(m_direction), kEaseSlope,
                         kEaseSlope);
  const Fixed e = HalfWidth();
  // the faces turn about the cube's centre, half a side behind the screen
  auto turned = [e](int32_t angle) {
    return Matrix::Translation(-1, -1, -e).Then(Matrix::RotationY(angle)).Then(Matrix::Translation(0, 0, e));
  };
  Draw(FromQuad(), turned(a));
  // The to-quad trails by a quarter turn on the far side, so when a reaches its quarter turn the
  // to-quad lies flat at angle 0 and the from-quad is edge-on.
  Draw(ToQuad(), turned(m_direction == 1 ? a - kQuarterTurn : a + kQuarterTurn));
}

CTransitionEffect_Revolve::CTransitionEffect_Revolve(HWND window, CBitmapBufferPtr fromImage,
                                                     CBitmapBufferPtr toImage, DWORD duration, int direction,
                                                     int viewingDistance)
    : CTransitionEffect3D(window, std::move(fromImage), std::move(toImage), duration, viewingDistance),
      m_direction(direction) {}

void CTransitionEffect_Revolve::DrawEffect(DWORD t) {
  ClearToBlack();
  const int32_t a = Ease(static_cast<int>(t), static_cast<int>(m_duration), 0, Direction(m_direction), kEaseSlope,
                         kEaseSlope);
  // The quad is moved by h before the turn and back after it, so it swings about the vertical line
  // at x = -h: its left edge for direction 0, its right edge for direction 1.
  const Fixed h = m_direction == 0 ? HalfWidth() : -HalfWidth();
  auto swung = [h](int32_t angle) {
    return Matrix::Translation(h, -1, 0).Then(Matrix::RotationY(angle)).Then(Matrix::Translation(-h, 0, 0));
  };
  // The old picture turns only half as far, an eighth of a turn at the end.
  Draw(FromQuad(), swung(a / 2));
  // the new picture swings in from 120 degrees
  Draw(ToQuad(), swung(((m_direction == 1 ? a - kQuarterTurn : a + kQuarterTurn) * 4) / 3));
}

CTransitionEffect_Flip::CTransitionEffect_Flip(HWND window, CBitmapBufferPtr fromImage, CBitmapBufferPtr toImage,
                                               DWORD duration, int direction, int viewingDistance)
    : CTransitionEffect3D(window, std::move(fromImage), std::move(toImage), duration, viewingDistance),
      m_direction(direction) {}

void CTransitionEffect_Flip::DrawEffect(DWORD t) {
  ClearToBlack();
  const int32_t a = Ease(static_cast<int>(t), static_cast<int>(m_duration), 0, Direction(m_direction), kLinearSlope,
                         kLinearSlope);
  // Linear easing; only one face is drawn per frame: the from-quad until half time, when 2 * a
  // reaches a quarter turn and it is edge-on.
  if (t <= m_duration / 2) {
    Draw(FromQuad(), Matrix::RotationY(2 * a));
  } else {
    // For direction 1 this angle goes from minus a quarter turn at half time to 0 at the end, so
    // the to-quad finishes face on.
    Draw(ToQuad(), Matrix::RotationY(2 * a - 2 * kQuarterTurn));
  }
}
