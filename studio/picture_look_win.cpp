#include "studio/picture_look_win.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/area_shrink.h"
#include "platform/com_apartment_win.h"
#include "platform/bmp_decoder.h"
#include "platform/exception.h"
#include "platform/jpeg_decoder.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/picture_convert.h"
#include "tools/lib/picture_file.h"
#include "tools/lib/picture_problem.h"

namespace diascope {

namespace {

bool StartsWith(const std::vector<uint8_t>& bytes, size_t at, const char* magic) {
  const size_t n = std::strlen(magic);
  return bytes.size() >= at + n && std::memcmp(bytes.data() + at, magic, n) == 0;
}

// The kind of file its first bytes say, for the list.
std::string FormatOf(const std::vector<uint8_t>& bytes) {
  if (IsJpegData(bytes)) return "JPEG";
  if (IsBmpData(bytes)) return "BMP";
  if (StartsWith(bytes, 0, "\x89PNG")) return "PNG";
  if (StartsWith(bytes, 0, "GIF8")) return "GIF";
  if (StartsWith(bytes, 0, "II*") || StartsWith(bytes, 0, "MM\0*")) return "TIFF";
  if (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WEBP")) return "WebP";
  if (StartsWith(bytes, 4, "ftypheic") || StartsWith(bytes, 4, "ftypheix") || StartsWith(bytes, 4, "ftypmif1")) {
    return "HEIC";
  }
  if (StartsWith(bytes, 4, "ftypavif")) return "AVIF";
  return "unknown";
}

// pixels fitted into width x height, shape kept, never enlarged.
Image Thumbnail(const Image& pixels, int width, int height) {
  if (pixels.width <= 0 || pixels.height <= 0) return {};
  const double scale =
      std::min({1.0, double(width) / pixels.width, double(height) / pixels.height});
  const int w = std::max(1, int(pixels.width * scale));
  const int h = std::max(1, int(pixels.height * scale));
  if (w == pixels.width && h == pixels.height) return pixels;
  return ShrinkImage(pixels, w, h);
}

}  // namespace

PictureLook LookAtPicture(const std::string& path, int thumb_width, int thumb_height) {
  PictureLook look;
  look.path = path;
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadFileBytes(path);
  } catch (const std::exception& e) {
    look.facts.warning = std::string("not readable: ") + e.what();
    return look;
  }
  look.facts.format = FormatOf(bytes);
  try {
    // Turned upright and in a format the player reads, as a build would.
    std::vector<uint8_t> slide = PreparePicture(std::move(bytes), ConvertOptions{}).bytes;
    Image pixels;
    std::string damage;
    if (IsJpegData(slide)) {
      const JpegInfo info = ReadJpegHeader(slide.data(), slide.size());
      look.facts.width = info.width;
      look.facts.height = info.height;
      // The smallest scale still reads every coefficient, so damage shows.
      const int side = std::max(1, std::min(thumb_width, thumb_height) / 2);
      pixels = DecodeJpeg(slide.data(), slide.size(), DecodeControl{nullptr, side, side}, &damage);
    } else if (IsBmpData(slide)) {
      DecodedBmp bmp = DecodeBmp(slide.data(), slide.size());
      look.facts.width = bmp.image.width;
      look.facts.height = bmp.image.height;
      pixels = std::move(bmp.image);
    } else {
      throw std::runtime_error("not a picture the player shows");
    }
    look.thumbnail = Thumbnail(pixels, thumb_width, thumb_height);
    if (!damage.empty()) look.facts.warning = "damaged: " + damage;
  } catch (const Exception& e) {
    look.facts.warning = "not readable: " + PictureProblem(look.facts.format, e.Message());
  } catch (const std::exception& e) {
    look.facts.warning = std::string("not readable: ") + e.what();
  }
  return look;
}

PictureLooker::PictureLooker(int thumb_width, int thumb_height, std::function<void(PictureLook)> done)
    : thumb_width_(thumb_width), thumb_height_(thumb_height), done_(std::move(done)), worker_([this] { Run(); }) {}

PictureLooker::~PictureLooker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void PictureLooker::Queue(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(path);
  }
  wake_.notify_one();
}

void PictureLooker::Run() {
  // The system's picture codecs are COM objects.
  ComApartment com;
  for (;;) {
    std::string path;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      path = std::move(queue_.front());
      queue_.pop_front();
    }
    done_(LookAtPicture(path, thumb_width_, thumb_height_));
  }
}

}  // namespace diascope
