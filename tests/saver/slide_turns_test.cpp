// Which slides each turn brings: pairs of portrait slides in a row, in order,
// in classic random and in shuffled order.
#include "saver/slide_turns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "settings/show_options.h"
#include "tests/support/show_doubles.h"

namespace diascope {
namespace {

using test::FixedClock;

// 'P' portrait, 'L' landscape, 'S' square, slide 1 first.
PortraitSlide Shapes(const std::string& shapes) {
  return [shapes](int32_t n) { return shapes.at(size_t(n - 1)) == 'P'; };
}

std::string Text(const std::vector<SlideTurn>& turns) {
  std::string text;
  for (const SlideTurn& t : turns) {
    text += (text.empty() ? "" : " ") + std::to_string(t.first);
    if (t.second) text += "+" + std::to_string(t.second);
  }
  return text;
}

std::vector<SlideTurn> Play(const std::string& shapes, const TurnRules& rules, size_t turns, uint32_t stream = 0) {
  FixedClock clock;
  ClockSeededRandom random(clock, stream);
  SlideDeck deck;
  std::vector<SlideTurn> played{SlideTurn{}};
  for (size_t k = 0; k < turns; ++k)
    played.push_back(NextTurn(deck, 0, played.back(), int32_t(shapes.size()), rules, Shapes(shapes), random));
  played.erase(played.begin());
  return played;
}

TEST(SlideTurns, InOrderTwoPortraitSlidesInARowGoTogetherButNeverOverTheEnd) {
  struct Case {
    std::string shapes;
    bool pairs;
    std::string expected;
  } cases[] = {
      {"PP", true, "1+2 1+2 1+2"},
      {"PPP", true, "1+2 3 1+2 3"},
      {"PLPP", true, "1 2 3+4 1 2 3+4"},
      {"LPPL", true, "1 2+3 4 1 2+3"},
      {"PPPP", true, "1+2 3+4 1+2"},
      {"PSP", true, "1 2 3 1"},  // a square slide is no portrait
      {"P", true, "1 1 1"},
      {"PPLPP", false, "1 2 3 4 5 1"},  // pairs off, or a monitor that is not landscape
  };
  for (const Case& c : cases) {
    const size_t turns = size_t(std::count(c.expected.begin(), c.expected.end(), ' ') + 1);
    EXPECT_EQ(Text(Play(c.shapes, TurnRules{kOrderSequential, RandomOrder::kShuffle, c.pairs}, turns)), c.expected)
        << c.shapes;
  }
}

// In random order the row is the order drawn: a portrait slide takes the
// slide drawn after it when that is portrait too, else that one comes next,
// alone. Shuffled, every slide still comes once a round and no slide of a
// turn comes again in the next.
TEST(SlideTurns, RandomOrderPairsTheSlidesDrawnInARow) {
  const std::string shapes = "PPPLLPPLPL";
  for (RandomOrder order : {RandomOrder::kClassic, RandomOrder::kShuffle}) {
    for (uint32_t stream : {0u, 1u, 2u}) {
      const std::string what = std::string(order == RandomOrder::kShuffle ? "shuffled" : "classic") + " stream " +
                               std::to_string(stream);
      const std::vector<SlideTurn> turns = Play(shapes, TurnRules{kOrderRandom, order, true}, 60, stream);
      std::vector<int32_t> dealt;
      size_t pairs = 0;
      for (size_t k = 0; k < turns.size(); ++k) {
        const SlideTurn& t = turns[k];
        dealt.push_back(t.first);
        if (t.second) {
          ++pairs;
          dealt.push_back(t.second);
          EXPECT_NE(t.first, t.second) << what;
          EXPECT_TRUE(Shapes(shapes)(t.first) && Shapes(shapes)(t.second)) << what << ": " << Text({t});
        } else if (Shapes(shapes)(t.first) && k + 1 < turns.size()) {
          EXPECT_FALSE(Shapes(shapes)(turns[k + 1].first)) << what << ": " << Text({t, turns[k + 1]});
        }
        if (order == RandomOrder::kShuffle && k > 0) {
          const SlideTurn& before = turns[k - 1];
          for (int32_t n : {t.first, t.second}) {
            if (n) {
              EXPECT_TRUE(n != before.first && n != before.second) << what << ": " << Text({before, t});
            }
          }
        }
      }
      EXPECT_GT(pairs, 5u) << what;
      if (order != RandomOrder::kShuffle) continue;
      for (size_t start = 0; start + 10 <= dealt.size(); start += 10) {
        std::vector<int32_t> round(dealt.begin() + long(start), dealt.begin() + long(start) + 10);
        std::sort(round.begin(), round.end());
        EXPECT_EQ(round, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << what << " from " << start;
      }
    }
  }
}

TEST(SlideTurns, ThreePortraitSlidesShuffledPairTwoAndShowTheThirdAlone) {
  // The third cannot join a pair without one of the pair on show again.
  const std::vector<SlideTurn> turns = Play("PPP", TurnRules{kOrderRandom, RandomOrder::kShuffle, true}, 12);
  for (size_t k = 0; k < turns.size(); ++k) {
    EXPECT_EQ(turns[k].second != 0, k % 2 == 0) << Text(turns);
    if (k % 2 == 1) {
      EXPECT_NE(turns[k].first, turns[k - 1].first) << Text(turns);
      EXPECT_NE(turns[k].first, turns[k - 1].second) << Text(turns);
    }
  }
}

}  // namespace
}  // namespace diascope
