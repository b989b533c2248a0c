/*
 * Decodes picture files into facts and thumbnails on a pool of worker threads. Queue and Scale add
 * work to two deques under one mutex and wake the workers; Run takes one job at a time, scalings
 * first, and does the slow part with the lock released. LookAtPicture checks, describes and
 * converts the file, then decodes it once and derives the smaller images from the largest. Results
 * leave through the two callbacks on the worker's own thread, so these may be called from several
 * threads at once.
 */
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
Image FittedInto(const Image& pixels, int width, int height) {
  if (pixels.width <= 0 || pixels.height <= 0) return {};
  // 256x192 into 64x64 gives a scale of 0.25 and so 64x48; the 1.0 leaves a smaller picture at its
  // own size.
  const double scale =
      std::min({1.0, double(width) / pixels.width, double(height) / pixels.height});
  // Rounding down could bring a very thin picture's short side to 0, so a side is at least 1.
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
  // Zero padding gives fields of fixed width, so that comparing the text compares the time.
  char text[32];
  std::snprintf(text, sizeof text, "%04u:%02u:%02u %02u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
                time.wMinute, time.wSecond);
  return text;
}

}  // namespace

PictureLook LookAtPicture(const std::string& path, const ThumbnailBoxes& boxes) {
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
    // The date is read here because the bytes are moved into PreparePicture below.
    look.facts.taken = ExifDateTaken(bytes.data(), bytes.size());
    if (look.facts.taken.empty()) look.facts.taken = FileChanged(path);
    // Turned upright and in a format the player reads, as a build would.
    std::vector<uint8_t> slide = PreparePicture(std::move(bytes), ConvertOptions{}).bytes;
    Image pixels;
    std::string damage;
    if (IsJpegData(slide)) {
      // The smallest scale still reads every coefficient, so damage shows.
      // Its shorter side covers the largest thumbnail's, whichever way up.
      const Size fit = ThumbnailFit(summary.width, summary.height, boxes.largest);
      const int side = std::max(1, std::min(fit.width, fit.height));
      pixels = DecodeJpeg(slide.data(), slide.size(), DecodeControl{nullptr, side, side}, &damage);
    } else if (IsBmpData(slide)) {
      pixels = DecodeBmp(slide.data(), slide.size()).image;
    } else {
      throw std::runtime_error("not a picture the player shows");
    }
    // Shared and constant, so that it can be handed back to Scale later and read by a worker
    // without a copy.
    auto largest = std::make_shared<const Image>(ScaleThumbnail(pixels, boxes.largest));
    look.thumbnail = FittedInto(*largest, boxes.small.width, boxes.small.height);
    look.shown = ScaleThumbnail(*largest, boxes.shown);
    look.shown_box = boxes.shown;
    look.largest = std::move(largest);
    // Damage found by the description is kept; the decoder's finding only fills an empty warning.
    if (!damage.empty() && look.facts.warning.empty()) look.facts.warning = "damaged: " + damage;
  } catch (const Exception& e) {
    // Facts found before the failure stay in the look. The format is empty when describing the
    // file itself failed, hence the plain word.
    look.facts.problem = "not readable: " + PictureProblem(look.facts.format.empty() ? "picture" : look.facts.format,
                                                           e.Message());
  } catch (const std::exception& e) {
    look.facts.problem = std::string("not readable: ") + e.what();
  }
  return look;
}

PictureLooker::PictureLooker(ThumbnailBoxes boxes, size_t threads, std::function<void(PictureLook)> looked,
                             std::function<void(ScaledLook)> scaled)
    : boxes_(boxes), looked_(std::move(looked)), scaled_(std::move(scaled)) {
  // The threads start in the body, when the members Run uses are ready, and there is one even when
  // 0 are asked for.
  for (size_t i = 0; i < std::max<size_t>(1, threads); ++i) workers_.emplace_back([this] { Run(); });
}

size_t PictureLooker::DefaultThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

PictureLooker::~PictureLooker() {
  {
    // Set under the lock so that a worker about to sleep can't miss it. Waiting jobs are dropped,
    // but join lets the jobs in hand finish, so what the callbacks use must still exist here.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void PictureLooker::Queue(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(path);
  }
  wake_.notify_one();
}

void PictureLooker::Scale(int box, std::vector<std::pair<std::string, Largest>> pictures) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Scalings to the old size are dropped; one already taken by a worker still arrives, with its
    // old size in ScaledLook::box.
    if (box != boxes_.shown) scalings_.clear();
    boxes_.shown = box;
    scalings_.insert(scalings_.end(), std::make_move_iterator(pictures.begin()), std::make_move_iterator(pictures.end()));
  }
  wake_.notify_all();
}

void PictureLooker::Run() {
  // The system's picture codecs are COM objects.
  ComApartment com;
  // https://learn.microsoft.com/windows/win32/api/processthreadsapi/nf-processthreadsapi-setthreadpriority
  // Thumbnails wait for the window and the preview, which use the same cores.
  ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
  for (;;) {
    std::string path;
    // Stays empty for a queued path, which is how the code below tells a look from a scaling.
    Largest from;
    ThumbnailBoxes boxes;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || !scalings_.empty(); });
      if (stopping_) return;
      // A copy taken under the lock, so Scale can change the size while this job runs with the one
      // it began with.
      boxes = boxes_;
      // A size the grid shows now comes before pictures not yet looked at.
      if (!scalings_.empty()) {
        path = std::move(scalings_.front().first);
        from = std::move(scalings_.front().second);
        scalings_.pop_front();
      } else {
        path = std::move(queue_.front());
        queue_.pop_front();
      }
    }
    if (from) {
      scaled_(ScaledLook{path, boxes.shown, from, ScaleThumbnail(*from, boxes.shown)});
    } else {
      looked_(LookAtPicture(path, boxes));
    }
  }
}

}  // namespace diascope
