// Lengths given in pixels at 96 dots per inch, scaled to the screen. These truncate (the
// program's own rule; the shared helpers round).
#pragma once

namespace corvale {

int ScaleX(int value);
int ScaleY(int value);

}  // namespace corvale
