/*
 * Deals slide numbers from a shuffled round shared by several hands. The public methods take the
 * mutex, and DealLocked() and the two held checks rely on it being held. Dealing adds the card to
 * what the hand holds, and the list grows until Hold() replaces it, so a show has to report what
 * it still shows.
 */
#include "saver/slide_deck.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace diascope {

int32_t SlideDeck::Deal(int32_t hand, int32_t count, RandomSource& random) {
  std::lock_guard<std::mutex> lock(mutex_);
  return DealLocked(hand, count, random, false);
}

int32_t SlideDeck::DealFree(int32_t hand, int32_t count, RandomSource& random) {
  std::lock_guard<std::mutex> lock(mutex_);
  return DealLocked(hand, count, random, true);
}

void SlideDeck::Hold(int32_t hand, std::vector<int32_t> cards) {
  std::lock_guard<std::mutex> lock(mutex_);
  held_[hand] = std::move(cards);
}

void SlideDeck::KeepForNextTurn(int32_t hand, int32_t number) {
  std::lock_guard<std::mutex> lock(mutex_);
  kept_[hand] = number;
}

int32_t SlideDeck::TakeKept(int32_t hand) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A hand that never kept a slide gets a new entry of 0, which reads as none.
  return std::exchange(kept_[hand], 0);
}

bool SlideDeck::HeldBy(int32_t card, int32_t hand) const {
  const auto it = held_.find(hand);
  return it != held_.end() && std::find(it->second.begin(), it->second.end(), card) != it->second.end();
}

bool SlideDeck::HeldByOther(int32_t card, int32_t hand) const {
  for (const auto& [other, cards] : held_) {
    if (other != hand && std::find(cards.begin(), cards.end(), card) != cards.end()) return true;
  }
  return false;
}

int32_t SlideDeck::DealLocked(int32_t hand, int32_t count, RandomSource& random, bool free_only) {
  if (count < 1) return 0;
  // Another count drops the rest of the round, but what the hands hold stays.
  if (count != count_) {
    count_ = count;
    left_.clear();
  }
  if (left_.empty()) {
    left_.resize(size_t(count));
    std::iota(left_.begin(), left_.end(), 1);
    for (int32_t i = count - 1; i > 0; --i) std::swap(left_[size_t(i)], left_[size_t(random.Below(i + 1))]);
  }
  const auto free = [&](int32_t card) { return !HeldBy(card, hand) && !HeldByOther(card, hand); };
  // If a new round runs 4, 2, 1, 3 and a hand still holds 4, then 2 is dealt and 4 stays first for
  // a later deal.
  auto chosen = std::find_if(left_.begin(), left_.end(), free);
  // Nothing is dealt here, though a round shuffled just above stays in place for the next call.
  if (chosen == left_.end() && free_only) return 0;
  if (chosen == left_.end()) {
    // Repeating the hand's own card comes before showing one that another hand holds.
    chosen = std::find_if(left_.begin(), left_.end(), [&](int32_t card) { return !HeldByOther(card, hand); });
  }
  if (chosen == left_.end()) chosen = left_.begin();
  const int32_t card = *chosen;
  left_.erase(chosen);
  held_[hand].push_back(card);
  return card;
}

}  // namespace diascope
