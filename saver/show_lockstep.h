#pragma once
// Keeps several shows on the same slide at the same moment (every monitor
// showing one slide): before each slide the shows wait for one another, and
// the first of them to ask draws the slide and its effect for all.
//
//   show 1: ..out | Arrive ---------------+ Choose | in ..
//   show 2: ....out.... | Arrive ---------+ Choose | in ..
//                                  step n: all arrived
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace diascope {

struct SlideChoice {
  int32_t slide_number = 0;
  int32_t partner_number = 0;  // beside it in a pair; 0 alone
  int32_t effect = 0;
};

class ShowLockstep {
 public:
  // shows: how many will arrive; each leaves once when it ends.
  explicit ShowLockstep(int shows) : playing_(shows) {}
  ShowLockstep(const ShowLockstep&) = delete;
  ShowLockstep& operator=(const ShowLockstep&) = delete;

  // Waits until every show still playing has arrived and returns the step they
  // take together. While waiting, keep_going is asked every few milliseconds;
  // when it turns false the show withdraws and Arrive returns -1.
  int64_t Arrive(const std::function<bool()>& keep_going);
  // The choice for step: drawn by the first show that asks, the same for the others.
  SlideChoice Choose(int64_t step, const std::function<SlideChoice()>& draw);
  // A show that ends (or never started) is no longer waited for.
  void Leave();

 private:
  void ReleaseIfAllArrived();

  std::mutex mutex_;
  std::condition_variable released_;
  int playing_;
  int arrived_ = 0;
  int64_t step_ = 0;
  int64_t chosen_step_ = -1;
  SlideChoice chosen_;
};

}  // namespace diascope
