/*
 * Picks the slide or pair of slides for a show's next turn. Sequential order needs only the
 * current turn, while random order also goes through the deck, which carries a kept slide from one
 * turn to the next and, when shuffled, what each hand holds.
 */
#include "saver/slide_turns.h"

#include <vector>

#include "saver/animation_engine.h"
#include "settings/show_options.h"

namespace diascope {

SlideTurn NextTurnInOrder(SlideTurn current, int32_t count, bool pairs, const PortraitSlide& portrait) {
  if (count < 1) return {};
  // Last() is 0 before the first turn, so 0 % 5 + 1 starts at slide 1, and 5 % 5 + 1 wraps back to
  // it.
  const int32_t next = current.Last() % count + 1;
  if (pairs && next < count && portrait(next) && portrait(next + 1)) return {next, next + 1};
  return {next, 0};
}

SlideTurn NextTurn(SlideDeck& deck, int32_t hand, SlideTurn current, int32_t count, const TurnRules& rules,
                   const PortraitSlide& portrait, RandomSource& random) {
  const int32_t kept = deck.TakeKept(hand);
  if (count < 1) return {};
  if (rules.order == kOrderSequential) return NextTurnInOrder(current, count, rules.pairs, portrait);
  const bool shuffled = rules.random_order == RandomOrder::kShuffle;
  SlideTurn turn;
  // A kept slide beyond count, as after the show has shrunk, is passed over and a new one is
  // drawn.
  turn.first = kept >= 1 && kept <= count ? kept
               : shuffled               ? deck.Deal(hand, count, random)
                                        : ChooseNextSlide(current.Last(), count, rules.order, random);
  int32_t keep = 0;
  if (rules.pairs && count > 1 && portrait(turn.first)) {
    const int32_t after =
        shuffled ? deck.DealFree(hand, count, random) : ChooseNextSlide(turn.first, count, rules.order, random);
    if (after != 0 && after != turn.first && portrait(after)) {
      turn.second = after;
    } else if (after != turn.first) {
      keep = after;
    }
  }
  deck.KeepForNextTurn(hand, keep);
  if (shuffled) {
    std::vector<int32_t> held{turn.first};
    if (turn.second) held.push_back(turn.second);
    if (keep) held.push_back(keep);
    deck.Hold(hand, held);
  }
  return turn;
}

}  // namespace diascope
