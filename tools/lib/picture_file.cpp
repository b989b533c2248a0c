#include "tools/lib/picture_file.h"

#include <new>
#include <stdexcept>

#include "platform/bmp_decoder.h"
#include "platform/exception.h"
#include "platform/jpeg_decoder.h"
#include "tools/lib/file_bytes.h"

namespace diascope {

CheckedPicture CheckPictureBytes(std::vector<uint8_t> bytes) {
  CheckedPicture checked;
  if (IsBmpData(bytes)) {
    const DecodedBmp bmp = DecodeBmp(bytes.data(), bytes.size());
    checked.width = bmp.image.width;
    checked.height = bmp.image.height;
    checked.file.type = BlobType::Bitmap;
  } else if (IsJpegData(bytes)) {
    // The player decodes only when the slide is first shown, so decode fully now:
    // damage found here is damage the viewer never sees.
    const Image image = DecodeJpeg(bytes.data(), bytes.size(), &checked.damage);
    checked.width = image.width;
    checked.height = image.height;
    checked.file.type = BlobType::Jpeg;
  } else {
    throw EPictureError("not a BMP or JPEG file");
  }
  checked.file.bytes = std::move(bytes);
  return checked;
}

CheckedPicture LoadCheckedPicture(const std::string& path, const PictureConversion& convert) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  try {
    if (convert) bytes = convert(std::move(bytes));
    return CheckPictureBytes(std::move(bytes));
  } catch (const Exception& e) {
    throw std::runtime_error(path + ": " + e.Message());
  } catch (const std::bad_alloc&) {
    throw std::runtime_error(path + ": not enough memory to decode it");
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

}  // namespace diascope
