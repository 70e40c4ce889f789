// The globe screen as the globe benchmarks show it: a 480 x 640 screen at 192 dpi, the skin made
// at build time and a layout holding the globe alone, installed under "\Program Files\Bench\" of
// the current device with the layout engine's factories; and taken down again.
#pragma once

void SetUpGlobeScreen();
void TearDownGlobeScreen();
