#pragma once
// Converting and checking an author's pictures, several at a time.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "payload/show_options_block.h"
#include "tools/lib/picture_convert.h"
#include "tools/lib/picture_file.h"

namespace diascope {

struct PictureJob {
  std::string path;
  ConvertOptions options;
  Placement placement = Placement::kWhole;  // what a large picture's warning says the show does
  std::optional<std::string> caption = std::nullopt;  // the author's own text, UTF-8
};

struct PreparedSlide {
  CheckedPicture picture;
  std::string change;                 // what the conversion did; empty for none
  bool fitted = false;                // shrunk to the fit asked for
  std::vector<std::string> warnings;  // each starts with the path
  // The picture's payload record, coded (when shorter) on the preparing thread.
  std::vector<uint8_t> record;
};

// Converts each picture and decodes the result as the player will. Damage the
// player would show as grey is a warning, or with `strict` a refusal; a picture
// larger than the largest screens is a warning.
// keep_going, when set, is asked within the decode; false gives it up with
// EDecodeCancelled.
PreparedSlide PrepareSlide(const PictureJob& job, bool strict, const std::function<bool()>* keep_going = nullptr);

// Runs the jobs on up to `threads` threads. `report` gets each result in the
// jobs' order, on the calling thread, as soon as it and those before it are
// done, and may take it over; the threads run at most twice their number of
// jobs ahead of it, so memory stays bounded whatever the number of pictures.
// The first job that fails, in that order, is thrown (std::runtime_error
// naming its file) once the threads have stopped. keep_going, when set, is
// asked before each job and within its decode: false stops the threads and
// throws EDecodeCancelled.
void PrepareSlides(const std::vector<PictureJob>& jobs, int threads, bool strict,
                   const std::function<void(size_t, PreparedSlide&)>& report,
                   const std::function<bool()>* keep_going = nullptr);

}  // namespace diascope
