/*
 * Each Prepare moves its picture to the front of a recency list, releases pixels from the back,
 * then decodes.
 */
#include "saver/decoded_slides.h"

#include <algorithm>

namespace diascope {

// At least 1, so Prepare never releases the picture it is about to decode.
DecodedSlides::DecodedSlides(size_t keep) : keep_(keep < 1 ? 1 : keep) {}

DecodedSlides::~DecodedSlides() {
  for (Picture* picture : recent_) picture->ReleasePixels();
}

void DecodedSlides::Prepare(Picture& picture, const DecodeControl& control) {
  auto found = std::find(recent_.begin(), recent_.end(), &picture);
  if (found != recent_.end()) recent_.erase(found);
  recent_.insert(recent_.begin(), &picture);
  // Release before decoding, so the peak never exceeds the bound.
  while (recent_.size() > keep_) {
    // With keep_ 2 and B, A listed, preparing C releases A.
    recent_.back()->ReleasePixels();
    recent_.pop_back();
  }
  picture.Decode(control);
}

}  // namespace diascope
