#pragma once
// Random order dealt like a deck of cards: every slide once in a round, each
// round shuffled anew. The shows that deal from one deck (one on each monitor)
// are its hands. A card a hand holds (on show, or about to be) is dealt to no
// other hand while the round has another card, nor to the same hand again, so
// the last slide of a round never opens the next. Each hand may also keep a
// slide back for its next turn, in any order.
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "saver/animator_core.h"

namespace diascope {

class SlideDeck {
 public:
  SlideDeck() = default;
  SlideDeck(const SlideDeck&) = delete;
  SlideDeck& operator=(const SlideDeck&) = delete;

  // A slide number, 1..count, for hand, which holds it from now on: the first
  // card left in the round that no hand holds; when each one left is held,
  // the first that no other hand holds, else the first. A round that is used
  // up is shuffled anew from random; another count starts a new deck. 0 when
  // count < 1.
  int32_t Deal(int32_t hand, int32_t count, RandomSource& random);
  // The same, but only a card that no hand holds; 0, with nothing dealt, when
  // there is none.
  int32_t DealFree(int32_t hand, int32_t count, RandomSource& random);
  // What hand holds from now on (the slides it shows), in place of all before.
  void Hold(int32_t hand, std::vector<int32_t> cards);
  // A slide drawn for hand's next turn (a landscape one drawn as a portrait
  // slide's partner), in any order; 0 for none. Taking it forgets it.
  void KeepForNextTurn(int32_t hand, int32_t number);
  int32_t TakeKept(int32_t hand);

 private:
  int32_t DealLocked(int32_t hand, int32_t count, RandomSource& random, bool free_only);
  bool HeldBy(int32_t card, int32_t hand) const;
  bool HeldByOther(int32_t card, int32_t hand) const;

  std::mutex mutex_;
  int32_t count_ = 0;
  std::vector<int32_t> left_;  // the round's cards not dealt yet, in dealing order
  std::map<int32_t, std::vector<int32_t>> held_;
  std::map<int32_t, int32_t> kept_;
};

}  // namespace diascope
