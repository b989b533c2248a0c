/*
 * Runs slides through DecodedSlides and reads from the fakes how often each was decoded and how
 * many held pixels at once.
 */
#include "saver/decoded_slides.h"

#include <gtest/gtest.h>

#include "tests/support/fake_picture.h"

namespace diascope {
namespace {

using test::DecodedCount;
using test::FakePicture;

TEST(DecodedSlides, HoldsABoundedNumberAndDecodesAgainWhenASlideReturns) {
  DecodedCount count;
  std::vector<std::unique_ptr<FakePicture>> slides;
  for (int i = 0; i < 10; ++i) slides.push_back(std::make_unique<FakePicture>(8, 8, true, i, std::vector<PaletteEntry>{}, &count));
  DecodedSlides decoded(2);
  for (int round = 0; round < 2; ++round) {
    for (auto& slide : slides) {
      decoded.Prepare(*slide);
      EXPECT_TRUE(slide->IsDecoded());
    }
  }
  // Ten slides pass through two places, so each has been released by the time it returns and is
  // decoded once a round. A peak of 2 also shows that room is made before the next decode, not
  // after it.
  EXPECT_EQ(count.peak, 2);
  for (auto& slide : slides) EXPECT_EQ(slide->decode_count, 2);
}

TEST(DecodedSlides, TwoAlternatingSlidesAreDecodedOnce) {
  FakePicture a(8, 8, true, 1), b(8, 8, true, 2);
  DecodedSlides decoded(2);
  for (int i = 0; i < 5; ++i) {
    decoded.Prepare(a);
    decoded.Prepare(b);
  }
  EXPECT_EQ(a.decode_count, 1);
  EXPECT_EQ(b.decode_count, 1);
}

TEST(DecodedSlides, KeepsAtLeastTheSlideOnShow) {
  DecodedCount count;
  FakePicture a(8, 8, true, 1, {}, &count), b(8, 8, true, 2, {}, &count);
  // A limit of 0 works as 1, or the slide just prepared could not stay decoded.
  DecodedSlides decoded(0);
  decoded.Prepare(a);
  decoded.Prepare(a);
  EXPECT_EQ(a.decode_count, 1);
  decoded.Prepare(b);
  EXPECT_TRUE(b.IsDecoded());
  EXPECT_FALSE(a.IsDecoded());
  EXPECT_EQ(count.peak, 1);
}

}  // namespace
}  // namespace diascope
