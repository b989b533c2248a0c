#pragma once
// Enlarging decoded pixels to an exact larger size with a smooth filter, so a
// slide drawn larger than its pixels shows no repeated-pixel steps.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/picture.h"

namespace diascope {

// Takes a picture's rows top-down, one at a time, and builds it enlarged as
// EnlargeImage does, holding besides the enlarged picture only the last four
// source rows: a decoder can feed it without the whole picture ever being held.
class RowEnlarger {
 public:
  // Throws as EnlargeImage does. keep_going, when set, must outlive the enlarger.
  RowEnlarger(int32_t source_width, int32_t source_height, int32_t width, int32_t height,
              const std::function<bool()>* keep_going = nullptr);
  // row: source_width pixels of the next source row.
  void AddRow(const uint32_t* row);
  // After every source row; the enlarger is spent.
  Image Take();

  // The four source pixels (indices held inside the source) and weights that
  // make one output pixel along one direction.
  struct Tap {
    std::array<int32_t, 4> index;
    std::array<int32_t, 4> weight;
  };

 private:
  void MakeRow(int32_t y);

  int32_t source_width_;
  int32_t source_height_;
  const std::function<bool()>* keep_going_;
  std::vector<Tap> across_, down_;
  Image out_;
  std::vector<uint32_t> rows_;  // the last four source rows, row r at r % 4
  std::vector<int32_t> column_;  // one source-wide row blended down, three sums a pixel
  int32_t source_row_ = 0;
  int32_t y_ = 0;  // the next output row
};

// source enlarged to width x height by Catmull-Rom interpolation, each
// direction apart; a direction kept at its size is copied exactly. Output
// pixel centres map onto source pixel centres, held inside the source, so the
// edge pixels keep the source's edge colours. width and height: at least the
// source's sides, else std::invalid_argument. keep_going, when set, is asked
// every few rows; false gives the work up with EDecodeCancelled.
Image EnlargeImage(const Image& source, int32_t width, int32_t height,
                   const std::function<bool()>* keep_going = nullptr);

// source made exactly width x height (both at least 1): averaged by area along
// a direction in which it is larger (as ShrinkImage), then enlarged smoothly
// along one in which it is smaller. Throws as those do.
Image ResizeImage(const Image& source, int32_t width, int32_t height,
                  const std::function<bool()>* keep_going = nullptr);

}  // namespace diascope
