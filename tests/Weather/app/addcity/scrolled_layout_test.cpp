// Where each scroll request takes a window's bar: 15 pixels a line, a page a page, the thumb
// where it was dragged, the ends, always within the range.
#include "addcity/scrolled_layout.h"

#include <gtest/gtest.h>

namespace {

struct ScrollCase {
  const char* name;
  int position;
  int request;
  int thumb;
  int expected;
};

// A range of 0-299 seen 100 pixels at a time: positions 0 to 200.
TEST(VerticalScrollTarget, EachRequestWithinTheRange) {
  const ScrollCase cases[] = {
      {"line down", 50, SB_LINEDOWN, 0, 65},
      {"line up", 50, SB_LINEUP, 0, 35},
      {"line up at the top", 10, SB_LINEUP, 0, 0},
      {"line down at the end", 195, SB_LINEDOWN, 0, 200},
      {"page down", 50, SB_PAGEDOWN, 0, 150},
      {"page down near the end", 150, SB_PAGEDOWN, 0, 200},
      {"page up", 150, SB_PAGEUP, 0, 50},
      {"page up near the top", 50, SB_PAGEUP, 0, 0},
      {"thumb dropped", 0, SB_THUMBPOSITION, 120, 120},
      {"thumb dragged", 0, SB_THUMBTRACK, 80, 80},
      {"thumb past the end", 0, SB_THUMBPOSITION, 250, 200},
      {"top", 120, SB_TOP, 0, 0},
      {"bottom", 0, SB_BOTTOM, 0, 200},
      {"end of a drag", 120, SB_ENDSCROLL, 0, 120},
  };
  for (const ScrollCase& c : cases) {
    const SCROLLINFO bar{sizeof(SCROLLINFO), SIF_ALL, 0, 299, 100, c.position, 0};
    EXPECT_EQ(VerticalScrollTarget(bar, c.request, c.thumb), c.expected) << c.name;
  }
}

TEST(VerticalScrollTarget, NothingToScrollStaysAtTheTop) {
  const SCROLLINFO bar{sizeof(SCROLLINFO), SIF_ALL, 0, 80, 100, 0, 0};
  for (int request : {SB_LINEDOWN, SB_PAGEDOWN, SB_BOTTOM}) EXPECT_EQ(VerticalScrollTarget(bar, request, 0), 0) << request;
  EXPECT_EQ(VerticalScrollTarget(bar, SB_THUMBPOSITION, 40), 0);
}

}  // namespace
