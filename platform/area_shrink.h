#pragma once
// Shrinking decoded pixels to an exact smaller size, each output pixel the
// average of the source area it covers.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/picture.h"

namespace diascope {

// Takes a picture's rows top-down, one at a time, and builds the shrunk
// picture, holding besides it only two rows' sums of the output's width: a
// decoder can feed it without the whole picture ever being held.
class AreaShrinker {
 public:
  // width x height: both at least 1 and at most the source's sides, else
  // std::invalid_argument.
  AreaShrinker(int32_t source_width, int32_t source_height, int32_t width, int32_t height);
  // row: source_width pixels of the next source row.
  void AddRow(const uint32_t* row);
  // After every source row; the shrinker is spent.
  Image Take();

 private:
  struct Taps {
    std::vector<int32_t> first;   // per output: its first source index
    std::vector<uint32_t> start;  // per output: where its weights start in weights; one more at the end
    std::vector<uint16_t> weights;
  };
  static Taps AreaTaps(int32_t source, int32_t output);
  void AddTo(std::vector<uint32_t>& sum, int32_t y);
  void FinishRow(int32_t y);

  int32_t source_height_;
  Taps across_, down_;
  Image out_;
  std::vector<uint16_t> row_;  // the current source row shrunk across
  std::vector<uint32_t> sum_, next_sum_;  // output rows y_ and y_ + 1
  int32_t source_row_ = 0;
  int32_t y_ = 0;
};

// source shrunk to width x height (as AreaShrinker). keep_going, when set, is
// asked every few rows; false gives the work up with EDecodeCancelled.
Image ShrinkImage(const Image& source, int32_t width, int32_t height,
                  const std::function<bool()>* keep_going = nullptr);

}  // namespace diascope
