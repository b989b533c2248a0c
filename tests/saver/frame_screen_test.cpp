#include "saver/frame_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/software_canvas.h"
#include "saver/smooth_effects.h"
#include "settings/show_options.h"
#include "tests/support/show_doubles.h"

namespace diascope {
namespace {

const Rect kWhole{0, 0, 400, 300};
const Rect kSlide{40, 30, 360, 270};

// A screen that keeps the area of every put.
class PutLogCanvas : public SoftwareCanvas {
 public:
  PutLogCanvas() : SoftwareCanvas(400, 300, 0x123456) {}
  void PutFrame(const Image& frame, int32_t x, int32_t y, const Rect& clip) override {
    SoftwareCanvas::PutFrame(frame, x, y, clip);
    puts.push_back(clip);
  }
  std::vector<Rect> puts;
};

std::shared_ptr<const Image> Slide(uint32_t seed) {
  return std::make_shared<const Image>(test::FakePicture(320, 240, false, seed).Pixels());
}

FrameDescription Wipe(double t) {
  TransitionScene scene;
  scene.effect = kEffectWipeLeftRight;
  scene.next = SlideView{kSlide, WholePicture(Size{320, 240})};
  scene.background = kWindowColor;
  return DescribeTransition(scene, t);
}

Image Composed(const FrameDescription& d, const std::shared_ptr<const Image>& next) {
  Image frame{400, 300, std::vector<uint32_t>(400 * 300)};
  ComposeFrame(d, nullptr, next.get(), frame);
  return frame;
}

TEST(FrameScreen, OnlyWhatAFrameChangedIsPutAndARepaintPutsItAll) {
  PutLogCanvas canvas;
  FrameScreen screen(canvas);
  std::shared_ptr<const Image> next = Slide(1);
  for (int k = 0; k <= 10; ++k) {
    screen.Compose(Wipe(k / 10.0), nullptr, next);
    screen.Present();
    ASSERT_TRUE(canvas.Pixels().pixels == Composed(Wipe(k / 10.0), next).pixels) << "frame " << k;
  }
  ASSERT_EQ(canvas.puts.size(), 11u);
  EXPECT_EQ(canvas.puts[0], kWhole);  // what the screen showed before is not known
  EXPECT_EQ(canvas.puts[5], (Rect{168, 30, 200, 270}));  // the wipe's edge moved by a tenth of the slide

  // Another picture at the same place, even at the address of the one gone.
  next.reset();
  next = Slide(2);
  screen.Compose(Wipe(1), nullptr, next);
  screen.Present();
  EXPECT_EQ(canvas.puts.back(), kSlide);
  EXPECT_TRUE(canvas.Pixels().pixels == Composed(Wipe(1), next).pixels);

  canvas.FillRect(kWhole, 0x00FF00);  // a window covered it and went
  EXPECT_TRUE(screen.Repaint());
  EXPECT_EQ(canvas.puts.back(), kWhole);
  EXPECT_TRUE(canvas.Pixels().pixels == Composed(Wipe(1), next).pixels);
}

TEST(FrameScreen, AFrameNotPutBeforeTheNextIsComposedIsPutWithIt) {
  PutLogCanvas canvas;
  int asked = 0;
  FrameScreen screen(canvas, [&] { ++asked; });
  const std::shared_ptr<const Image> next = Slide(1);
  screen.Compose(Wipe(0.2), nullptr, next);
  screen.Present();
  EXPECT_TRUE(screen.PutHandedOver());
  screen.Compose(Wipe(0.4), nullptr, next);
  screen.Present();
  // The window's thread is late: the next frame is composed all the same.
  screen.Compose(Wipe(0.6), nullptr, next);
  screen.Present();
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(screen.PutHandedOver());
  EXPECT_EQ(canvas.puts.back(), (Rect{104, 30, 232, 270}));
  EXPECT_TRUE(canvas.Pixels().pixels == Composed(Wipe(0.6), next).pixels);
}

}  // namespace
}  // namespace diascope
