/*
 * Converts and checks slide pictures, singly or as an ordered batch. PrepareSlide does one
 * picture: it converts it while loading, gathers warnings about the decoded result and codes the
 * payload record. PrepareSlides runs that on worker threads, which take job indexes in turn and
 * leave outcomes in a shared table, while the calling thread collects them in job order and passes
 * them to the callback. One mutex and one condition variable serve the table, both counters and
 * the stop flag.
 */
#include "tools/lib/slide_preparation.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/exception.h"

namespace diascope {

namespace {

// Beyond the largest screens in use a slide only costs memory and time: the
// player keeps the slide on show and the next one decoded.
constexpr uint64_t kLargeSlidePixels = uint64_t{3840} * 2160;

// Rounds up: 1920 x 1080 pixels at 4 bytes are 8294400 bytes, 7.9 MiB, given as 8 MiB.
std::string MiB(uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB"; }

// What the viewer sees of a picture of one colour; empty for any other.
std::string PlainPicture(const CheckedPicture& checked) {
  // Tested before the colour, so a transparent picture is named as such even if it also counts as
  // one colour.
  if (checked.transparent) return "wholly transparent: it shows as a plain black screen (transparency lies on black)";
  if (!checked.one_colour) return "";
  if (*checked.one_colour == 0) return "every pixel is black: it shows as a plain black screen";
  char colour[16];
  std::snprintf(colour, sizeof colour, "#%06X", unsigned(*checked.one_colour));
  return std::string("every pixel is the one colour ") + colour + ": it shows as a plain screen of that colour";
}

}  // namespace

PreparedSlide PrepareSlide(const PictureJob& job, bool strict, const std::function<bool()>* keep_going) {
  PreparedSlide slide;
  const auto began = std::chrono::steady_clock::now();
  slide.picture = LoadCheckedPicture(job.path, [&](std::vector<uint8_t> bytes) {
    PreparedPicture prepared = PreparePicture(std::move(bytes), job.options, keep_going);
    // Copied, not moved: prepared still goes back whole to the loader.
    slide.change = prepared.change;
    slide.fitted = prepared.fitted;
    return prepared;
  }, keep_going);  // then decodes it as the player will
  const auto load_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
  const CheckedPicture& checked = slide.picture;
  if (!checked.damage.empty()) {
    if (strict) throw std::runtime_error(job.path + ": " + checked.damage + " (refused by --strict)");
    slide.warnings.push_back(job.path + ": " + checked.damage + "; the player shows what decodes");
  }
  if (const std::string plain = PlainPicture(checked); !plain.empty()) slide.warnings.push_back(job.path + ": " + plain);
  // Widened before multiplying, so large sides cannot overflow 32 bits. The pixel count decides:
  // 3840 x 2160 itself brings no warning, 3841 x 2160 does.
  if (uint64_t(checked.width) * uint64_t(checked.height) > kLargeSlidePixels) {
    slide.warnings.push_back(job.path + ": " + std::to_string(checked.width) + " x " + std::to_string(checked.height) +
                             " pixels take " + MiB(checked.DecodedBytes()) + " of memory while shown, and " +
                             std::to_string(load_ms) +
                             " ms to load here each time it comes; larger than a 3840 x 2160 screen, " +
                             (job.placement == Placement::kWhole
                                  ? "it is shrunk to each screen as it comes; fitted beforehand to the screen it "
                                    "looks the same and costs far less (1920 x 1080: 8 MiB; --fit)"
                                  : "with classic placement a screen shows only its top-left part at its own "
                                    "size; fitted to the screen it is seen whole and costs far less (1920 x 1080: "
                                    "8 MiB; --fit)"));
  }
  slide.record = PictureRecord(checked.file);  // on this thread, beside the other pictures
  return slide;
}

void PrepareSlides(const std::vector<PictureJob>& jobs, int threads, bool strict,
                   const std::function<void(size_t, PreparedSlide&)>& report,
                   const std::function<bool()>* keep_going) {
  // Both members empty means the job is not done yet; the calling thread's wait relies on that.
  struct Outcome {
    std::optional<PreparedSlide> slide;
    std::exception_ptr error;
  };
  std::vector<Outcome> outcomes(jobs.size());
  // Between one thread and one per job: 3 jobs with threads 8 start 3, and no jobs start none.
  const size_t count = std::min(jobs.size(), size_t(std::max(1, threads)));
  // With 4 threads jobs 0 to 7 may start at once; job 8 waits until job 0 has been reported.
  const size_t ahead = 2 * count;
  std::mutex mutex;
  std::condition_variable changed;
  size_t next = 0;
  size_t reported = 0;
  bool stop = false;
  auto work = [&] {
    for (;;) {
      size_t i;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stop || next >= jobs.size() || next < reported + ahead; });
        if (stop || next >= jobs.size()) return;
        // Claimed under the lock, so no two workers take the same job.
        i = next++;
      }
      Outcome outcome;
      try {
        if (keep_going && !(*keep_going)()) throw EDecodeCancelled();
        outcome.slide = PrepareSlide(jobs[i], strict, keep_going);
      } catch (...) {
        // An exception leaving a thread's function would end the process, so it travels to the
        // calling thread as a value.
        outcome.error = std::current_exception();
      }
      std::lock_guard<std::mutex> lock(mutex);
      outcomes[i] = std::move(outcome);
      // Workers and the calling thread wait on the same variable for different things; waking just
      // one could wake the wrong one.
      changed.notify_all();
    }
  };
  // The calling thread only reports, so that it can as each picture is done.
  std::vector<std::thread> workers;
  for (size_t t = 0; t < count; ++t) workers.emplace_back(work);

  std::exception_ptr failure;
  for (size_t i = 0; i < jobs.size(); ++i) {
    Outcome outcome;
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return outcomes[i].slide || outcomes[i].error; });
      outcome = std::move(outcomes[i]);
    }
    // Asked again here, so a slide finished before a cancellation is not reported after it.
    if (!outcome.error && keep_going && !(*keep_going)()) outcome.error = std::make_exception_ptr(EDecodeCancelled());
    if (!outcome.error) {
      try {
        // Called without the lock, so a slow callback does not hold up workers that still have
        // jobs within the window.
        report(i, *outcome.slide);
      } catch (...) {
        outcome.error = std::current_exception();
      }
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (outcome.error) {
      failure = outcome.error;
      // Waiting workers return at once; a busy one first ends its current job.
      stop = true;
      changed.notify_all();
      break;
    }
    reported = i + 1;
    changed.notify_all();
  }
  // Joined before rethrowing, since the workers use this function's locals by reference.
  for (std::thread& worker : workers) worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace diascope
