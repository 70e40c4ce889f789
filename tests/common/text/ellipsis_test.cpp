// Fitted text with the bundled face: the ellipsis rule and the suffix that follows it.
#include "text/text_helpers.h"

#include "temp_device.h"

#include <gtest/gtest.h>

namespace {

// The fixture draws into a 400 by 40, 32-bit DIB section selected into a memory DC, with a
// 24-pixel Tahoma font. TearDown selects the previous objects back before deleting the font and
// bitmap, because a GDI object cannot be deleted while a DC has it selected.
class Ellipsis : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 400, 40, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    dc_ = CreateCompatibleDC(nullptr);
    oldBitmap_ = SelectObject(dc_, bitmap_);
    LOGFONTW lf{};
    lf.lfHeight = -24;
    wcscpy(lf.lfFaceName, u"Tahoma");
    font_ = CreateFontIndirectW(&lf);
    oldFont_ = SelectObject(dc_, font_);
  }
  void TearDown() override {
    SelectObject(dc_, oldFont_);
    SelectObject(dc_, oldBitmap_);
    DeleteObject(font_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  int W(const WCHAR* text) { return GetTextWidth(dc_, text, -1); }
  // Any pixel in the 40-pixel column at x that is not white counts as ink. This is only meaningful
  // after Clear.
  bool InkAt(int x) {
    for (int y = 0; y < 40; ++y)
      if (GetPixel(dc_, x, y) != RGB(255, 255, 255)) return true;
    return false;
  }
  // Clear paints the whole bitmap white, so any ink found afterwards comes from the drawing under
  // test.
  void Clear() {
    RECT all{0, 0, 400, 40};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr, oldFont_ = nullptr;
};

// The rect has room for "Hello " plus the dots, yet the returned width is that of "Hello...". The
// blank is dropped, and the return value is the width actually drawn.
TEST_F(Ellipsis, TheBlankBeforeTheDotsIsDropped) {
  RECT r{0, 0, W(u"Hello ") + W(u"..."), 40};
  EXPECT_EQ(DrawTextEllipsis(dc_, u"Hello world", &r, DT_LEFT, FALSE), W(u"Hello..."));
}

TEST_F(Ellipsis, TextThatFitsIsDrawnWhole) {
  RECT r{0, 0, 400, 40};
  Clear();
  EXPECT_EQ(DrawTextEllipsis(dc_, u"Hello world", &r, DT_LEFT, TRUE), W(u"Hello world"));
  // Probing 2 pixels past "Hello worl" lands inside the final 'd', which shows the last letter was
  // drawn and not replaced by dots.
  EXPECT_TRUE(InkAt(W(u"Hello worl") + 2));
  EXPECT_EQ(DrawTextEllipsis(dc_, u"", &r, DT_LEFT, TRUE), 0);
  EXPECT_EQ(DrawTextEllipsis(dc_, nullptr, &r, DT_LEFT, TRUE), 0);
  RECT tiny{0, 0, 3, 40};  // not even the dots fit
  // Even when the rect is too narrow, the dots are drawn and their width is returned.
  EXPECT_EQ(DrawTextEllipsis(dc_, u"Hello", &tiny, DT_LEFT, FALSE), W(u"..."));
}

// The rect is exactly "Cloud..." plus the suffix plus one pixel. The text is cut to "Cloud..." and
// the suffix is drawn right after it. Ink just before the suffix's end and none 2 pixels past the
// rect's right edge show both halves landed in place.
TEST_F(Ellipsis, SuffixFollowsTheCutText) {
  const int suffix = W(u" 21\u00B0");
  RECT r{0, 0, W(u"Cloud...") + suffix + 1, 40};
  Clear();
  DrawTextEllipsisWithSuffix(dc_, u"Cloudy with rain", u" 21\u00B0", &r, DT_LEFT);
  EXPECT_TRUE(InkAt(W(u"Cloud...") + suffix - 3));  // the degree sign
  EXPECT_FALSE(InkAt(r.right + 2));
  DrawTextEllipsisWithSuffix(dc_, nullptr, u"x", &r, DT_LEFT);  // nothing without a text
}

}  // namespace
