#include "studio/picture_look_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/area_shrink.h"
#include "platform/com_apartment_win.h"
#include "platform/bmp_decoder.h"
#include "platform/exception.h"
#include "platform/jpeg_decoder.h"
#include "platform/wide_text_win.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/pack_paths.h"
#include "tools/lib/picture_convert.h"
#include "tools/lib/picture_file.h"
#include "tools/lib/picture_format.h"
#include "tools/lib/picture_problem.h"

namespace diascope {

namespace {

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

// The file's last change in local time, shaped as an EXIF date so that the
// two compare; empty when the system cannot say.
std::string FileChanged(const std::string& path) {
  // https://learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-getfileattributesexw
  WIN32_FILE_ATTRIBUTE_DATA data{};
  FILETIME local{};
  SYSTEMTIME time{};
  if (!::GetFileAttributesExW(ShownWide(path).c_str(), GetFileExInfoStandard, &data) ||
      !::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !::FileTimeToSystemTime(&local, &time)) {
    return "";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04u:%02u:%02u %02u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
                time.wMinute, time.wSecond);
  return text;
}

}  // namespace

PictureLook LookAtPicture(const std::string& path, int thumb_width, int thumb_height) {
  PictureLook look;
  look.path = path;
  // The packer's own first checks, so the window names what a build would.
  look.facts.problem = InputProblem(path);
  if (look.facts.problem.empty()) look.facts.problem = PictureKindProblem(path);
  if (!look.facts.problem.empty()) return look;
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadFileBytes(path);
  } catch (const std::exception& e) {
    look.facts.problem = std::string("not readable: ") + e.what();
    return look;
  }
  try {
    const PictureSummary summary = DescribePicture(bytes);
    look.facts.format = summary.format;
    look.facts.width = summary.width;
    look.facts.height = summary.height;
    if (!summary.damage.empty()) look.facts.warning = "damaged: " + summary.damage;
    look.facts.taken = ExifDateTaken(bytes.data(), bytes.size());
    if (look.facts.taken.empty()) look.facts.taken = FileChanged(path);
    // Turned upright and in a format the player reads, as a build would.
    std::vector<uint8_t> slide = PreparePicture(std::move(bytes), ConvertOptions{}).bytes;
    Image pixels;
    std::string damage;
    if (IsJpegData(slide)) {
      // The smallest scale still reads every coefficient, so damage shows.
      const int side = std::max(1, std::min(thumb_width, thumb_height) / 2);
      pixels = DecodeJpeg(slide.data(), slide.size(), DecodeControl{nullptr, side, side}, &damage);
    } else if (IsBmpData(slide)) {
      pixels = DecodeBmp(slide.data(), slide.size()).image;
    } else {
      throw std::runtime_error("not a picture the player shows");
    }
    look.thumbnail = Thumbnail(pixels, thumb_width, thumb_height);
    if (!damage.empty() && look.facts.warning.empty()) look.facts.warning = "damaged: " + damage;
  } catch (const Exception& e) {
    look.facts.problem = "not readable: " + PictureProblem(look.facts.format.empty() ? "picture" : look.facts.format,
                                                           e.Message());
  } catch (const std::exception& e) {
    look.facts.problem = std::string("not readable: ") + e.what();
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
