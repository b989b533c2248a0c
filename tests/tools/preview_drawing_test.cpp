// A slide at rest as the player leaves it: drawn from pixels made at its
// drawn size, so an enlarged slide shows the smooth enlargement unscaled.
#include "tools/lib/preview_drawing.h"

#include <gtest/gtest.h>

#include "platform/smooth_enlarge.h"
#include "saver/slide_show_source.h"
#include "settings/show_options.h"
#include "tests/platform/photo_like.h"
#include "tools/lib/bmp_writer.h"

namespace diascope {
namespace {

Image Cut(const Image& image, const Rect& at) {
  Image out{at.right - at.left, at.bottom - at.top, {}};
  for (int32_t y = at.top; y < at.bottom; ++y) {
    for (int32_t x = at.left; x < at.right; ++x) out.pixels.push_back(image.At(x, y));
  }
  return out;
}

TEST(DrawAtRest, EnlargedSlidesShowTheSmoothEnlargement) {
  struct Case {
    Placement placement;
    uint8_t mode;
    int32_t width, height;
    Rect at;  // on an 800 x 600 screen
  };
  const Case cases[] = {
      {Placement::kWhole, kScaleToFit, 680, 460, {0, 29, 800, 570}},
      {Placement::kClassic, kScaleToFit, 300, 200, {0, 33, 800, 566}},
      {Placement::kClassic, kStretchToFit, 300, 200, {0, 0, 800, 600}},
      // Wider than the screen and less tall: shrunk across, enlarged down.
      {Placement::kWhole, kStretchToFit, 1000, 300, {0, 0, 800, 600}},
      {Placement::kWhole, kScaleCentered, 300, 200, {250, 200, 550, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " mode " << int(c.mode));
    const Image source = testing::PhotoLike(c.width, c.height);
    const std::vector<uint8_t> bmp = EncodeBmp(source);
    std::unique_ptr<Picture> picture = LoadBitmapPicture(bmp.data(), bmp.size());
    SoftwareCanvas canvas(800, 600, kWindowColor);
    SeededRandom random(1);
    DrawAtRest(canvas, *picture, c.placement, c.mode, random);
    const Image drawn = Cut(canvas.Pixels(), c.at);
    EXPECT_EQ(drawn.pixels, ResizeImage(source, drawn.width, drawn.height).pixels);
    if (drawn.width < c.width || drawn.height < c.height) continue;
    // Enlarged, or at its own size: the corners keep the picture's own colours.
    EXPECT_EQ(drawn.At(0, 0), source.At(0, 0));
    EXPECT_EQ(drawn.At(drawn.width - 1, drawn.height - 1), source.At(c.width - 1, c.height - 1));
  }
}

}  // namespace
}  // namespace diascope
