// The globe skin's own drawings (city markers, the info bubble, the zoom control) and its
// Index.xml, at a scale for each screen class (1 at 96 dpi).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace globeskin {

struct Drawing {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top first; alpha is the mask
};

// A round marker: `fill` inside a one-pixel white ring, soft at the edge.
Drawing DrawMarker(int diameter, uint32_t fill);
// The bubble: a rounded dark panel with a lighter border and a tip at its lower left, whose
// point is at (TipX(scale), height - 1).
Drawing DrawBubble(double scale);
int BubbleTipX(double scale);
// A slim rounded bar with "+" at the top and "-" at the bottom.
Drawing DrawZoomControl(double scale);
// The flag shown for a country without a flag picture of its own: a plain pale-blue field in a
// white border, 3 by 2.
Drawing DrawDefaultFlag(double scale);

// The options dialogs' controls, vertical strips of two square cells: a check box empty then
// ticked, a radio button chosen then not.
Drawing DrawCheckBoxStrip(int cell);
Drawing DrawRadioButtonStrip(int cell);

// Index.xml of the globe skin; `weatherSkin` holds the weather icons for the bubble.
std::string GlobeIndex(double scale, const std::string& weatherSkin);

}  // namespace globeskin
