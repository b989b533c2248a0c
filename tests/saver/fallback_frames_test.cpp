/*
 * Plays a short fixed script of frames through FallbackFrames and compares one shared log with the
 * exact order expected. Sinks that fail at a chosen call stand for the ways of drawing, and their
 * creation, calls, failures and destruction all go into that log, together with what the listener
 * is told. The order matters as much as the content: a failed way must be gone before its
 * successor is made, and the successor must draw the interrupted frame.
 */
#include "saver/fallback_frames.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace diascope {
namespace {

using Log = std::vector<std::string>;

// Writes what reaches it into a log shared by every way, so that the order
// across ways shows; fails its call numbered `fail_at` (composes and presents
// counted together from 1).
class LoggingSink : public FrameSink {
 public:
  LoggingSink(std::string name, Log& log, int fail_at) : name_(std::move(name)), log_(log), fail_at_(fail_at) {}
  ~LoggingSink() override { log_.push_back(name_ + " gone"); }
  void Compose(const FrameDescription& description, const std::shared_ptr<const Image>& current,
               const std::shared_ptr<const Image>& next) override {
    // The background number tells the frames apart in the log; c and n show which of the two
    // slides came with it.
    Call("compose " + std::to_string(description.background) + (current ? " c" : "") + (next ? " n" : ""));
  }
  void Present() override { Call("present"); }
  bool Repaint() override {
    // Not counted, so a repaint neither fails nor shifts the number of a later call.
    log_.push_back(name_ + " repaint");
    return true;
  }

 private:
  void Call(const std::string& what) {
    // The count is raised before the comparison, so the first call is 1 and a fail_at of 0 never
    // matches. A failing call throws before it is logged, leaving only the listener's entry as its
    // trace.
    if (++count_ == fail_at_) throw std::runtime_error(name_ + " lost");
    log_.push_back(name_ + " " + what);
  }
  std::string name_;
  Log& log_;
  int fail_at_;
  int count_ = 0;
};

// A way after the first: not made at all when `fail_at` is -1.
struct Way {
  std::string name;
  int fail_at = 0;
};

struct Played {
  Log log;
  std::string thrown;
};

// Two frames (the second with both slides) and a repaint through the first
// way failing at `first_fail_at` and the others as given.
Played Play(int first_fail_at, const std::vector<Way>& ways) {
  Played run;
  Log& log = run.log;
  std::vector<FrameWay> then;
  for (const Way& way : ways) {
    // The way is captured by value because the loop variable is gone when the factory runs; the
    // log is captured by reference so that all entries land in one place.
    then.push_back({way.name, [&log, way](std::string& why) -> std::unique_ptr<FrameSink> {
                      log.push_back(way.name + " made");
                      if (way.fail_at < 0) {
                        why = "none";
                        return nullptr;
                      }
                      return std::make_unique<LoggingSink>(way.name, log, way.fail_at);
                    }});
  }
  FallbackFrames frames("card", std::make_unique<LoggingSink>("card", log, first_fail_at), std::move(then),
                        [&log](const std::string& way, const std::string& why) {
                          // An empty reason announces that a way has taken over; otherwise the
                          // text says why it was given up or could not be made.
                          log.push_back(why.empty() ? "told " + way + " draws" : "told " + way + ": " + why);
                        });
  const auto slide = std::make_shared<const Image>();
  FrameDescription frame;
  try {
    frame.background = 1;
    frames.Compose(frame, slide, nullptr);
    frames.Present();
    frame.background = 2;
    frames.Compose(frame, slide, slide);
    frames.Present();
    frames.Repaint();
  } catch (const std::exception& failure) {
    run.thrown = failure.what();
  }
  // Entries after this mark come from destroying the frames object, so a way listed as gone before
  // it was dropped during play.
  log.push_back("end");
  return run;
}

TEST(FallbackFrames, AFailedWayGoesBeforeTheNextIsMadeAndThatDrawsTheFrameThatFailed) {
  struct Case {
    const char* what;
    int first_fail_at;
    std::vector<Way> ways;
    Log log;
  };
  const std::vector<Way> all = {{"again"}, {"rasterizer"}, {"software"}};
  // The first way's calls are numbered 1 compose, 2 present, 3 compose, 4 present. Failing at 3
  // therefore hits the composing of frame 2, and failing at 4 its present, when the new way has to
  // compose frame 2 again before presenting it. Frame 1 was already presented and is not repeated.
  const Case cases[] = {
      {"no failure", 0, all,
       {"card compose 1 c", "card present", "card compose 2 c n", "card present", "card repaint", "end",
        "card gone"}},
      {"lost while composing", 3, all,
       {"card compose 1 c", "card present", "told card: card lost", "card gone", "again made", "told again draws",
        "again compose 2 c n", "again present", "again repaint", "end", "again gone"}},
      {"lost while presenting: the composed frame is composed again", 4, all,
       {"card compose 1 c", "card present", "card compose 2 c n", "told card: card lost", "card gone",
        "again made", "told again draws", "again compose 2 c n", "again present", "again repaint", "end",
        "again gone"}},
      {"the card again cannot be made, the rasterizer fails its first frame", 4,
       {{"again", -1}, {"rasterizer", 1}, {"software"}},
       {"card compose 1 c", "card present", "card compose 2 c n", "told card: card lost", "card gone",
        "again made", "told again: none", "rasterizer made", "told rasterizer draws", "told rasterizer: rasterizer lost",
        "rasterizer gone", "software made", "told software draws", "software compose 2 c n", "software present",
        "software repaint", "end", "software gone"}},
  };
  for (const Case& c : cases) {
    const Played run = Play(c.first_fail_at, c.ways);
    EXPECT_EQ(run.log, c.log) << c.what;
    EXPECT_EQ(run.thrown, "") << c.what;
  }
}

TEST(FallbackFrames, WhenTheLastWayFailsTooItsFailureEndsTheShow) {
  // The card fails at its first present, the second way cannot be made, and the software way fails
  // at its first compose. The caller gets the last failure, not the card's, and only after the
  // failed sink is gone.
  const Played run = Play(2, {{"again", -1}, {"software", 1}});
  const Log log = {"card compose 1 c",    "told card: card lost",         "card gone",
                   "again made",          "told again: none",             "software made",
                   "told software draws", "told software: software lost", "software gone",
                   "end"};
  EXPECT_EQ(run.log, log);
  EXPECT_EQ(run.thrown, "software lost");
}

TEST(FallbackFrames, ASlideIsNotHeldPastThePresentOfItsFrame) {
  Log log;
  // LoggingSink keeps no slide itself, so any extra reference counted below is held by
  // FallbackFrames.
  FallbackFrames frames("card", std::make_unique<LoggingSink>("card", log, 0), {});
  auto slide = std::make_shared<const Image>();
  frames.Compose(FrameDescription{}, slide, nullptr);
  EXPECT_EQ(slide.use_count(), 2);  // kept in case the present fails
  frames.Present();
  EXPECT_EQ(slide.use_count(), 1);
}

}  // namespace
}  // namespace diascope
