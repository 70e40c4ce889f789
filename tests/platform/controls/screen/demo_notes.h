// What the control demo programs share: the notes file the screen tests read.
#pragma once

#include <windows.h>

#include <string>

namespace qor::test::demo {

void SetNoteName(const std::string& name);
// Appends a line to "<device root>/<name>.input".
void Note(const std::string& line);
std::string Narrow(const std::u16string& text);

// The tree demo: folders under "\", one filled when it first opens.
HWND MakeTree(HWND parent, const RECT& client);
LRESULT OnTreeNotify(const NMHDR* header, LPARAM lParam);
// Notes "rect <text> <left> <top> <right> <bottom>" in screen points for every label shown.
void NoteTreeRects(HWND tree);

}  // namespace qor::test::demo
