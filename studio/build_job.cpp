/*
 * Runs one build to its end and turns the result, a cancel or an exception into a BuildOutcome.
 * The document becomes a show file that is applied over a default request; the pipeline then
 * reports back through callbacks that gather warnings and pass progress on. After a failure the
 * error text is searched for the request's paths to name the picture.
 */
#include "studio/build_job.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <thread>

#include "tools/lib/saver_build.h"

namespace diascope {

namespace {

// The picture a failure names: the message starts with its path, or lists
// it on a line of its own among unreadable inputs.
std::string FailedPicture(const std::string& message, const SaverRequest& request) {
  std::vector<std::string> paths;
  if (request.title_path) paths.push_back(*request.title_path);
  for (const PictureJob& slide : request.slides) paths.push_back(slide.path);
  std::string first;
  size_t first_at = std::string::npos;
  for (const std::string& path : paths) {
    const size_t at = message.compare(0, path.size() + 2, path + ": ") == 0 ? 0 : message.find("\n  " + path + ": ");
    // A path not found gives npos, which is not below the start value, so the earliest mention
    // wins and a tie goes to the title or the earlier slide.
    if (at < first_at) {
      first_at = at;
      first = path;
    }
  }
  return first;
}

}  // namespace

BuildOutcome BuildSaver(const ShowDocument& document, const BuildRequest& build, const std::atomic<bool>& cancel,
                        const BuildProgressFn& progress) {
  BuildOutcome outcome;
  SaverRequest request = DefaultSaverRequest();
  request.force = build.force;
  // The system may report 0 processors; the clamp makes that one job.
  request.jobs = build.threads > 0 ? build.threads : int(std::clamp(std::thread::hardware_concurrency(), 1u, 64u));
  if (!document.Path().empty()) request.show_file = document.Path();
  // The events hold a pointer to this function, so it has to stay alive until BuildSaverFile
  // returns.
  const std::function<bool()> keep_going = [&cancel] { return !cancel.load(); };
  SaverBuildEvents events;
  events.keep_going = &keep_going;
  events.warn = [&](const std::string& text) { outcome.warnings.push_back(text); };
  events.prepared = [&](size_t index, size_t total, const std::string&, const PreparedSlide& slide) {
    outcome.warnings.insert(outcome.warnings.end(), slide.warnings.begin(), slide.warnings.end());
    if (progress) progress(index + 1, total);
  };
  try {
    ShowFile show = document.ToShowFile();
    // The window's choices win over those the show file names.
    show.output = build.output;
    if (!build.player.empty()) show.player = build.player;
    if (!show.player) throw std::runtime_error("no player to build the saver on");
    show.msi.reset();  // a package is built by the native packer, never here
    ApplyShowFile(show, request);
    outcome.bytes = BuildSaverFile(request, events).file_bytes;
    outcome.status = BuildOutcome::Status::Built;
  } catch (const BuildCancelled&) {
    // A cancel starts over with an empty outcome, dropping the warnings gathered so far; a failure
    // keeps them.
    outcome = BuildOutcome{};
    outcome.status = BuildOutcome::Status::Cancelled;
  } catch (const std::exception& e) {
    outcome.status = BuildOutcome::Status::Failed;
    outcome.message = e.what();
    outcome.failed_picture = FailedPicture(outcome.message, request);
  }
  return outcome;
}

}  // namespace diascope
