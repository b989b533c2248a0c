#pragma once
// What each build reads through codecs of its own (libvips natively, the
// system's imaging codecs on Windows): the kinds the player's decoders do not
// read, and natively a JPEG in colours other than sRGB. Everything after the
// decode (turning, shrinking, the store rule, the encoder) is shared, so that
// one show gives one saver in either build.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/lib/picture_problem.h"
#include "tools/lib/slide_pixels.h"

namespace diascope {

// One picture with its header read. Failures throw std::runtime_error with
// the codecs' own reason.
class CodecPicture {
 public:
  virtual ~CodecPicture() = default;
  // "PNG", "GIF", ...: what the author knows the file as.
  virtual std::string Format() const = 0;
  // As stored, before its orientation.
  virtual PixelSize Size() const = 0;
  // Its EXIF orientation, 1 to 8.
  virtual int Orientation() const = 0;
  // Hands the stored rows, top down, to `row`, each Size().width pixels of
  // 0xAARRGGBB in sRGB with straight (not premultiplied) alpha, 255 opaque.
  // keep_going, when set, is asked every few rows: false throws
  // EDecodeCancelled.
  virtual void ReadRows(const std::function<void(const uint32_t*)>& row, const std::function<bool()>* keep_going) = 0;
};

// What the author knows the file as by its first bytes ("PNG", "JPEG", ...);
// "picture" when they are none this packer names.
std::string FormatByFirstBytes(const std::vector<uint8_t>& bytes);

// A stored size as shown after the EXIF `orientation`.
PixelSize TurnedSize(PixelSize size, int orientation);

// The picture through this build's codecs; null when the player's own
// decoders are to read it (a JPEG or a BMP). Throws UnknownPictureKind, or
// std::runtime_error with the codecs' reason.
std::unique_ptr<CodecPicture> OpenWithCodecs(const std::vector<uint8_t>& bytes);

}  // namespace diascope
