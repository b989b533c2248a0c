// Shuffled order dealt like a deck, to one show or to one on each monitor.
#include "saver/slide_deck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

#include "tests/support/show_doubles.h"

namespace diascope {
namespace {

using test::FixedClock;

// Every round of `count` cards in `dealt` holds each slide once.
void ExpectWholeRounds(const std::vector<int32_t>& dealt, int32_t count, const std::string& what) {
  std::vector<int32_t> all(static_cast<size_t>(count));
  std::iota(all.begin(), all.end(), 1);
  for (size_t start = 0; start + size_t(count) <= dealt.size(); start += size_t(count)) {
    std::vector<int32_t> round(dealt.begin() + long(start), dealt.begin() + long(start) + count);
    std::sort(round.begin(), round.end());
    EXPECT_EQ(round, all) << what << ", round from deal " << start;
  }
}

TEST(SlideDeck, OneShowSeesEverySlideOnceARoundAndNeverOneTwiceInARow) {
  FixedClock clock;
  for (int32_t count : {1, 2, 3, 100}) {
    const std::string what = std::to_string(count) + " slides";
    ClockSeededRandom random(clock);
    SlideDeck deck;
    std::vector<int32_t> dealt;
    for (int32_t k = 0; k < 6 * count; ++k) {
      dealt.push_back(deck.Deal(0, count, random));
      deck.Hold(0, {dealt.back()});
    }
    ExpectWholeRounds(dealt, count, what);
    for (size_t k = 1; k < dealt.size() && count > 1; ++k) EXPECT_NE(dealt[k], dealt[k - 1]) << what << " at " << k;
    if (count == 100) {
      // Each round in an order of its own.
      std::set<std::vector<int32_t>> orders;
      for (size_t start = 0; start < dealt.size(); start += 100)
        orders.insert(std::vector<int32_t>(dealt.begin() + long(start), dealt.begin() + long(start) + 100));
      EXPECT_EQ(orders.size(), 6u);
    }
  }
}

// Monitors deal from one deck as their shows move on, in turn or one faster.
TEST(SlideDeck, MonitorsShareTheRoundsAndNeverShowOneSlideAtOnce) {
  FixedClock clock;
  struct Case {
    int32_t count;
    std::vector<int32_t> turns;  // the hands in the order they deal, repeated
  } cases[] = {
      {3, {0, 1}}, {4, {0, 1, 2}}, {100, {0, 1}}, {100, {0, 1, 2}}, {100, {0, 0, 0, 1}}, {7, {1, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.count) + " slides, " + std::to_string(c.turns.size()) + " turns";
    ClockSeededRandom random(clock);
    SlideDeck deck;
    std::vector<int32_t> dealt;
    std::vector<int32_t> showing(3, 0);
    for (int32_t k = 0; k < 5 * c.count; ++k) {
      const int32_t hand = c.turns[size_t(k) % c.turns.size()];
      const int32_t card = deck.Deal(hand, c.count, random);
      deck.Hold(hand, {card});
      for (int32_t other = 0; other < 3; ++other) {
        if (other != hand) {
          EXPECT_NE(card, showing[size_t(other)]) << what << " at " << k;
        }
      }
      EXPECT_NE(card, showing[size_t(hand)]) << what << " at " << k;
      showing[size_t(hand)] = card;
      dealt.push_back(card);
    }
    ExpectWholeRounds(dealt, c.count, what);
  }
}

TEST(SlideDeck, FreeDealingGivesNothingWhenEveryCardLeftIsHeld) {
  FixedClock clock;
  ClockSeededRandom random(clock);
  SlideDeck deck;
  const int32_t first = deck.Deal(0, 2, random);
  const int32_t second = deck.Deal(1, 2, random);
  EXPECT_NE(first, second);
  // A new round: both cards are on show.
  EXPECT_EQ(deck.DealFree(0, 2, random), 0);
  deck.Hold(1, {});
  EXPECT_EQ(deck.DealFree(0, 2, random), second);
  // Too few slides for every monitor: one is shown twice rather than none.
  EXPECT_EQ(deck.Deal(1, 2, random), first);
}

}  // namespace
}  // namespace diascope
