#pragma once
// The preview's pictures prepared ahead on a few threads, in the order its
// show will need them, so that it starts with its first slide instead of its
// last. What is prepared stays while the show holds the picture unchanged.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace diascope {

// Where a preview's show takes its slides from, asked on the show's thread.
class SlideSupply {
 public:
  virtual ~SlideSupply() = default;
  // Slide `index`'s bytes as the saver holds them, or null while they are
  // still being made. Throws std::runtime_error naming the file when they
  // cannot be made.
  virtual std::shared_ptr<const std::vector<uint8_t>> Prepared(size_t index) = 0;
  // The slides the show will need, soonest first.
  virtual void Upcoming(std::vector<size_t> order) = 0;
};

class SlidePreparer final : public SlideSupply {
 public:
  // Makes picture `index` of the show last set; throws std::exception naming
  // the file when it cannot. Called on a worker thread.
  using PrepareFn = std::function<std::vector<uint8_t>(size_t index)>;
  // Called on a worker each time a picture is prepared or has failed.
  using ReadyFn = std::function<void()>;

  // `threads` at least 1.
  SlidePreparer(int threads, ReadyFn ready);
  ~SlidePreparer() override;
  SlidePreparer(const SlidePreparer&) = delete;
  SlidePreparer& operator=(const SlidePreparer&) = delete;

  // A new show of keys.size() pictures: keys[i] stands for all that picture
  // i's bytes are made from (its file and conversion). A picture whose key
  // the last show had keeps what was made for it, even while it is being
  // made; the others are made by `prepare`, and the rest are let go.
  void SetShow(std::vector<std::string> keys, PrepareFn prepare);

  // SlideSupply. Pictures not in `order` are made after those in it, in the
  // show's order.
  std::shared_ptr<const std::vector<uint8_t>> Prepared(size_t index) override;
  void Upcoming(std::vector<size_t> order) override;

  // How many of the show's pictures are made or have failed.
  size_t Finished() const;
  size_t Count() const;

  // As many threads as the machine has cores, leaving one to the window.
  static int DefaultThreads();

 private:
  struct Entry {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    std::string error;
    bool working = false;
    bool Finished() const { return bytes || !error.empty(); }
  };
  void Work();
  // The next picture to make, marked working; false when none is left.
  bool TakeLocked(size_t& index, std::string& key);

  ReadyFn ready_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::string> keys_;
  std::shared_ptr<const PrepareFn> prepare_;
  std::map<std::string, Entry> entries_;  // the show's pictures by key
  std::vector<size_t> order_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;  // last: started once everything they use is made
};

}  // namespace diascope
