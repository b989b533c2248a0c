/*
 * Runs SlidePreparer with real worker threads and a fake preparation function, to check the order
 * of work, the reuse of results and the handling of failures. The fake notes each key as its call
 * begins and can hold calls at a gate until Open, which lets a test act while a worker is known to
 * be busy. Tests then poll Finished against Count before they read results through Prepared. Waits
 * have a 20 second limit, so a stuck worker fails a test instead of hanging it there.
 */
#include "studio/slide_preparer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace diascope {
namespace {

// Prepares a key's text as its bytes, recording which keys it was asked for
// in turn; "bad" keys fail, and a gate can hold the first call.
class FakePreparation {
 public:
  // The function returned keeps its own copy of the keys but only a pointer to the fake. The tests
  // therefore declare the fake before the preparer, so that it is destroyed after it.
  SlidePreparer::PrepareFn For(std::vector<std::string> keys) {
    return [this, keys](size_t index) {
      std::unique_lock<std::mutex> lock(mutex_);
      // Noted before the gate, so WaitForCalls can see a call that is still held. Waiting on
      // changed_ releases the mutex, which lets Open and Made get in meanwhile.
      made_.push_back(keys[index]);
      changed_.notify_all();
      changed_.wait(lock, [&] { return open_; });
      if (keys[index].rfind("bad", 0) == 0) throw std::runtime_error(keys[index] + ": not a picture");
      return std::vector<uint8_t>(keys[index].begin(), keys[index].end());
    };
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void WaitForCalls(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    // One condition variable serves both the gate and this count, which is why the wakeups use
    // notify_all: notify_one might wake the wrong waiter.
    ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(20), [&] { return made_.size() >= n; }));
  }
  std::vector<std::string> Made() {
    std::lock_guard<std::mutex> lock(mutex_);
    return made_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  std::vector<std::string> made_;
};

void WaitUntilFinished(const SlidePreparer& preparer) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (preparer.Finished() < preparer.Count() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(preparer.Finished(), preparer.Count());
}

std::string Text(const std::shared_ptr<const std::vector<uint8_t>>& bytes) {
  // A null pointer means not prepared yet, and gets a text that no key in these tests uses.
  return bytes ? std::string(bytes->begin(), bytes->end()) : "(none)";
}

TEST(SlidePreparer, PreparesTheSlidesTheShowNeedsFirstThenTheRestInOrder) {
  FakePreparation fake;
  SlidePreparer preparer(1, nullptr);
  const std::vector<std::string> keys{"a", "b", "c", "d", "e"};
  preparer.SetShow(keys, fake.For(keys));
  fake.WaitForCalls(1);  // the one thread holds "a"
  EXPECT_EQ(Text(preparer.Prepared(0)), "(none)");
  // Given while "a" is held, so it can only reorder the slides not yet begun: indices 3 and 1 come
  // next, "d" then "b", and the remaining "c" and "e" follow in show order.
  preparer.Upcoming({3, 1});
  fake.Open();
  WaitUntilFinished(preparer);
  EXPECT_EQ(fake.Made(), (std::vector<std::string>{"a", "d", "b", "c", "e"}));
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(Text(preparer.Prepared(i)), keys[i]);
}

TEST(SlidePreparer, AShowChangedPreparesOnlyThePicturesThatChanged) {
  FakePreparation fake;
  fake.Open();
  SlidePreparer preparer(3, nullptr);
  const std::vector<std::string> before{"a", "b", "c"};
  preparer.SetShow(before, fake.For(before));
  WaitUntilFinished(preparer);
  // Holding the pointer lets the later check compare addresses, which tells kept bytes from equal
  // bytes made again.
  const auto b = preparer.Prepared(1);
  // b moved first, c's conversion changed, a removed, d added.
  const std::vector<std::string> after{"b", "c fitted", "d"};
  preparer.SetShow(after, fake.For(after));
  WaitUntilFinished(preparer);
  std::vector<std::string> made = fake.Made();
  ASSERT_EQ(made.size(), 5u);
  // Three calls for the first show plus two for the second make five, so "b" was not prepared
  // again. With three threads the last two may begin in either order, hence the sort.
  std::sort(made.begin() + 3, made.end());
  EXPECT_EQ(std::vector<std::string>(made.begin() + 3, made.end()), (std::vector<std::string>{"c fitted", "d"}));
  EXPECT_EQ(preparer.Prepared(0), b);  // the very bytes kept
  EXPECT_EQ(Text(preparer.Prepared(1)), "c fitted");
  EXPECT_EQ(Text(preparer.Prepared(2)), "d");
  EXPECT_EQ(preparer.Count(), 3u);
}

TEST(SlidePreparer, APictureThatFailsIsNamedAndTheOthersArePrepared) {
  FakePreparation fake;
  fake.Open();
  // The counter and its mutex come before the preparer, whose threads use them through the
  // callback, so they outlive it.
  int readies = 0;
  std::mutex mutex;
  SlidePreparer preparer(2, [&] {
    std::lock_guard<std::mutex> lock(mutex);
    ++readies;
  });
  const std::vector<std::string> keys{"bad.jpg", "a", "b"};
  preparer.SetShow(keys, fake.For(keys));
  WaitUntilFinished(preparer);
  try {
    // The failure is kept for its slide and thrown here, in the caller's thread, with the message
    // of the original exception. A failed slide still counts as finished, or the wait above would
    // run out.
    preparer.Prepared(0);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "bad.jpg: not a picture");
  }
  EXPECT_EQ(Text(preparer.Prepared(1)), "a");
  EXPECT_EQ(Text(preparer.Prepared(2)), "b");
  // Each told once it is finished.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Finished can reach the count before the last callback has run, so the calls are waited for
  // separately. The lock is let go on every pass to give the callback a chance to take it.
  for (;;) {
    std::lock_guard<std::mutex> lock(mutex);
    if (readies >= 3 || std::chrono::steady_clock::now() > until) break;
  }
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(readies, 3);
}

}  // namespace
}  // namespace diascope
