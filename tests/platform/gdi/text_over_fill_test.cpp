// Text drawn right after a fill copies a line kept from before without reading its background;
// whatever else was drawn on the fill since (by this thread or another, pixel by pixel, or by
// other text) must still show under the text exactly as if the background had been read.
#include "gdi_test_support.h"

#include "temp_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

using qor::test::MemoryCanvas;

constexpr int kWidth = 160, kHeight = 48;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
const RECT kLine{4, 4, 156, 44};

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void Text(HDC dc, const char16_t* text, UINT format = DT_SINGLELINE | DT_NOPREFIX, RECT r = kLine) {
  DrawTextW(dc, text, -1, &r, format);
}

// Red dots along the middle of the line, some of which the glyphs leave uncovered.
void Dots(HDC dc) {
  for (int x = kLine.left; x < 120; x += 3) SetPixel(dc, x, (kLine.top + kLine.bottom) / 2, kRed);
}

struct Case {
  const char* name;
  std::function<void(HDC)> draw;
};

const Case kCases[] = {
    {"a fill, then a line", [](HDC dc) { Text(dc, u"Wall"); }},
    {"pixels set between the fill and the line",
     [](HDC dc) {
       Dots(dc);
       Text(dc, u"Wall");
     }},
    {"pixels set by another thread between the fill and the line",
     [](HDC dc) {
       std::thread([dc] { Dots(dc); }).join();
       Text(dc, u"Wall");
     }},
    {"a line over another", [](HDC dc) {
       Text(dc, u"Wall");
       Text(dc, u"Mill");
     }},
    {"a line over glyphs blended one by one (an underlined prefix)",
     [](HDC dc) {
       Text(dc, u"W&all", DT_SINGLELINE);
       Text(dc, u"Mill");
     }},
    {"a line over opaque cells of another colour",
     [](HDC dc) {
       SetBkMode(dc, OPAQUE);
       SetBkColor(dc, RGB(0, 0, 160));
       Text(dc, u"Wa", DT_SINGLELINE | DT_NOPREFIX, RECT{24, 4, 156, 44});  // over the second half of the next line
       Text(dc, u"  ", DT_SINGLELINE | DT_NOPREFIX, RECT{12, 4, 156, 44});  // a cell with no glyph that shows
       SetBkMode(dc, TRANSPARENT);
       Text(dc, u"Mill");
     }},
    {"a line over glyphs that were blended one by one as they crossed a line copied before",
     [](HDC dc) {
       RECT measured = kLine;
       DrawTextW(dc, u"Wall", -1, &measured, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
       const int wall = measured.right - measured.left;
       Text(dc, u"Wall");
       Text(dc, u"Mill", DT_SINGLELINE | DT_NOPREFIX, RECT{kLine.left + wall / 2, 4, 156, 44});
       Text(dc, u"Mill", DT_SINGLELINE | DT_NOPREFIX, RECT{kLine.left + wall + 1, 4, 156, 44});
     }},
    {"a line over an opaque rectangle of its own call that covers part of it",
     [](HDC dc) {
       SetBkColor(dc, RGB(0, 0, 160));
       const RECT part{20, 10, 40, 30};
       ExtTextOutW(dc, kLine.left, kLine.top, ETO_OPAQUE, &part, u"Wall", 4, nullptr);
     }},
    {"a line over a fill of part of it", [](HDC dc) {
       Fill(dc, RECT{20, 10, 40, 30}, RGB(0, 128, 0));
       Text(dc, u"Wall");
     }},
};

// Each case starts from a white fill with black text drawn without a background.
void DrawCase(HDC dc, const Case& c) {
  Fill(dc, RECT{0, 0, kWidth, kHeight}, kWhite);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  c.draw(dc);
}

// The lines every case draws, drawn once over white so that they are kept from then on.
void KeepLines(HDC dc) {
  for (const char16_t* text : {u"Wall", u"Mill", u"Wa"}) {
    Fill(dc, RECT{0, 0, kWidth, kHeight}, kWhite);
    Text(dc, text);
  }
}

std::string Bytes(const MemoryCanvas& canvas) {
  return std::string(static_cast<const char*>(canvas.bits()), static_cast<size_t>(kWidth * 2 * kHeight));
}

class TextOverFill : public qor::test::DeviceTest {};

// The reference is drawn on a DIB section, whose pixels the program may write itself and which
// therefore always has its background read.
TEST_F(TextOverFill, ShowsWhatWasDrawnBetweenTheFillAndTheText) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DefWindowProcW;
  wc.lpszClassName = u"TextOverFillWindow";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, u"TextOverFillWindow", u"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_TRUE(window);
  MemoryCanvas reference(kWidth, kHeight), copy(kWidth, kHeight);
  HBITMAP compatible = CreateCompatibleBitmap(nullptr, kWidth, kHeight);
  MemoryCanvas memory(compatible);
  HDC windowDc = GetDC(window);
  KeepLines(reference.dc());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DrawCase(reference.dc(), c);
    DrawCase(windowDc, c);
    BitBlt(copy.dc(), 0, 0, kWidth, kHeight, windowDc, 0, 0, SRCCOPY);
    EXPECT_TRUE(Bytes(copy) == Bytes(reference)) << "a window's surface";
    DrawCase(memory.dc(), c);
    BitBlt(copy.dc(), 0, 0, kWidth, kHeight, memory.dc(), 0, 0, SRCCOPY);
    EXPECT_TRUE(Bytes(copy) == Bytes(reference)) << "a screen-compatible bitmap";
  }
  const MemoryCanvas blank(kWidth, kHeight);
  DrawCase(reference.dc(), kCases[1]);
  Fill(blank.dc(), RECT{0, 0, kWidth, kHeight}, kWhite);
  EXPECT_FALSE(Bytes(reference) == Bytes(blank)) << "the cases draw something";
  ReleaseDC(window, windowDc);
  DestroyWindow(window);
}

// A DIB section's pixels written by the program after a fill show under text drawn next.
TEST_F(TextOverFill, ShowsPixelsTheProgramWroteIntoADibSection) {
  MemoryCanvas filled(kWidth, kHeight), written(kWidth, kHeight);
  for (HDC dc : {filled.dc(), written.dc()}) SetBkMode(dc, TRANSPARENT);
  KeepLines(filled.dc());
  auto dots = [](const MemoryCanvas& canvas) {
    auto* pixels = static_cast<WORD*>(canvas.bits());
    const int y = kHeight - 1 - (kLine.top + kLine.bottom) / 2;  // bottom-up rows
    for (int x = kLine.left; x < 120; x += 3) pixels[y * kWidth + x] = 0xF800;
  };
  // Filled through the DC right before the text...
  Fill(filled.dc(), RECT{0, 0, kWidth, kHeight}, kWhite);
  dots(filled);
  Text(filled.dc(), u"Wall");
  // ...and written white by the program, with no fill that the text could follow.
  std::memset(written.bits(), 0xFF, static_cast<size_t>(kWidth * 2 * kHeight));
  dots(written);
  Text(written.dc(), u"Wall");
  EXPECT_TRUE(Bytes(filled) == Bytes(written));
  const WORD* row = static_cast<const WORD*>(filled.bits()) + (kHeight - 1 - (kLine.top + kLine.bottom) / 2) * kWidth;
  EXPECT_EQ(row[kLine.left], 0xF800) << "left of the first glyph the dot shows";
}

}  // namespace
