// Two portrait slides made into one picture of the screen's size, each placed
// in its half by the show's placement.
#include "saver/pair_picture.h"

#include <gtest/gtest.h>

#include "settings/show_options.h"
#include "tests/support/show_doubles.h"

namespace diascope {
namespace {

using test::FakePicture;
using test::ScriptedRandom;

// Each pixel is the slide's whose place (in the drawn picture) holds it within
// its half, as that slide decoded at its place's size, else black.
void ExpectPair(const Image& image, const Rect (&places)[2], uint32_t left_seed, uint32_t right_seed) {
  // In the classic case (450, 350) lies inside the left slide's place but in the right half, below
  // the right slide's end at 300, so black is wanted there: a slide never shows beyond its own
  // half.
  const int32_t middle = image.width / 2;
  const Rect halves[2] = {{0, 0, middle, image.height}, {middle, 0, image.width, image.height}};
  const uint32_t seeds[2] = {left_seed, right_seed};
  int wrong = 0;
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      uint32_t want = 0;
      for (size_t k = 0; k < 2; ++k) {
        if (halves[k].Contains(x, y) && places[k].Contains(x, y))
          want = FakePicture::PixelValue(seeds[k], x - places[k].left, y - places[k].top,
                                         places[k].right - places[k].left);
      }
      // && raises the count only on a mismatch, so the first three wrong pixels are named and the
      // others just counted.
      if (image.At(x, y) != want && ++wrong <= 3) ADD_FAILURE() << "at " << x << ", " << y;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Whole placement fits a slide to its 400 x 600 half: 300 x 400 grows to 400 x 533 and leaves 67
// rows, 33 of them above. The 160 x 120 drawing divides the edges by five and rounds down, so 33
// and 566 become 6 and 113.
TEST(PairPicture, EachSlideIsPlacedInItsHalfAndCutAtItsEdge) {
  struct Case {
    const char* what;
    Placement placement;
    uint8_t scaling;
    Size left, right;
    Size drawn;      // 0 x 0: the screen's size
    Rect places[2];  // in the drawn picture
  } cases[] = {
      {"enlarged to touch its half, centred down it", Placement::kWhole, kScaleToFit, {300, 400}, {300, 400}, {},
       {{0, 33, 400, 566}, {400, 33, 800, 566}}},
      {"shrunk whole, centred across", Placement::kWhole, kScaleCentered, {600, 1000}, {300, 600}, {},
       {{20, 0, 380, 600}, {450, 0, 750, 600}}},
      {"classic: from the half's top left at its own size, cut at the middle", Placement::kClassic, kScaleCentered,
       {500, 700}, {450, 300}, {}, {{0, 0, 500, 700}, {400, 0, 850, 300}}},
      {"drawn in the preview's 160 x 120", Placement::kWhole, kScaleToFit, {300, 400}, {300, 400}, {160, 120},
       {{0, 6, 80, 113}, {80, 6, 160, 113}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Different seeds make swapped slides show up as wrong pixels.
    FakePicture left(c.left.width, c.left.height, true, 1), right(c.right.width, c.right.height, true, 2);
    ScriptedRandom random;
    PairPicture pair;
    pair.Show(left, right, Size{800, 600}, c.placement, c.scaling, random);
    EXPECT_EQ(pair.Width(), 800);
    EXPECT_EQ(pair.Height(), 600);
    const DecodeControl control = DecodeForDrawing(c.drawn.width, c.drawn.height);
    ExpectPair(*pair.DecodeShared(control), c.places, 1, 2);
    // The picture's own pixels must match the shared image.
    pair.Decode(control);
    ExpectPair(pair.Pixels(), c.places, 1, 2);
  }
}

TEST(PairPicture, ARandomPositionIsDrawnOnceForEachHalfAndKept) {
  FakePicture left(300, 500, true, 1), right(200, 400, true, 2);
  // The right slide's x counts from its half's left edge: 400 + 150 = 550.
  ScriptedRandom random({60, 30, 150, 70});
  PairPicture pair;
  pair.Show(left, right, Size{800, 600}, Placement::kWhole, kScaleRandomPosition, random);
  const Rect places[2] = {{60, 30, 360, 530}, {550, 70, 750, 470}};
  ExpectPair(*pair.DecodeShared({}), places, 1, 2);
  ExpectPair(*pair.DecodeShared({}), places, 1, 2);
  // Each range is the room left in a half, 400 - 300 and 600 - 500, then 400 - 200 and 600 - 400.
  // Four entries after two decodes mean the second drew no new position.
  EXPECT_EQ(random.asked, (std::vector<int32_t>{100, 100, 200, 200}));
}

}  // namespace
}  // namespace diascope
