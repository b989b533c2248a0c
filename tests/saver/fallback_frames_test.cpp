#include "saver/fallback_frames.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace diascope {
namespace {

// Records what reaches it; fails the call numbered `fail_at` (counting
// composes and presents together from 1).
class RecordingSink : public FrameSink {
 public:
  void Compose(const FrameDescription& description, const std::shared_ptr<const Image>& current,
               const std::shared_ptr<const Image>& next) override {
    Call("compose " + std::to_string(description.background) + (current ? " c" : "") + (next ? " n" : ""));
  }
  void Present() override { Call("present"); }
  bool Repaint() override {
    calls.push_back("repaint");
    return true;
  }
  std::vector<std::string> calls;
  int fail_at = 0;

 private:
  void Call(const std::string& what) {
    if (++count_ == fail_at) throw std::runtime_error("device lost");
    calls.push_back(what);
  }
  int count_ = 0;
};

FrameDescription Frame(Color background) {
  FrameDescription description;
  description.background = background;
  return description;
}

TEST(FallbackFrames, TheFrameThatFailedAndAllAfterItAreDrawnByTheFallback) {
  const auto slide = std::make_shared<const Image>();
  struct Case {
    int fail_at;
    std::vector<std::string> preferred, fallback;
  };
  const Case cases[] = {
      {0, {"compose 1 c", "present", "compose 2 c n", "present"}, {}},
      // Lost while drawing the second frame: that frame is drawn again in software.
      {3, {"compose 1 c", "present"}, {"compose 2 c n", "present"}},
      // Lost while presenting it: the composed frame is composed again in software.
      {4, {"compose 1 c", "present", "compose 2 c n"}, {"compose 2 c n", "present"}},
  };
  for (const Case& c : cases) {
    RecordingSink preferred, fallback;
    preferred.fail_at = c.fail_at;
    std::vector<std::string> told;
    FallbackFrames frames(preferred, fallback, [&](const std::string& why) { told.push_back(why); });
    frames.Compose(Frame(1), slide, nullptr);
    frames.Present();
    frames.Compose(Frame(2), slide, slide);
    frames.Present();
    EXPECT_EQ(preferred.calls, c.preferred) << c.fail_at;
    EXPECT_EQ(fallback.calls, c.fallback) << c.fail_at;
    EXPECT_EQ(told, c.fail_at ? std::vector<std::string>{"device lost"} : std::vector<std::string>{}) << c.fail_at;
    frames.Repaint();
    EXPECT_EQ((c.fail_at ? fallback : preferred).calls.back(), "repaint") << c.fail_at;
  }
}

TEST(FallbackFrames, ASlideIsNotHeldPastThePresentOfItsFrame) {
  RecordingSink preferred, fallback;
  FallbackFrames frames(preferred, fallback);
  auto slide = std::make_shared<const Image>();
  frames.Compose(Frame(1), slide, nullptr);
  EXPECT_EQ(slide.use_count(), 2);  // kept in case the present fails
  frames.Present();
  EXPECT_EQ(slide.use_count(), 1);
}

}  // namespace
}  // namespace diascope
