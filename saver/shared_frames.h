#pragma once
// Decoded slides for several shows that draw the same pictures at once (one
// show on each monitor). Each show sees its own Picture for every slide, with
// pixels of its own monitor's size; shows that ask for the same slide at the
// same size get the same pixels, decoded once. A frame lives while a show
// holds it, so each show's DecodedSlides bounds what is held.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/picture.h"

namespace diascope {

class SharedFrames {
 public:
  SharedFrames() = default;
  SharedFrames(const SharedFrames&) = delete;
  SharedFrames& operator=(const SharedFrames&) = delete;

  // slide's pixels decoded as control asks. A second caller asking the same
  // while the first decodes waits for it and shares the result. Throws what
  // Picture::DecodeShared throws; nothing is kept then.
  std::shared_ptr<const Image> Frame(const Picture& slide, const DecodeControl& control);

 private:
  struct Entry {
    std::mutex decoding;
    std::weak_ptr<const Image> frame;
  };
  using Key = std::tuple<const Picture*, int32_t, int32_t, int32_t, int32_t>;

  std::mutex mutex_;
  std::map<Key, std::shared_ptr<Entry>> entries_;
};

// One show's view of a slide: the slide's size and palette, with pixels from
// the shared frames. Used by one show's thread.
class FramePicture final : public Picture {
 public:
  // Both must outlive this picture.
  FramePicture(const Picture& slide, SharedFrames& frames) : slide_(slide), frames_(frames) {}

  int32_t Width() const override { return slide_.Width(); }
  int32_t Height() const override { return slide_.Height(); }
  const std::vector<PaletteEntry>& Palette() const override { return slide_.Palette(); }
  bool IsJpeg() const override { return slide_.IsJpeg(); }
  using Picture::Decode;
  // Keeps a frame made for the same sizes; otherwise lets go of it first, so
  // the old size and the new are not held together by this show.
  void Decode(const DecodeControl& control) override;
  bool IsDecoded() const override { return frame_ != nullptr; }
  // Only after Decode().
  const Image& Pixels() const override;
  void ReleasePixels() override { frame_.reset(); }
  std::shared_ptr<const Image> DecodeShared(const DecodeControl& control) const override {
    return frames_.Frame(slide_, control);
  }

 private:
  const Picture& slide_;
  SharedFrames& frames_;
  std::shared_ptr<const Image> frame_;
  DecodeControl made_for_;
};

}  // namespace diascope
