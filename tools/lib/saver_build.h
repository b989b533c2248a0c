#pragma once
// Building a screen saver file from a request: the packer's whole pipeline
// after its command line or show file is read, shared by the command-line
// packer and the studio so that both write the same bytes.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/lib/code_page.h"
#include "tools/lib/payload_writer.h"
#include "tools/lib/picture_convert.h"
#include "tools/lib/show_file.h"
#include "tools/lib/slide_preparation.h"

namespace diascope {

// The installer's dialog shows the title at its own size.
constexpr int kTitleWidth = 600;
constexpr int kTitleHeight = 300;
// About the longest caption a screen shows whole, in characters: a line at the
// player's caption size across a landscape slide.
constexpr size_t kCaptionShownWhole = 60;

// The text slide `index` (from 0) shows as its caption, as the saver stores
// it in `code_page`, for a show whose captions are its texts (`own`, the
// slide's; UsageError naming the slide when the code page cannot hold it) or
// file names (? for what the code page lacks, with a warning); empty for
// none or another source. One longer than a screen shows whole is warned
// about too.
std::string SlideTextCaption(CaptionSource source, size_t index, const std::string& path,
                             const std::optional<std::string>& own, int code_page,
                             const std::function<void(const std::string&)>& warn);

// The day a picture file was taken (its EXIF date); nullopt for none.
// Throws when the file cannot be read.
std::optional<CaptionDate> FileDayTaken(const std::string& path);
using DayTakenFn = std::function<std::optional<CaptionDate>(const std::string& path)>;

struct SaverRequest {
  std::string output;
  std::string player;
  std::optional<std::string> show_file;  // kept from being overwritten
  PayloadContent content;  // name and address in UTF-8 (both builds), converted while building
  std::optional<std::string> title_path;
  std::vector<PictureJob> slides;
  bool strict = false;
  std::optional<std::string> sign_pkcs12;
  std::optional<std::string> sign_password_file;
  ConvertOptions convert;
  int jobs = 1;
  int code_page = kDefaultCodePage;
  bool force = false;
  bool allow_extra = false;
  std::optional<ShowFile::Msi> msi;  // a package of the saver too, which the caller writes
};

// The packer's defaults: random effect, scale to fit, sequential, 2 s
// transitions, 10 s sustain, no web-jump key, whole placement, a show on each
// monitor, smooth motion.
SaverRequest DefaultSaverRequest();

// Takes every key the show file sets, its slides with their own conversion
// over the file's. A caller whose command line wins over the file clears
// those keys first.
void ApplyShowFile(const ShowFile& show, SaverRequest& request);

// The caption each slide of the request shows, as its show's caption source
// asks, in its code page (SlideTextCaption), the days taken as `day_taken`
// gives them; empty for a show without captions. Each slide without a date,
// or whose text the saver cannot show whole, is warned about.
std::vector<SlideCaption> SlideCaptionsOf(const SaverRequest& request,
                                          const std::function<void(const std::string&)>& warn,
                                          const DayTakenFn& day_taken = FileDayTaken);

struct SaverBuildEvents {
  // A warning about the whole show (the name the installer refuses).
  std::function<void(const std::string&)> warn;
  // Each picture once it is in the file, in order (the title first when
  // there is one), with its warnings.
  std::function<void(size_t index, size_t total, const std::string& path, const PreparedSlide&)> prepared;
  // Asked between pictures and within their decodes; false stops the build
  // with BuildCancelled.
  const std::function<bool()>* keep_going = nullptr;
};

class BuildCancelled : public std::runtime_error {
 public:
  BuildCancelled() : std::runtime_error("the build was cancelled") {}
};

struct SaverBuilt {
  uint64_t file_bytes = 0;
  uint64_t payload_bytes = 0;
};

// Checks everything first (UsageError for the request, std::runtime_error
// naming every unreadable input), then converts and writes the pictures one
// by one into OUTPUT.part and renames it into place. On any failure, which
// names the picture, and on a cancel, nothing is left.
SaverBuilt BuildSaverFile(SaverRequest request, const SaverBuildEvents& events);

}  // namespace diascope
