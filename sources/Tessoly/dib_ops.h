// Pixel operations of the Today item on 24-bit DIBs, all clipped to the DIB and the source:
// cells of a sliced image blended by their opacity, rectangles scaled or filled, the rotated
// and filtered blit of the clock hands, and the 16-bit blend of the shell's plug-in icon.
#pragma once

#include "dib_bitmap.h"
#include "sliced_bitmap.h"

// Cell `index` at (x, y): each byte becomes (d * (255 - a) + s * a) / 256 where a, the mask's
// red byte, is not 0. `doubled` draws each source pixel over 2 x 2 destination pixels.
void DrawCell(CDibBitmap& target, const CSlicedBitmap& image, int index, int x, int y, bool doubled = false);
// Where cell `index` paints (its mask's pixels that are not 0), relative to the cell's top left
// corner at the size it is drawn; an empty rectangle for an empty or missing cell.
RECT CellInk(const CSlicedBitmap& image, int index, bool doubled = false);
// The union of every cell's ink: what any cell of the image may paint.
RECT ImageInk(const CSlicedBitmap& image, bool doubled = false);
// Each colour byte x percent / 100, at most 255.
void ScaleDibRect(CDibBitmap& target, const RECT& rect, int percent);
void FillDibRect(CDibBitmap& target, const RECT& rect, COLORREF colour);

// The first cell of `image` rotated by `degrees` (clockwise on screen) about its anchor, which
// lands on (x, y); bilinear opacity and colour at 1/128 pixel.
void DrawRotatedCell(CDibBitmap& target, const CSlicedBitmap& image, int x, int y, int degrees, bool magnify);

// Cell `index` centred in `rect` onto a 16-bit 5-6-5 DIB section: a = 0 leaves the pixel,
// 255 copies the source, else (d * (256 - a) + s * a) / 256 per channel widened to 8 bits.
// False unless the destination is a 16-bit section.
bool BlendCellTo565(HBITMAP destination, const CSlicedBitmap& image, int index, const RECT& rect);

// Every pixel of the DIB brought to the nearest colour the 5-6-5 screen shows, each channel's top
// bits repeated into its low ones (as the screen widens its pixels): what the DIB would hold had
// its picture been drawn on the screen's surface and copied here.
void QuantizeTo565(CDibBitmap& target);
// The DIB's pixels into the off-screen image of the same size, each channel's low bits dropped.
// False when the sizes differ.
bool PackTo565(const CDibBitmap& source, CMemoryDC& target);
