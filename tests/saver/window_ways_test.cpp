#include "saver/window_ways.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace diascope {
namespace {

using Log = std::vector<std::string>;

// Holds its way's window, as a show's frames do.
class NullSink : public FrameSink {
 public:
  explicit NullSink(std::shared_ptr<WindowFrames> window) : window_(std::move(window)) {}
  void Compose(const FrameDescription&, const std::shared_ptr<const Image>&,
               const std::shared_ptr<const Image>&) override {}
  void Present() override {}
  bool Repaint() override { return true; }

 private:
  std::shared_ptr<WindowFrames> window_;
};

// One way's window; `failed` as when its device was lost under every show.
class FakeWindow : public WindowFrames, public std::enable_shared_from_this<FakeWindow> {
 public:
  FakeWindow(size_t way, Log& log) : way_(way), log_(log) {}
  ~FakeWindow() override { log_.push_back("way " + std::to_string(way_) + " gone"); }
  std::unique_ptr<FrameSink> AddShow(const Rect& area, std::string& why) override {
    if (failed) {
      why = "lost";
      return nullptr;
    }
    log_.push_back("way " + std::to_string(way_) + " show at " + std::to_string(area.left));
    return std::make_unique<NullSink>(shared_from_this());
  }
  bool failed = false;

 private:
  size_t way_;
  Log& log_;
};

// Ways that can be made, by number; the windows made, for the test to fail them.
struct Ways {
  Log log;
  std::vector<bool> makeable;
  std::vector<std::weak_ptr<FakeWindow>> made;
  WindowWays ways{[this](size_t way, std::string& why) -> std::shared_ptr<WindowFrames> {
    log.push_back("make way " + std::to_string(way));
    if (!makeable[way]) {
      why = "no device";
      return nullptr;
    }
    auto window = std::make_shared<FakeWindow>(way, log);
    made.push_back(window);
    return window;
  }};
  std::unique_ptr<FrameSink> Join(size_t way, int32_t left, std::string* why_out = nullptr) {
    std::string why;
    std::unique_ptr<FrameSink> sink = ways.Join(way, Rect{left, 0, left + 100, 100}, why);
    if (why_out) *why_out = why;
    return sink;
  }
};

TEST(WindowWays, TheShowsOfAWindowShareOneWayAndMoveOnTogether) {
  Ways w;
  w.makeable = {true, false, true};
  auto first = w.Join(0, 0);
  auto second = w.Join(0, 800);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(w.log, (Log{"make way 0", "way 0 show at 0", "way 0 show at 800"}));
  // The device is lost under both: each show moves on by itself.
  w.made[0].lock()->failed = true;
  w.log.clear();
  std::string why;
  // A show that comes to the lost way is told so.
  EXPECT_FALSE(w.Join(0, 1600, &why));
  EXPECT_EQ(why, "lost");
  // Way 1 cannot be made: the second show is told so without asking again.
  EXPECT_FALSE(w.Join(1, 0, &why));
  EXPECT_EQ(why, "no device");
  EXPECT_FALSE(w.Join(1, 800, &why));
  EXPECT_EQ(why, "no device");
  first = w.Join(2, 0);
  // The lost way goes once the last show lets go of it.
  second.reset();
  second = w.Join(2, 800);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(w.log, (Log{"make way 1", "make way 2", "way 2 show at 0", "way 0 gone", "way 2 show at 800"}));
  // An earlier way is never made again while a later one draws.
  EXPECT_FALSE(w.Join(1, 0));
  EXPECT_FALSE(w.Join(0, 0));
  EXPECT_EQ(w.log.size(), size_t(5));
}

TEST(WindowWays, AWayIsMadeOnlyAfterTheOneBeforeHasGoneFromTheWays) {
  Ways w;
  w.makeable = {true, true};
  auto show = w.Join(0, 0);
  w.made[0].lock()->failed = true;
  show.reset();  // the show let go of the lost way before taking the next
  show = w.Join(1, 0);
  ASSERT_TRUE(show);
  EXPECT_EQ(w.log, (Log{"make way 0", "way 0 show at 0", "way 0 gone", "make way 1", "way 1 show at 0"}));
}

}  // namespace
}  // namespace diascope
