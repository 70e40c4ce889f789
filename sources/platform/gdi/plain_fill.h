// What this thread last filled with one colour, and the text lines it copied over that since, so
// that a text line drawn there next need not read its background to learn that it is plain: a
// list's paint fills each row and then draws its cells' text over the fill.
//
// The note holds only while nothing else drew on the bitmap: every drawing call counts itself on
// the bitmap (Target::drawing), and the note stands only for the call that made or last used it
// and the one right after it, so a call of any other kind, of this thread or another, ends it.
// DIB sections take no note: their pixels are written by the program as well, past any count.
#pragma once

#include "gdi_objects.h"

namespace qor::gdi::plain_fill {

// The call of `t` filled `rect` (surface coordinates, clipped) with `raw`.
void Filled(const Target& t, const RECT& rect, DWORD raw);
// Whether every pixel of `area` is `raw` by the note: the call of `t` follows the note's, the
// area lies in the fill and no line copied since covers any of it.
bool KnownPlain(const Target& t, const RECT& area, DWORD raw);
// The call of `t` copied a text line over `area`, inside the fill.
void Covered(const Target& t, const RECT& area);
// The calling thread drew something else, which the note can't describe.
void Forget();

}  // namespace qor::gdi::plain_fill
