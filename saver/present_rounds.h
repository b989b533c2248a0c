#pragma once
// Several shows presenting through one swap chain (one window over every
// monitor): each show's frame waits for the frames of the other shows that
// are moving, so that shows in step reach the screen together, and one
// present shows them all. A show at rest presents nothing and is waited for
// once at most.
//
//   show 1: Compose | Present -- waits ------+ shown
//   show 2: Compose ......... | Present ---- draws both, presents, round done
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <set>

namespace diascope {

class PresentRounds {
 public:
  // wait: how long a frame waits for the others' (about a refresh).
  explicit PresentRounds(std::chrono::nanoseconds wait) : wait_(wait) {}
  PresentRounds(const PresentRounds&) = delete;
  PresentRounds& operator=(const PresentRounds&) = delete;

  // Returns once show's frame has been presented: by present_all on this
  // thread, when every show that presented in the round before has arrived
  // or the wait is over, or by another show's call. What present_all throws
  // is thrown to every show of that round, and to every later call.
  void Present(int show, const std::function<void()>& present_all);
  // A show that ends is no longer waited for.
  void Leave(int show);

 private:
  bool AllArrivedLocked() const;

  const std::chrono::nanoseconds wait_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<int> moving_;   // presented in the last round
  std::set<int> arrived_;  // for the open round
  int64_t open_round_ = 0;
  int64_t done_round_ = -1;
  bool presenting_ = false;
  std::exception_ptr failure_;
};

}  // namespace diascope
