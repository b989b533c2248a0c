#include "tools/lib/picture_file.h"

#include <new>
#include <stdexcept>

#include "platform/bmp_decoder.h"
#include "platform/exception.h"
#include "platform/jpeg_decoder.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/picture_problem.h"
#include "tools/lib/slide_pixels.h"

namespace diascope {
namespace {

// A JPEG encoded here is decoded at an eighth of its size: every coefficient
// is still read by the player's decoder, at a fraction of the cost.
CheckedPicture CheckPictureBytes(std::vector<uint8_t> bytes, bool encoded_here,
                                 const std::function<bool()>* keep_going) {
  CheckedPicture checked;
  if (IsBmpData(bytes)) {
    const DecodedBmp bmp = DecodeBmp(bytes.data(), bytes.size());
    checked.one_colour = OneColour(bmp.image);
    checked.width = bmp.image.width;
    checked.height = bmp.image.height;
    checked.file.type = BlobType::Bitmap;
  } else if (IsJpegData(bytes)) {
    // The player decodes only when the slide is first shown, so decode now:
    // damage found here is damage the viewer never sees.
    const JpegInfo info = ReadJpegHeader(bytes.data(), bytes.size());
    const int least_side = encoded_here ? 1 : 0;  // 0: full size
    const Image shown =
        DecodeJpeg(bytes.data(), bytes.size(), DecodeControl{keep_going, least_side, least_side}, &checked.damage);
    // A picture encoded here knows its colours; a scaled decode could merge them.
    if (!encoded_here) checked.one_colour = OneColour(shown);
    checked.width = info.width;
    checked.height = info.height;
    checked.file.type = BlobType::Jpeg;
  } else {
    throw EPictureError("not a BMP or JPEG file");
  }
  checked.file.bytes = std::move(bytes);
  return checked;
}

}  // namespace

CheckedPicture LoadCheckedPicture(const std::string& path, const PictureConversion& convert,
                                  const std::function<bool()>* keep_going) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  if (bytes.empty()) throw std::runtime_error(path + ": the file is empty");
  const char* format = "picture";
  try {
    PreparedPicture prepared;
    if (convert) {
      prepared = convert(std::move(bytes));
      bytes = std::move(prepared.bytes);
    }
    format = IsJpegData(bytes) ? "JPEG" : IsBmpData(bytes) ? "BMP" : format;
    CheckedPicture checked = CheckPictureBytes(std::move(bytes), prepared.encoded, keep_going);
    if (prepared.encoded) {
      checked.one_colour = prepared.one_colour;
      checked.transparent = prepared.transparent;
    }
    return checked;
  } catch (const EDecodeCancelled&) {
    throw;
  } catch (const Exception& e) {
    throw std::runtime_error(path + ": " + PictureProblem(format, e.Message()));
  } catch (const std::bad_alloc&) {
    throw std::runtime_error(path + ": not enough memory to decode it");
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

}  // namespace diascope
