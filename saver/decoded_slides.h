#pragma once
// Keeps decoded pixels for the few most recently shown slides only, so a long show
// of many large JPEG slides holds a bounded amount of memory. Used by the
// animation thread alone.
#include <cstddef>
#include <vector>

#include "platform/picture.h"

namespace diascope {

class DecodedSlides {
 public:
  // keep >= 1: the slide on show always stays decoded.
  explicit DecodedSlides(size_t keep = 2);
  // Releases what it holds: a show that goes (the layout changed) keeps no
  // pixels. The pictures must still be alive.
  ~DecodedSlides();
  DecodedSlides(const DecodedSlides&) = delete;
  DecodedSlides& operator=(const DecodedSlides&) = delete;

  // Decodes picture as control asks unless it already is, after releasing the
  // pixels of the slides beyond the bound (least recently prepared first).
  // Throws what Picture::Decode throws.
  void Prepare(Picture& picture, const DecodeControl& control = {});

 private:
  size_t keep_;
  std::vector<Picture*> recent_;  // most recent first
};

}  // namespace diascope
