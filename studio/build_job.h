#pragma once
// Building a screen saver from the studio's show: the same pipeline and the
// same bytes as the command-line packer given the show saved as a file, run on
// the caller's thread (the window's worker) with progress and a way to stop.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "studio/show_document.h"

namespace diascope {

struct BuildRequest {
  std::string output;  // the saver to write (*.exe)
  std::string player;  // the stamped player it is built on
  int threads = 0;     // pictures prepared at a time; 0: one per processor
  // Replace an existing output that is not a saver this system made; the
  // window asks before setting it.
  bool force = false;
};

struct BuildOutcome {
  enum class Status { Built, Cancelled, Failed };
  Status status = Status::Failed;
  // Failed: what went wrong, naming the file; failed_picture is the picture's
  // path when a picture (or the title) was the cause, else empty.
  std::string message;
  std::string failed_picture;
  // Built: the author's warnings (damaged tails, large pictures, the name the
  // installer refuses), each naming what it is about.
  std::vector<std::string> warnings;
  uint64_t bytes = 0;  // Built: the size of the written file
};

// Called on the caller's thread after each picture (the title counts as one):
// `done` of `total` are in the file.
using BuildProgressFn = std::function<void(size_t done, size_t total)>;

// Builds the saver. Nothing is written under the output's name until every
// picture is in: the file grows at OUTPUT.part and is renamed at the end, and
// a failure or a cancel removes it, so it leaves no file behind. `cancel` is
// looked at between pictures and within the long steps of each, so a build
// stops within a second of it being set. Never throws for bad input: the
// outcome says what happened.
BuildOutcome BuildSaver(const ShowDocument& document, const BuildRequest& request,
                        const std::atomic<bool>& cancel, const BuildProgressFn& progress = nullptr);

}  // namespace diascope
