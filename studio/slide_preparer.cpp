/*
 * Makes the slides' bytes on worker threads and keeps them by key, so that a changed show reuses
 * what it still holds. SetShow and Upcoming wake the workers; a worker claims an entry through
 * TakeLocked, runs the prepare function without the lock, stores the bytes or the error, and then
 * calls the ready callback. The keys, entries, order and stop flag are shared under one mutex. The
 * destructor sets the flag and joins, so it waits for pictures still being made.
 */
#include "studio/slide_preparer.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace diascope {

SlidePreparer::SlidePreparer(int threads, ReadyFn ready) : ready_(std::move(ready)) {
  try {
    for (int i = 0; i < std::max(threads, 1); ++i) workers_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // The threads started do the work.
    if (workers_.empty()) throw;
  }
}

SlidePreparer::~SlidePreparer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

int SlidePreparer::DefaultThreads() { return std::max(1, int(std::thread::hardware_concurrency()) - 1); }

void SlidePreparer::SetShow(std::vector<std::string> keys, PrepareFn prepare) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::map<std::string, Entry> kept;
    for (const std::string& key : keys) {
      auto found = entries_.find(key);
      if (found != entries_.end()) kept[key] = std::move(found->second);
      else kept.emplace(key, Entry{});
    }
    entries_ = std::move(kept);
    keys_ = std::move(keys);
    prepare_ = std::make_shared<const PrepareFn>(std::move(prepare));
    // The old order's indices belong to the show just replaced.
    order_.clear();
  }
  wake_.notify_all();
}

std::shared_ptr<const std::vector<uint8_t>> SlidePreparer::Prepared(size_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index >= keys_.size()) throw std::out_of_range("no slide " + std::to_string(index + 1));
  // Each key has an entry from SetShow on, so at() finds one for an index in range.
  const Entry& entry = entries_.at(keys_[index]);
  if (!entry.error.empty()) throw std::runtime_error(entry.error);
  return entry.bytes;
}

void SlidePreparer::Upcoming(std::vector<size_t> order) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    order_ = std::move(order);
  }
  wake_.notify_all();
}

size_t SlidePreparer::Finished() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return size_t(std::count_if(keys_.begin(), keys_.end(),
                              [&](const std::string& key) { return entries_.at(key).Finished(); }));
}

size_t SlidePreparer::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return keys_.size();
}

bool SlidePreparer::TakeLocked(size_t& index, std::string& key) {
  const auto take = [&](size_t i) {
    if (i >= keys_.size()) return false;
    Entry& entry = entries_.at(keys_[i]);
    if (entry.working || entry.Finished()) return false;
    entry.working = true;
    index = i;
    key = keys_[i];
    return true;
  };
  for (size_t i : order_) {
    if (take(i)) return true;
  }
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (take(i)) return true;
  }
  return false;
}

void SlidePreparer::Work() {
  for (;;) {
    size_t index = 0;
    std::string key;
    std::shared_ptr<const PrepareFn> prepare;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The condition itself claims the picture: when it comes true without stopping, index and
      // key are set and the entry is marked as being worked on.
      wake_.wait(lock, [&] { return stopping_ || TakeLocked(index, key); });
      if (stopping_) return;
      // Copied under the same lock as the claim, so that the index and the function belong to one
      // show even if SetShow replaces both while the picture is made.
      prepare = prepare_;
    }
    Entry made;
    try {
      made.bytes = std::make_shared<const std::vector<uint8_t>>((*prepare)(index));
    } catch (const std::exception& e) {
      made.error = e.what();
      if (made.error.empty()) made.error = key + ": cannot be prepared";
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A show set meanwhile may have let it go, or asks for it again.
      auto found = entries_.find(key);
      if (found == entries_.end()) continue;
      found->second = std::move(made);
    }
    if (ready_) ready_();
  }
}

}  // namespace diascope
