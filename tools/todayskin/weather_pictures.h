// The pictures of the Today skins: one per sky condition code (0-16), the clock's face and
// hands, the item's icon frames and the tab icon, drawn as shapes so any size can be made.
#pragma once

#include "raster.h"

namespace todayskin {

constexpr int kConditionCount = 17;

// The condition picture for code 0..16; `night` draws a moon in place of the sun.
Picture ConditionPicture(int code);
// A round dial with twelve ticks; its centre is the picture's centre.
Picture ClockFace();
// A hand from the pivot at the left edge's middle (plus `pivotX` of the width) to the right.
Picture ClockHand(double pivotX, double length, double halfWidth, Colour colour);
// Frame f of the item's icon: a sun behind a cloud, with f > 0 showing a turning arc.
Picture TodayIconFrame(int frame, int frames);
// The tab icon: a small sun over a cloud on a rounded square.
Picture TabIcon();

}  // namespace todayskin
