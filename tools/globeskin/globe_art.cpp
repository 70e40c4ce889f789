/*
 * Draws the globe skin's bitmaps in software and writes its Index.xml. Each drawing starts as a
 * fully transparent RGBA buffer. The Draw functions visit every pixel, measure the distance from
 * its centre to the shape's edge and turn that into coverage, which becomes alpha for soft edges;
 * Put clips and stores the pixel. Sizes are given for scale 1 and rounded through Px. GlobeIndex
 * writes the bubble's rectangles and tip with the same scaling, so the XML agrees with
 * DrawBubble's image.
 */
#include "globe_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace globeskin {
namespace {

// Rounds to nearest: at scale 4/3, 150 gives 200 and 12 gives 16.
int Px(double scale, int value) { return static_cast<int>(std::lround(value * scale)); }

// Four zero bytes per pixel, so any pixel that is never Put stays transparent black.
Drawing Blank(int width, int height) { return Drawing{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 0)}; }

void Put(Drawing& d, int x, int y, uint32_t rgb, int alpha) {
  // Out-of-range pixels are dropped, so callers can draw shapes that reach past the edge.
  if (x < 0 || y < 0 || x >= d.width || y >= d.height) return;
  uint8_t* p = &d.rgba[(static_cast<size_t>(y) * d.width + x) * 4];
  // rgb is 0xRRGGBB; alpha is clamped to 0..255 because callers pass values such as coverage times
  // 255.
  p[0] = static_cast<uint8_t>(rgb >> 16), p[1] = static_cast<uint8_t>(rgb >> 8), p[2] = static_cast<uint8_t>(rgb);
  p[3] = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
}

// Distance from (x, y) to the rounded rectangle's outline (negative inside).
double RoundedDistance(double x, double y, double left, double top, double right, double bottom, double radius) {
  // The point is clamped into the rectangle shrunk by the radius, and the distance to that clamped
  // point minus the radius is exact outside and along the rim; deeper inside, it bottoms out at
  // -radius.
  const double cx = std::clamp(x, left + radius, right - radius), cy = std::clamp(y, top + radius, bottom - radius);
  return std::hypot(x - cx, y - cy) - radius;
}

}  // namespace

Drawing DrawMarker(int diameter, uint32_t fill) {
  Drawing d = Blank(diameter, diameter);
  const double r = diameter / 2.0;
  for (int y = 0; y < diameter; ++y)
    for (int x = 0; x < diameter; ++x) {
      const double distance = std::hypot(x + 0.5 - r, y + 0.5 - r);
      // Gives a one-pixel soft edge: for diameter 9 (r 4.5), pixel (0, 4) lies 4 from the centre
      // and gets coverage 0.5, which is alpha 127.
      const double coverage = std::clamp(r - distance, 0.0, 1.0);
      if (coverage <= 0) continue;
      // Pixels within 1.6 of the rim are white and form the ring; for diameter 9, that covers
      // distances above 2.9.
      Put(d, x, y, distance > r - 1.6 ? 0xFFFFFF : fill, static_cast<int>(coverage * 255));
    }
  return d;
}

int BubbleTipX(double scale) { return Px(scale, 12); }

Drawing DrawBubble(double scale) {
  // At scale 1 this is 150 wide, with a 56-row panel and 10 more rows for the tip.
  const int width = Px(scale, 150), body = Px(scale, 56), height = Px(scale, 66);
  const double radius = 6 * scale;
  Drawing d = Blank(width, height);
  const int tipX = BubbleTipX(scale);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      double distance = RoundedDistance(px, py, 0.5, 0.5, width - 0.5, body - 0.5, radius);
      // The tip: a triangle from the panel's lower edge down to its point.
      if (py >= body - 1) {
        const double t = (py - (body - 1)) / (height - body + 1);
        // The tip's sides converge from tipX + 2 and tipX + 14 at t = 0 to tipX at t = 1; at scale
        // 1 the tip starts at about 13.5 to 26.5 and ends around 12, the point BubbleEdge names.
        const double left = tipX + 2 * scale * (1 - t) - 0.5, right = tipX + 14 * scale * (1 - t) + 0.5;
        const double inside = std::min(px - left, right - px);
        distance = std::min(distance, -inside);
      }
      if (distance > 0.5) continue;
      // A distance of -0.5 or less gives full coverage and 0.5 or more gives none, with a linear
      // ramp between.
      const double coverage = std::clamp(0.5 - distance, 0.0, 1.0);
      const bool border = distance > -1.2 * std::max(1.0, scale);
      const double shade = static_cast<double>(y) / height;
      // The panel darkens downward: row 0 is (40, 58, 104), and the bottom row nears (24, 38, 74).
      const uint32_t panel = (static_cast<uint32_t>(40 - 16 * shade) << 16) | (static_cast<uint32_t>(58 - 20 * shade) << 8) |
                             static_cast<uint32_t>(104 - 30 * shade);
      Put(d, x, y, border ? 0xA8B8E0 : panel, static_cast<int>(coverage * (border ? 255 : 225)));
    }
  return d;
}

Drawing DrawDefaultFlag(double scale) {
  // 30 by 20 at scale 1; the border never falls below one pixel.
  const int width = Px(scale, 30), height = Px(scale, 20), border = std::max(1, Px(scale, 1));
  Drawing d = Blank(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool edge = x < border || y < border || x >= width - border || y >= height - border;
      Put(d, x, y, edge ? 0xFFFFFF : 0x8CA6C8, 255);
    }
  return d;
}

// The zoom control at the globe's right edge: a rounded track on the globe panels' dark blue,
// mostly opaque so that neither white cloud nor black space under it washes it out, framed in
// white, with a white plus near the top and minus near the bottom (white on the blue reads at
// about 7:1 whatever lies behind).
Drawing DrawZoomControl(double scale) {
  const int width = Px(scale, 16), height = Px(scale, 120);
  Drawing d = Blank(width, height);
  // Using half the width as the radius makes the bar's ends semicircles.
  const double radius = width / 2.0;
  const double frame = std::max(1.0, scale);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double distance = RoundedDistance(x + 0.5, y + 0.5, 0.5, 0.5, width - 0.5, height - 0.5, radius - 0.5);
      if (distance > 0.5) continue;
      const double coverage = std::clamp(0.5 - distance, 0.0, 1.0);
      const bool edge = distance > -frame;
      Put(d, x, y, edge ? 0xFFFFFF : 0x203050, static_cast<int>(coverage * (edge ? 255 : 210)));
    }
  // At scale 1, each stroke is 9 pixels long (-4 to 4) and 2 thick, centred by subtracting thick /
  // 2.
  const int arm = Px(scale, 4), thick = std::max(1, Px(scale, 2)), cx = width / 2;
  for (int i = -arm; i <= arm; ++i)
    for (int t = 0; t < thick; ++t) {
      const int top = Px(scale, 12), bottom = height - Px(scale, 12);
      // The horizontal stroke is drawn at top and bottom, while the vertical one is drawn only at
      // the top, giving plus above and minus below.
      Put(d, cx + i, top + t - thick / 2, 0xFFFFFF, 255);
      Put(d, cx + t - thick / 2, top + i, 0xFFFFFF, 255);
      Put(d, cx + i, bottom + t - thick / 2, 0xFFFFFF, 255);
    }
  return d;
}

Drawing DrawCheckBoxStrip(int cell) {
  // Both cells get the same box; only the lower cell, offset by cell rows, gets the tick, so the
  // strip reads empty then ticked.
  Drawing d = Blank(cell, 2 * cell);
  // For cell 14 the inset is 2; for cell 28 it is 4.
  const int inset = std::max(1, cell / 7);
  for (int c = 0; c < 2; ++c)
    for (int y = inset; y < cell - inset; ++y)
      for (int x = inset; x < cell - inset; ++x) {
        const bool edge = x == inset || y == inset || x == cell - inset - 1 || y == cell - inset - 1;
        Put(d, x, c * cell + y, edge ? 0xFFFFFF : 0x203050, edge ? 255 : 200);
      }
  // The tick: two strokes from the lower middle.
  const double w = cell;
  for (int y = 0; y < cell; ++y)
    for (int x = 0; x < cell; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const auto near = [&](double x0, double y0, double x1, double y1) {
        // Projects the pixel centre onto the segment, with t clamped to the segment's ends, and
        // measures the distance to that point; pixels nearer than w / 11 are painted yellow.
        const double dx = x1 - x0, dy = y1 - y0, t = std::clamp(((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(px - x0 - t * dx, py - y0 - t * dy) < w / 11;
      };
      if (near(0.25 * w, 0.5 * w, 0.42 * w, 0.7 * w) || near(0.42 * w, 0.7 * w, 0.76 * w, 0.28 * w)) Put(d, x, cell + y, 0xFFD800, 255);
    }
  return d;
}

Drawing DrawRadioButtonStrip(int cell) {
  Drawing d = Blank(cell, 2 * cell);
  // One pixel less than half the cell, which leaves a margin at the edge.
  const double r = cell / 2.0 - 1;
  for (int c = 0; c < 2; ++c)
    for (int y = 0; y < cell; ++y)
      for (int x = 0; x < cell; ++x) {
        const double distance = std::hypot(x + 0.5 - cell / 2.0, y + 0.5 - cell / 2.0);
        if (distance > r) continue;
        const bool ring = distance > r - 1.3;
        // The dot appears only in the top cell (c == 0), so the strip reads chosen then not.
        const bool dot = c == 0 && distance < r * 0.5;
        Put(d, x, c * cell + y, ring ? 0xFFFFFF : dot ? 0xFFD800 : 0x203050, ring || dot ? 255 : 200);
      }
  return d;
}

// Builds the XML by appending fixed-format lines; sizes given in 96-dpi units go through Px, so
// they match the drawings made at the same scale.
std::string GlobeIndex(double scale, const std::string& weatherSkin) {
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<skin><item>\n";
  char line[256];
  auto rect = [&](const char* name, int x, int y, int w, int h) {
    std::snprintf(line, sizeof line, "  <Rect Name=\"%s\" X=\"%d\" Y=\"%d\" Width=\"%d\" Height=\"%d\"/>\n", name, Px(scale, x),
                  Px(scale, y), Px(scale, w), Px(scale, h));
    text += line;
  };
  auto font = [&](const char* name, int height, bool bold) {
    std::snprintf(line, sizeof line, "  <Font Name=\"%s\" Face=\"Tahoma\" HeightPxl=\"%d\" Bold=\"%s\"/>\n", name, Px(scale, height),
                  bold ? "y" : "n");
    text += line;
  };
  text += "  <Bitmap Name=\"zoom_control\" Image=\"Zoom.bmp\" Mask=\"Zoom_m.bmp\"/>\n";
  // The tip's point: x from BubbleTipX, and y the last row of the scaled 66-row bubble, matching
  // what DrawBubble draws.
  std::snprintf(line, sizeof line, "  <Point Name=\"BubbleEdge\" X=\"%d\" Y=\"%d\"/>\n", BubbleTipX(scale), Px(scale, 66) - 1);
  text += line;
  // The same 150 by 56 panel as DrawBubble's body.
  rect("BubbleRect", 0, 0, 150, 56);
  rect("CityNameRect", 6, 3, 138, 16);
  rect("WeatherIconRect", 4, 20, 34, 34);
  rect("TempHiRect", 40, 21, 40, 15);
  rect("TempLoRect", 40, 37, 40, 15);
  rect("TimeRect", 80, 21, 64, 15);
  rect("DateRect", 80, 37, 64, 15);
  rect("TripLine1Rect", 6, 21, 138, 15);
  rect("TripLine2Rect", 6, 37, 138, 15);
  rect("GameCountryRect", 44, 21, 100, 32);
  rect("GameFlagRect", 6, 23, 34, 24);
  font("CityNameFont", 12, true);
  font("TempFont", 12, true);
  font("TimeFont", 11, false);
  font("DateFont", 11, false);
  text += "  <String Name=\"WeatherSkin\" Value=\"" + weatherSkin + "\"/>\n";
  return text + "</item></skin>";
}

}  // namespace globeskin
