#include "saver/present_rounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace diascope {
namespace {

using std::chrono::milliseconds;

TEST(PresentRounds, ShowsInStepArePresentedTogetherFrameForFrame) {
  // Long enough never to run out while both shows present.
  PresentRounds rounds(milliseconds(5000));
  constexpr int kFrames = 40;
  // Each show's frames presented before the present being made.
  std::atomic<int> presented[2] = {0, 0};
  std::vector<std::pair<int, int>> shown;
  const auto present_all = [&] { shown.emplace_back(presented[0].load(), presented[1].load()); };
  const auto play = [&](int show) {
    for (int k = 0; k < kFrames; ++k) {
      // Composing takes a while, so the other show's first frame comes in time.
      std::this_thread::sleep_for(milliseconds(5));
      rounds.Present(show, present_all);
      ++presented[show];
    }
    rounds.Leave(show);
  };
  std::thread second(play, 1);
  play(0);
  second.join();
  // A show goes alone until the other's first frame comes (its thread may
  // start late), and the other as long at the end; in between every present
  // shows one new frame of each, so the two stay the same number apart.
  size_t alone = 0;
  std::set<int> apart;
  for (const auto& [first, other] : shown) {
    if (std::min(first, other) == 0) {
      ++alone;
    } else if (std::max(first, other) < kFrames) {
      apart.insert(first - other);
    }
  }
  EXPECT_EQ(apart.size(), size_t(1));
  EXPECT_LE(shown.size(), size_t(kFrames) + alone);
  EXPECT_LT(alone, size_t(kFrames));
}

TEST(PresentRounds, AShowThatStopsPresentingHoldsTheOthersOnceAtMost) {
  const auto wait = milliseconds(300);
  PresentRounds rounds(wait);
  int presents = 0;
  const auto present_all = [&] { ++presents; };
  const auto in_step = [&](int show) {
    for (int k = 0; k < 3; ++k) {
      std::this_thread::sleep_for(milliseconds(2));
      rounds.Present(show, present_all);
    }
  };
  std::thread both(in_step, 1);
  in_step(0);
  both.join();
  // Show 1 comes to rest; show 0 moves on alone for three frames.
  const auto began = std::chrono::steady_clock::now();
  for (int k = 0; k < 3; ++k) rounds.Present(0, present_all);
  EXPECT_LT(std::chrono::steady_clock::now() - began, 2 * wait);
  EXPECT_GE(presents, 6);
}

TEST(PresentRounds, AFailedPresentIsThrownToEveryShowOfItsRoundAndToLaterCalls) {
  PresentRounds rounds(milliseconds(5000));
  int presents = 0;
  const auto present_all = [&] {
    if (++presents == 3) throw std::runtime_error("lost");
  };
  std::atomic<int> thrown{0};
  const auto play = [&](int show) {
    try {
      for (;;) rounds.Present(show, present_all);
    } catch (const std::runtime_error&) {
      ++thrown;
    }
  };
  std::thread second(play, 1);
  play(0);
  second.join();
  EXPECT_EQ(thrown, 2);
  EXPECT_THROW(rounds.Present(0, present_all), std::runtime_error);
  EXPECT_EQ(presents, 3);
}

}  // namespace
}  // namespace diascope
