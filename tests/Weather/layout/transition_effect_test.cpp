// Every transition effect: its edge strip, its first and last frames, pinned pictures of its
// middle frames, what it draws on the window and what it tells the window at the end.
#include "transition_3d.h"
#include "transition_flat.h"

#include "com/qor_exception.h"
#include "image_blend.h"
#include "picture_support.h"
#include "screen_facts.h"
#include "transition_pictures.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using layout_test::CountDifferences;
using layout_test::PictureHash;

// The screen used by every test except the strip test, which sets its own sizes.
constexpr int kWidth = 480, kHeight = 640;

using EffectMaker = std::function<CTransitionEffect*(HWND, CBitmapBufferPtr, CBitmapBufferPtr)>;

// duration must equal what Prepare returns for the effect. flat is true for sweep, scroll and
// emerge and false for the rest.
struct NamedEffect {
  const char* name;
  DWORD duration;
  EffectMaker make;
  bool flat;
};

// The effects as the host window makes them (durations and viewing distances), both directions.
std::vector<NamedEffect> AllEffects() {
  // The item rectangle the cube and chest effects open from or close into.
  const RECT item{40, 100, 200, 180};
  return {
      {"sweep0", 300, [](HWND w, auto f, auto t) { return new CTransitionEffect_Sweep(w, f, t, 300, 0); }, true},
      {"sweep1", 300, [](HWND w, auto f, auto t) { return new CTransitionEffect_Sweep(w, f, t, 300, 1); }, true},
      {"scroll0", 300, [](HWND w, auto f, auto t) { return new CTransitionEffect_Scroll(w, f, t, 300, 0); }, true},
      {"scroll1", 300, [](HWND w, auto f, auto t) { return new CTransitionEffect_Scroll(w, f, t, 300, 1); }, true},
      {"emerge", 200, [](HWND w, auto f, auto t) { return new CTransitionEffect_Emerge(w, f, t, 200); }, true},
      {"rotate0", 400, [](HWND w, auto f, auto t) { return new CTransitionEffect_Rotate(w, f, t, 400, 0, 300); }, false},
      {"rotate1", 400, [](HWND w, auto f, auto t) { return new CTransitionEffect_Rotate(w, f, t, 400, 1, 300); }, false},
      {"revolve0", 400, [](HWND w, auto f, auto t) { return new CTransitionEffect_Revolve(w, f, t, 400, 0, 300); }, false},
      {"revolve1", 400, [](HWND w, auto f, auto t) { return new CTransitionEffect_Revolve(w, f, t, 400, 1, 300); }, false},
      {"flip0", 300, [](HWND w, auto f, auto t) { return new CTransitionEffect_Flip(w, f, t, 300, 0, 240); }, false},
      {"flip1", 300, [](HWND w, auto f, auto t) { return new CTransitionEffect_Flip(w, f, t, 300, 1, 240); }, false},
      {"cube_open", 320, [item](HWND w, auto f, auto t) { return new CTransitionEffect_Cube(w, f, t, 320, item, true); }, false},
      {"cube_close", 320, [item](HWND w, auto f, auto t) { return new CTransitionEffect_Cube(w, f, t, 320, item, false); }, false},
      {"chest_open", 320, [item](HWND w, auto f, auto t) { return new CTransitionEffect_Chest(w, f, t, 320, item, true); }, false},
      {"chest_close", 320, [item](HWND w, auto f, auto t) { return new CTransitionEffect_Chest(w, f, t, 320, item, false); }, false},
  };
}

class TransitionTest : public qor::test::DeviceTest {
 protected:
  // Fixes a 480 by 640 screen at 192 dpi before any effect is built. TearDown resets it so that
  // other tests see the defaults.
  void SetUp() override {
    qor::layout::ScreenFacts facts;
    facts.width = kWidth;
    facts.height = kHeight;
    facts.dpiX = facts.dpiY = 192;
    qor::layout::SetScreenFacts(facts);
  }
  void TearDown() override { qor::layout::ResetScreenFacts(); }

  CBitmapBufferPtr from_ = layout_test::MakeFromPicture(kWidth, kHeight);
  CBitmapBufferPtr to_ = layout_test::MakeToPicture(kWidth, kHeight);
};

// The strip height is 48 at 96 dpi for portrait and landscape, and 26 for a square screen, scaled
// by dpi/96 with the sum rounded down. For example, 640 - 48 x 2 = 544. The effect area is the
// screen minus the strip.
TEST_F(TransitionTest, TheStripLiesAlongTheBottomOrTheRightAndScalesWithTheDpi) {
  struct Case {
    int width, height, dpi;
    RECT strip;
    int effectWidth, effectHeight;
  } cases[] = {
      {480, 640, 192, {0, 544, 480, 640}, 480, 544},   // portrait: 48 at 96 dpi, doubled
      {640, 480, 192, {544, 0, 640, 480}, 544, 480},   // landscape: at the right
      {480, 480, 192, {0, 428, 480, 480}, 480, 428},   // square: 26 at 96 dpi
      {240, 320, 96, {0, 272, 240, 320}, 240, 272},
      {320, 320, 131, {0, 285, 320, 320}, 320, 285},  // (131 x 26 + 48) / 96 = 35
  };
  for (const Case& c : cases) {
    qor::layout::ScreenFacts facts;
    facts.dpiX = facts.dpiY = c.dpi;
    // Only the dpi is set; the picture and window sizes come from each case.
    qor::layout::SetScreenFacts(facts);
    layout_test::TestWindow window(c.width, c.height);
    CRefPtr<CTransitionEffect> effect(new CTransitionEffect_Emerge(
        window.Get(), layout_test::MakeFromPicture(c.width, c.height), layout_test::MakeToPicture(c.width, c.height),
        200));
    const RECT& s = effect->GetStrip();
    EXPECT_EQ(s.left, c.strip.left) << c.width << "x" << c.height;
    EXPECT_EQ(s.top, c.strip.top) << c.width << "x" << c.height;
    EXPECT_EQ(s.right, c.strip.right) << c.width << "x" << c.height;
    EXPECT_EQ(s.bottom, c.strip.bottom) << c.width << "x" << c.height;
    EXPECT_EQ(effect->GetEffectWidth(), c.effectWidth);
    EXPECT_EQ(effect->GetEffectHeight(), c.effectHeight);
  }
}

// Each of a null old picture, a null new picture and a zero duration must throw CQorException with
// the same error code.
TEST_F(TransitionTest, MissingPicturesAndAZeroDurationAreRefused) {
  layout_test::TestWindow window(kWidth, kHeight);
  auto expectRefused = [](const std::function<void()>& make) {
    try {
      make();
      ADD_FAILURE() << "no exception";
    } catch (const CQorException& e) {
      EXPECT_EQ(static_cast<DWORD>(e.GetCode()), 0x84000001u);
    }
  };
  expectRefused([&] { CTransitionEffect_Emerge e(window.Get(), nullptr, to_, 200); });
  expectRefused([&] { CTransitionEffect_Sweep e(window.Get(), from_, nullptr, 300, 0); });
  expectRefused([&] { CTransitionEffect_Flip e(window.Get(), from_, to_, 0, 1, 240); });
}

TEST_F(TransitionTest, EveryEffectStartsOnTheOldPictureAndEndsOnTheNewOne) {
  layout_test::TestWindow window(kWidth, kHeight);
  for (const NamedEffect& e : AllEffects()) {
    CRefPtr<CTransitionEffect> effect(e.make(window.Get(), from_, to_));
    // The frame number is in the same time units as the duration: frame 0 is the start and frame
    // duration is the end.
    ASSERT_EQ(effect->Prepare(), e.duration);
    // Only the effect area is compared; the strip lies outside it.
    const int w = effect->GetEffectWidth(), h = effect->GetEffectHeight();
    const std::string name = e.name;
    // The cube is seen at a third of its size on the rectangle at the far end of its zoom, which
    // is not the picture itself; its near end is.
    if (name != "cube_open") {
      effect->RenderFrame(0);
      EXPECT_EQ(CountDifferences(effect->GetWorkBuffer(), *from_, 0, 0, w, h), 0) << name << " at 0";
    }
    if (name != "cube_close") {
      effect->RenderFrame(e.duration);
      EXPECT_EQ(CountDifferences(effect->GetWorkBuffer(), *to_, 0, 0, w, h), 0) << name << " at the end";
    }
  }
}

// Direction 1 over 320 units, rendered at half time.
TEST_F(TransitionTest, ScrollHasMovedThreeQuartersAtHalfItsCurve) {
  layout_test::TestWindow window(kWidth, kHeight);
  CRefPtr<CTransitionEffect> effect(new CTransitionEffect_Scroll(window.Get(), from_, to_, 320, 1));
  effect->Prepare();
  effect->RenderFrame(160);  // s = 32: shift = 480 x 32 x 96 / 4096 = 360
  const CBitmapBuffer& work = effect->GetWorkBuffer();
  // Comparing a 1 by 1 area shows that the top-left pixel no longer shows the old picture.
  EXPECT_EQ(CountDifferences(work, *from_, 0, 0, 1, 1), 1);
  // The old picture has moved left by 360. Work column 0 shows old column 360, column 119 shows
  // old column 479, and the new picture begins at column 120.
  EXPECT_EQ(layout_test::PixelAt(work, 0, 300), layout_test::PixelAt(*from_, 360, 300));
  EXPECT_EQ(layout_test::PixelAt(work, 119, 300), layout_test::PixelAt(*from_, 479, 300));
  EXPECT_EQ(layout_test::PixelAt(work, 120, 300), layout_test::PixelAt(*to_, 0, 300));
}

TEST_F(TransitionTest, MiddleFramesArePinned) {
  // Hashes of the frames at a quarter, half and three quarters of each effect's time, checked
  // by eye in build/Testing/pictures/layout/transition_*.png.
  const std::map<std::string, std::vector<uint64_t>> pinned = {
      {"sweep0", {0x1b8fc4db4090f2a3ull, 0x265228f5be848943ull, 0xc551b1b060340ba5ull}},
      {"sweep1", {0xd8e38e2a044452f9ull, 0xd4c715f6761d196dull, 0x71a425e9a073a14full}},
      {"scroll0", {0x222173cbba05a79full, 0x2e6cbd70679ccae6ull, 0xc42b6d3b3147793aull}},
      {"scroll1", {0x5b634cc1e6ff395bull, 0xbae406d4fdd5d38ull, 0x57e7ef5786a879b4ull}},
      {"emerge", {0x330497751b3de755ull, 0x26fe8d8849ac9d3bull, 0xaa0d50cff3b69e64ull}},
      {"rotate0", {0x12b8e6553e009a43ull, 0xa04ecff3202a3ed5ull, 0x7b710c524f3b0b73ull}},
      {"rotate1", {0x92592fc3f56e2e72ull, 0xb324e68a7a1b7ca0ull, 0xbc18266b46f85c45ull}},
      {"revolve0", {0x353cb53fcefea00full, 0xc6d438ca6e1c88f1ull, 0xb3da4503ea301717ull}},
      {"revolve1", {0x9b499dff403a6cd3ull, 0x11d61009bb54786ull, 0x1889e44d05adacfcull}},
      {"flip0", {0xfde84e4c83f39e0full, 0x14627f79cf4a383ull, 0xbbb5681ecf47c00cull}},
      {"flip1", {0x184aea0800c1a28bull, 0x14627f79cf4a383ull, 0xb29fd5f91b58b73full}},
      {"cube_open", {0x1deb86df4f222770ull, 0x4b503bf2db1247caull, 0xa474121f67a9b56eull}},
      {"cube_close", {0xb1772dd636c9f2a4ull, 0x8e2647c9cc5745bdull, 0x45f12ef79424053eull}},
      {"chest_open", {0xba62c38c4ee10675ull, 0xb6f4f34af956378dull, 0x4f6c85621a679c28ull}},
      {"chest_close", {0xf3195e111ed65920ull, 0x520f7f3c0ceeb205ull, 0xb3a70ddd50c125ffull}},
  };
  layout_test::TestWindow window(kWidth, kHeight);
  for (const NamedEffect& e : AllEffects()) {
    CRefPtr<CTransitionEffect> effect(e.make(window.Get(), from_, to_));
    effect->Prepare();
    std::vector<uint64_t> hashes;
    const int w = effect->GetEffectWidth(), h = effect->GetEffectHeight();
    CBitmapBuffer sheet;  // the three frames side by side, for looking at
    ASSERT_TRUE(sheet.Create(3 * w, h, BB_FORMAT_RGB565));
    for (int quarter = 1; quarter <= 3; ++quarter) {
      // Integer times, for example 75, 150 and 225 for a 300-unit effect and 80, 160 and 240 for
      // 320.
      effect->RenderFrame(e.duration * quarter / 4);
      hashes.push_back(PictureHash(effect->GetWorkBuffer()));
      CBitmapBuffer::Copy(sheet, (quarter - 1) * w, 0, w, h, effect->GetWorkBuffer(), 0, 0);
    }
    layout_test::SavePicture(sheet, std::string("transition_") + e.name);
    const auto it = pinned.find(e.name);
    // An effect missing from the table fails, with a line ready to add to it printed in hex.
    if (it == pinned.end()) {
      ADD_FAILURE() << e.name << " not pinned: {\"" << e.name << "\", {0x" << std::hex << hashes[0] << "ull, 0x"
                    << hashes[1] << "ull, 0x" << hashes[2] << "ull}},";
      continue;
    }
    EXPECT_EQ(hashes, it->second) << e.name;
  }
}

TEST_F(TransitionTest, AFrameReachesTheWindowWithItsStripCrossFaded) {
  layout_test::TestWindow window(kWidth, kHeight);
  CRefPtr<CTransitionEffect> effect(new CTransitionEffect_Rotate(window.Get(), from_, to_, 400, 1, 300));
  effect->Prepare();
  effect->DrawFrame(200);
  CBitmapBuffer& surface = window.Surface();
  const RECT strip = effect->GetStrip();
  // the work buffer now holds the strip; draw the effect again to compare the area above it
  auto expectedStrip = std::make_shared<CBitmapBuffer>();
  // 96 rows: the strip height at 192 dpi, 640 - 544.
  ASSERT_TRUE(expectedStrip->Create(kWidth, strip.bottom - strip.top, BB_FORMAT_RGB565));
  CBitmapBuffer::Copy(*expectedStrip, 0, 0, kWidth, 96, *from_, 0, strip.top);
  // The new picture's strip rows are cross-faded over the old one's with weight 200 x 255 / 400 =
  // 127, half of 255 rounded down.
  qor::layout::BlendImages(*expectedStrip, 0, 0, kWidth, 96, *to_, 0, strip.top, 200 * 255 / 400);
  int stripDifferences = 0;
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      stripDifferences += layout_test::PixelAt(surface, x, strip.top + y) != layout_test::PixelAt(*expectedStrip, x, y);
    }
  }
  EXPECT_EQ(stripDifferences, 0);
  effect->RenderFrame(200);
  // Above the strip, the window must hold exactly the rendered frame.
  EXPECT_EQ(CountDifferences(surface, effect->GetWorkBuffer(), 0, 0, kWidth, strip.top), 0);
  layout_test::SavePicture(surface, "transition_window_rotate1_half");
}

TEST_F(TransitionTest, FinishShowsTheNewPictureAndTellsTheWindowUnlessAborted) {
  layout_test::TestWindow window(kWidth, kHeight);
  // The old picture is shown and the effect is stopped one third of the way through, both aborted
  // and not.
  for (bool aborted : {true, false}) {
    CRefPtr<CTransitionEffect> effect(new CTransitionEffect_Sweep(window.Get(), from_, to_, 300, 0));
    effect->Prepare();
    effect->DrawFrame(100);
    effect->Finish(aborted);
    EXPECT_EQ(CountDifferences(window.Surface(), *to_, 0, 0, kWidth, kHeight), 0);
    MSG msg{};
    // The filter takes only the one message Finish posts to the window. It must be present only
    // when not aborted, and it carries zero in both parameters.
    const bool posted = PeekMessageW(&msg, window.Get(), 0x81F4, 0x81F4, PM_REMOVE);
    EXPECT_EQ(posted, !aborted);
    if (posted) {
      EXPECT_EQ(msg.wParam | static_cast<WPARAM>(msg.lParam), 0u);
    }
  }
}

TEST_F(TransitionTest, TheAnimationThreadRunsAnEffectToItsEndOnTheWindow) {
  layout_test::TestWindow window(kWidth, kHeight);
  CAnimationThread thread;
  // The thread takes the new effect and runs it by itself; the test then waits for the message
  // Finish posts at the end.
  thread.Start(new CTransitionEffect_Emerge(window.Get(), from_, to_, 200), THREAD_PRIORITY_NORMAL);
  MSG msg{};
  EXPECT_TRUE(qor::test::WaitUntil([&] { return PeekMessageW(&msg, window.Get(), 0x81F4, 0x81F4, PM_REMOVE) != FALSE; }));
  // Stopped only after the end message is seen. At least one frame must have been drawn, and the
  // window must show the new picture in full.
  thread.Stop();
  EXPECT_GE(thread.GetFrameCount(), 1);
  EXPECT_EQ(CountDifferences(window.Surface(), *to_, 0, 0, kWidth, kHeight), 0);
}

}  // namespace
