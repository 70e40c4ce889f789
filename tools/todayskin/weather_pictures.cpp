/*
 * Builds Pictures by stacking layers from small helpers; most helpers add a slightly larger
 * edge-coloured shape first and the body over it, which leaves an outline. ConditionPicture picks
 * a composition per code: five night codes draw a moon variant, and the other night codes defer to
 * their day code by recursion. The clock, icon frames and tab icon reuse the same Sun and Cloud
 * helpers.
 */
#include "weather_pictures.h"

#include <cmath>

namespace todayskin {
namespace {

constexpr Colour kSun{255, 196, 32}, kSunEdge{220, 120, 0}, kHot{255, 96, 24};
constexpr Colour kCloud{236, 240, 246}, kCloudEdge{110, 124, 146}, kDarkCloud{150, 158, 172};
constexpr Colour kRain{40, 110, 230}, kSnow{250, 250, 255}, kSnowEdge{120, 150, 200};
constexpr Colour kBolt{255, 220, 0}, kBoltEdge{170, 110, 0}, kSmoke{150, 140, 130};
constexpr Colour kMoon{246, 238, 196}, kMoonEdge{120, 124, 150};

// Eight rays at 45-degree steps run from 1.35r to 1.75r from the centre, drawn first so the disc
// covers their inner ends. With r = 0.22 they span 0.297 to 0.385. An edge disc 0.025 wider goes
// under the body.
void Sun(Picture& p, double cx, double cy, double r, Colour body) {
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    p.Add(Capsule(cx + std::cos(a) * r * 1.35, cy + std::sin(a) * r * 1.35, cx + std::cos(a) * r * 1.75,
                  cy + std::sin(a) * r * 1.75, r * 0.14),
          kSunEdge);
  }
  p.Add(Circle(cx, cy, r + 0.025), kSunEdge);
  p.Add(Circle(cx, cy, r), body);
}

// A crescent: the disc less a disc moved up and right over it, its horns towards the upper right.
void Moon(Picture& p, double cx, double cy, double r) {
  // grow widens the disc and shrinks the bite by the same amount, so the edge layer outlines the
  // inner curve as well as the outer one.
  auto crescent = [=](double grow) {
    const Inside disc = Circle(cx, cy, r + grow), bite = Circle(cx + r * 0.5, cy - r * 0.38, r * 0.86 - grow);
    return Inside([disc, bite](double x, double y) { return disc(x, y) && !bite(x, y); });
  };
  p.Add(crescent(0.025), kMoonEdge);
  p.Add(crescent(0), kMoon);
}

// Three overlapping circles and a rectangle filling the flat base between the left and right
// circle centres. parts runs twice: grown by e in the edge colour, then unchanged in the body
// colour on top.
void Cloud(Picture& p, double cx, double cy, double w, Colour body, Colour edge) {
  const double e = 0.03;
  auto parts = [&](double grow, Colour c) {
    p.Add(Circle(cx - w * 0.28, cy + w * 0.05, w * 0.22 + grow), c);
    p.Add(Circle(cx + w * 0.02, cy - w * 0.1, w * 0.3 + grow), c);
    p.Add(Circle(cx + w * 0.3, cy + w * 0.06, w * 0.2 + grow), c);
    p.Add(Rectangle(cx - w * 0.28, cy + w * 0.05, cx + w * 0.3, cy + w * 0.27 + grow), c);
  };
  parts(e, edge);
  parts(0, body);
}

void Drops(Picture& p, int count, double top) {
  for (int i = 0; i < count; ++i) {
    // Spreads drops evenly over 0.3 to 0.7: count 3 gives 0.3, 0.5 and 0.7. The max keeps count 1
    // from dividing by zero, which puts a single drop at 0.3. Each drop slants down to the left.
    const double x = 0.3 + i * (0.4 / std::max(1, count - 1));
    p.Add(Capsule(x + 0.04, top, x - 0.02, top + 0.16, 0.035), kRain);
  }
}

void Flakes(Picture& p, int count, double top) {
  for (int i = 0; i < count; ++i) {
    // Odd-numbered flakes sit 0.08 lower, so the row is staggered.
    const double x = 0.3 + i * (0.4 / std::max(1, count - 1)), y = top + (i % 2) * 0.08 + 0.05;
    p.Add(Circle(x, y, 0.065), kSnowEdge);
    p.Add(Circle(x, y, 0.045), kSnow);
  }
}

void Bolt(Picture& p) {
  // The larger polygon is the outline, and the smaller one drawn over it is the body.
  p.Add(Polygon({{0.52, 0.58}, {0.36, 0.8}, {0.48, 0.8}, {0.4, 0.98}, {0.66, 0.72}, {0.53, 0.72}, {0.62, 0.58}}),
        kBoltEdge);
  p.Add(Polygon({{0.53, 0.61}, {0.4, 0.78}, {0.51, 0.78}, {0.45, 0.92}, {0.62, 0.74}, {0.5, 0.74}, {0.58, 0.61}}),
        kBolt);
}

}  // namespace

Picture ConditionPicture(int code) {
  Picture p;
  // The night forms: a moon where the day form has a sun; those without a sun look the same.
  switch (code) {
    // Codes 17, 18, 28, 29 and 30 repeat the layouts of day codes 2, 3, 14, 15 and 16, with a moon
    // in place of the sun.
    case 17: Moon(p, 0.5, 0.5, 0.3); return p;  // clear
    case 18: Moon(p, 0.38, 0.36, 0.22); Cloud(p, 0.56, 0.6, 0.62, kCloud, kCloudEdge); return p;
    case 28: Moon(p, 0.3, 0.28, 0.18); Cloud(p, 0.56, 0.46, 0.66, kCloud, kCloudEdge); Drops(p, 3, 0.74); return p;
    case 29: Moon(p, 0.3, 0.28, 0.18); Cloud(p, 0.56, 0.42, 0.66, kDarkCloud, kCloudEdge); Bolt(p); return p;
    case 30: Moon(p, 0.3, 0.28, 0.18); Cloud(p, 0.56, 0.46, 0.66, kCloud, kCloudEdge); Flakes(p, 3, 0.72); return p;
    default:
      // Maps 19-20 to 4-5 and 21-27 to 7-13: for example, 23 becomes 9. These day forms have no
      // sun, so they are returned as drawn by day.
      if (code >= 19 && code <= 20) return ConditionPicture(code - 15);
      if (code >= 21 && code <= 27) return ConditionPicture(code - 14);
      break;
  }
  // Code 0 and any code outside 0..30 reach the default case below.
  switch (code) {
    case 1: Sun(p, 0.5, 0.5, 0.24, kHot); break;                  // hot
    case 2: Sun(p, 0.5, 0.5, 0.22, kSun); break;                  // clear
    case 3: Sun(p, 0.38, 0.36, 0.17, kSun); Cloud(p, 0.56, 0.6, 0.62, kCloud, kCloudEdge); break;
    case 4: Cloud(p, 0.5, 0.5, 0.82, kCloud, kCloudEdge); break;   // cloudy
    case 5:                                                         // heavy cloudy
      Cloud(p, 0.4, 0.38, 0.6, kDarkCloud, kCloudEdge);
      Cloud(p, 0.56, 0.58, 0.72, kCloud, kCloudEdge);
      break;
    case 6:                                                         // smoke
      // Four horizontal bars 0.15 apart; odd bars start at 0.26 and end at 0.72, so the bars are
      // alternately inset.
      for (int i = 0; i < 4; ++i) p.Add(Capsule(0.18 + (i % 2) * 0.08, 0.26 + i * 0.15, 0.78 - (i % 2) * 0.06, 0.26 + i * 0.15, 0.045), kSmoke);
      break;
    case 7: Cloud(p, 0.5, 0.38, 0.76, kCloud, kCloudEdge); Drops(p, 2, 0.68); break;
    case 8: Cloud(p, 0.5, 0.38, 0.76, kDarkCloud, kCloudEdge); Drops(p, 4, 0.66); break;
    case 9: Cloud(p, 0.5, 0.38, 0.76, kCloud, kCloudEdge); Drops(p, 2, 0.66); Flakes(p, 3, 0.7); break;
    case 10: Cloud(p, 0.5, 0.38, 0.76, kCloud, kCloudEdge); Flakes(p, 2, 0.68); break;
    case 11: Cloud(p, 0.5, 0.38, 0.76, kDarkCloud, kCloudEdge); Flakes(p, 4, 0.66); break;
    case 12:                                                        // hail
      Cloud(p, 0.5, 0.38, 0.76, kDarkCloud, kCloudEdge);
      // Hailstones are single edge-coloured discs with no white body.
      for (int i = 0; i < 3; ++i) p.Add(Circle(0.32 + i * 0.18, 0.76 + (i % 2) * 0.08, 0.055), kSnowEdge);
      break;
    case 13: Cloud(p, 0.5, 0.36, 0.8, kDarkCloud, kCloudEdge); Bolt(p); break;
    case 14: Sun(p, 0.3, 0.28, 0.14, kSun); Cloud(p, 0.56, 0.46, 0.66, kCloud, kCloudEdge); Drops(p, 3, 0.74); break;
    case 15: Sun(p, 0.3, 0.28, 0.14, kSun); Cloud(p, 0.56, 0.42, 0.66, kDarkCloud, kCloudEdge); Bolt(p); break;
    case 16: Sun(p, 0.3, 0.28, 0.14, kSun); Cloud(p, 0.56, 0.46, 0.66, kCloud, kCloudEdge); Flakes(p, 3, 0.72); break;
    default:                                                        // unknown: a grey ring with a dot
      p.Add(Ring(0.5, 0.5, 0.22, 0.3), kCloudEdge);
      p.Add(Circle(0.5, 0.5, 0.07), kCloudEdge);
      break;
  }
  return p;
}

Picture ClockFace() {
  Picture p;
  p.Add(Circle(0.5, 0.5, 0.5), Colour{60, 70, 90});
  p.Add(Circle(0.5, 0.5, 0.46), Colour{250, 250, 246});
  for (int i = 0; i < 12; ++i) {
    // The ticks at i = 0, 3, 6 and 9 start further in and are thicker; i = 0 points right, because
    // x grows to the right.
    const double a = i * M_PI / 6, inner = i % 3 == 0 ? 0.3 : 0.36;
    p.Add(Capsule(0.5 + std::cos(a) * inner, 0.5 + std::sin(a) * inner, 0.5 + std::cos(a) * 0.41,
                  0.5 + std::sin(a) * 0.41, i % 3 == 0 ? 0.025 : 0.015),
          Colour{60, 70, 90});
  }
  return p;
}

Picture ClockHand(double pivotX, double length, double halfWidth, Colour colour) {
  Picture p;
  // The hand lies along the middle row and points right from pivotX, which is the 3 o'clock
  // position.
  p.Add(Capsule(pivotX, 0.5, pivotX + length, 0.5, halfWidth), colour);
  return p;
}

Picture TodayIconFrame(int frame, int frames) {
  Picture p;
  Sun(p, 0.36, 0.34, 0.17, kSun);
  Cloud(p, 0.56, 0.6, 0.7, kCloud, kCloudEdge);
  if (frame > 0) {
    // A short arc that turns a step each frame: the item is fetching forecasts.
    const double start = 2 * M_PI * (frame - 1) / std::max(1, frames - 1);
    for (int i = 0; i < 4; ++i) {
      // Four dots 0.3 radians apart on a circle of radius 0.2 about (0.56, 0.66).
      const double a = start + i * 0.3;
      p.Add(Circle(0.56 + std::cos(a) * 0.2, 0.66 + std::sin(a) * 0.2, 0.06), kRain);
    }
  }
  return p;
}

Picture TabIcon() {
  Picture p;
  // Added first so the sun and cloud cover it; its 0.02 margin stays transparent.
  p.Add(Rectangle(0.02, 0.02, 0.98, 0.98), Colour{30, 78, 140});
  Sun(p, 0.38, 0.36, 0.16, kSun);
  Cloud(p, 0.56, 0.62, 0.68, kCloud, kCloudEdge);
  return p;
}

}  // namespace todayskin
