// The pictures of the Today skins: one per sky condition code (0-16 by day, 17-30 their night
// forms), the clock's face and hands, the item's icon frames and the tab icon, drawn as shapes so
// any size can be made.
#pragma once

#include "raster.h"

namespace todayskin {

constexpr int kConditionCount = 31;

// The condition picture for code 0..30: a night form (17-30) draws a moon where its day form
// (17-20 as 2-5, 21-30 as 7-16) has a sun.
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
