/*
 * Builds a saver file from a request: the player's executable followed by a payload of records. A
 * request starts from defaults, takes what a show file sets, and is then built in a fixed order:
 * texts to the code page, checks, captions, and pictures converted and written one by one. The
 * records go to a staged file that takes its final name only on commit, after signing when a key
 * is given. Cancelling is asked through the events' keep_going and ends in BuildCancelled,
 * whatever error the interrupted picture raised.
 */
#include "tools/lib/saver_build.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "platform/exception.h"

#include "payload/blob_res.h"
#include "setup/saver_name.h"
#include "tools/lib/code_signing.h"
#include "tools/lib/exif_date.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/host_stamp.h"
#include "tools/lib/msi_command.h"
#include "tools/lib/pack_options.h"
#include "tools/lib/pack_paths.h"
#include "tools/lib/usage_error.h"

namespace diascope {

namespace {

void WarnAboutTitle(const std::string& path, PreparedSlide& title) {
  const int width = title.picture.width, height = title.picture.height;
  const std::string area = std::to_string(kTitleWidth) + " x " + std::to_string(kTitleHeight);
  if (title.fitted) {
    title.warnings.push_back(path + ": larger than the installer's title area of " + area + "; shrunk to " +
                             std::to_string(width) + " x " + std::to_string(height));
  }
}

// The name and address in the player's code page; the name as the installer
// will judge it when it offers it.
void ConvertTexts(SaverRequest& request, const SaverBuildEvents& events) {
  // These are references, so the request's own texts change from UTF-8 to code page bytes. Later
  // steps rely on that: the package name check takes the name together with the code page, and the
  // records are made from the same content.
  std::optional<std::string>& name = request.content.name;
  std::optional<std::string>& address = request.content.web_address;
  if (name) name = Utf8ToCodePage(*name, request.code_page, "the name");
  if (address) address = Utf8ToCodePage(*address, request.code_page, "the web address");
  if (!name) return;
  // An empty name leaves the installer's field for the user to fill.
  const std::string trimmed = TrimSaverName(*name);
  std::string rule;
  // A true result means that the name breaks a rule, whose text is then in rule. This only warns,
  // since the user can still type another name in the installer.
  if (!trimmed.empty() && ValidateSaverName(trimmed, rule, LeadBytesOf(request.code_page)) && events.warn) {
    events.warn("the installer refuses the name \"" + FromCodePage(*name, request.code_page) + "\" as it stands (\"" +
                FromCodePage(rule, request.code_page) + "\"); the user must type another");
  }
}

// Everything the request asks for is checked before the first picture is
// converted: a mistake found late throws away minutes of work.
void CheckBeforeConverting(const SaverRequest& request) {
  // A request without show options is judged as classic motion, so an effect that needs smooth
  // motion is refused there too.
  const Motion motion = request.content.show_options ? request.content.show_options->motion : Motion::kClassic;
  const std::string effect_problem = EffectMotionProblem(request.content.defaults.Effect(), motion);
  if (!effect_problem.empty()) throw UsageError(effect_problem + " (--motion smooth)");
  if (motion != Motion::kSmooth && request.content.show_options &&
      request.content.show_options->clock != ClockFace::kNone) {
    throw UsageError("the clock needs smooth motion (--motion smooth)");
  }
  // Only slides count towards the limit; the title picture is kept apart from them.
  if (request.slides.size() > kMaxSlides && !request.allow_extra) {
    throw UsageError(std::to_string(request.slides.size()) + " slides given; the player shows at most " +
                     std::to_string(kMaxSlides) + " (give --allow-extra to pack the others all the same)");
  }
  std::vector<std::string> pictures;
  if (request.title_path) pictures.push_back(*request.title_path);
  for (const PictureJob& slide : request.slides) pictures.push_back(slide.path);
  // Everything that will be read is gathered here: the player, the pictures, the signing key and
  // its password file. The same list guards against an output path that would overwrite one of
  // them.
  std::vector<std::string> inputs{request.player};
  inputs.insert(inputs.end(), pictures.begin(), pictures.end());
  if (request.sign_pkcs12) inputs.push_back(*request.sign_pkcs12);
  if (request.sign_password_file) inputs.push_back(*request.sign_password_file);
  std::vector<std::string> protected_files = inputs;
  // The show file is guarded against overwriting too, but is left out of the readability check on
  // inputs.
  if (request.show_file) protected_files.push_back(*request.show_file);
  CheckOutputPath(request.output, protected_files, request.force);
  CheckInputsReadable(inputs);
  if (request.msi) {
    const MsiRequest package = ShowPackageRequest(request.output, *request.msi, request.code_page, request.force);
    CheckOutputPath(package.output, protected_files, true);  // neither an input nor named as a picture
    CheckPackageOutput(package);
    // A missing name is checked as an empty one.
    CheckPackageName(TrimSaverName(request.content.name.value_or("")), request.code_page);
  }
  // Only the pictures are judged by kind; the player and the signing files are not pictures.
  CheckPictureKinds(pictures);
}

// The file name without its folder and extension.
std::string FileStem(const std::string& path) {
  // Either kind of slash ends a folder, whichever system the path came from.
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // Only the last extension goes: "trip.day1.jpg" becomes "trip.day1". A dot in first place is
  // kept, so ".jpg" stays whole instead of becoming empty.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// UTF-8 text in the code page, a character it cannot hold as '?'; a file
// name is no reason to refuse a show.
std::string ToCodePageAsFarAsItGoes(const std::string& text, int code_page, bool& replaced) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the character's length in UTF-8: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives
    // 3 and 0xF0 gives 4. If the text ends inside a character, substr takes what is left and i
    // passes the end, which the loop's < still stops at.
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const std::optional<std::string> encoded =
        code_page_side::EncodeCharacter(text.substr(i, length), code_page);
    if (encoded) {
      out += *encoded;
    } else {
      out += '?';
      // Set but never cleared here, so the caller must start it at false.
      replaced = true;
    }
    i += length;
  }
  return out;
}

// A null keep_going means that the build cannot be cancelled.
bool Cancelled(const SaverBuildEvents& events) { return events.keep_going && !(*events.keep_going)(); }

}  // namespace

std::optional<CaptionDate> FileDayTaken(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return ExifDayTaken(bytes.data(), bytes.size());
}

// Gives one entry for each slide up to kMaxSlides, in slide order, or none at all when the show
// has no captions. A slide without a caption still gets a default entry: if the second of three
// has no date, three entries come back, and the third still belongs to the third slide.
std::vector<SlideCaption> SlideCaptionsOf(const SaverRequest& request,
                                          const std::function<void(const std::string&)>& warn,
                                          const DayTakenFn& day_taken) {
  const CaptionSource source =
      request.content.show_options ? request.content.show_options->caption : CaptionSource::kNone;
  std::vector<SlideCaption> captions;
  if (source == CaptionSource::kNone) return captions;
  // warn may be empty, while SlideTextCaption calls what it is given without asking; this wrapper
  // can be called either way.
  const auto warned = [&](const std::string& text) {
    if (warn) warn(text);
  };
  for (size_t i = 0; i < request.slides.size() && i < kMaxSlides; ++i) {
    const PictureJob& slide = request.slides[i];
    SlideCaption caption;
    if (source == CaptionSource::kDate) {
      if (const std::optional<CaptionDate> date = day_taken(slide.path)) {
        caption = SlideCaption{SlideCaption::Kind::kDate, "", *date};
      } else {
        warned("slide " + std::to_string(i + 1) + " (" + slide.path +
               "): no date taken in its EXIF data; it shows no caption");
      }
    } else if (source == CaptionSource::kName || (slide.caption && !slide.caption->empty())) {
      // With names as the source each slide comes here; with the authors' texts only one that has
      // a non-empty caption of its own does.
      caption = SlideCaption{SlideCaption::Kind::kText,
                             SlideTextCaption(source, i, slide.path, slide.caption, request.code_page, warned), {}};
    }
    captions.push_back(std::move(caption));
  }
  return captions;
}

// Returns the caption in the code page, or an empty text when the source gives none. A file name
// is converted leniently, with ? for what does not fit, while an author's own text goes through
// Utf8ToCodePage under a label that names the slide. warn must be callable.
std::string SlideTextCaption(CaptionSource source, size_t index, const std::string& path,
                             const std::optional<std::string>& own, int code_page,
                             const std::function<void(const std::string&)>& warn) {
  const std::string which = "slide " + std::to_string(index + 1) + " (" + path + ")";
  std::string utf8, text;
  if (source == CaptionSource::kName) {
    utf8 = FileStem(path);
    bool replaced = false;
    text = ToCodePageAsFarAsItGoes(utf8, code_page, replaced);
    if (replaced) {
      warn(which + ": code page " + std::to_string(code_page) +
           " cannot hold every character of its name; its caption shows ? for them");
    }
  } else if (source == CaptionSource::kText && own && !own->empty()) {
    utf8 = *own;
    text = Utf8ToCodePage(utf8, code_page, "the caption of " + which);
  }
  // The converted text is measured, not the UTF-8: in a single-byte code page an accented letter
  // counts once, though utf8 may hold two bytes for it. A caption of exactly kCaptionShownWhole
  // gives no warning.
  if (text.size() > kCaptionShownWhole) {
    warn(which + ": its caption \"" + utf8 + "\" is " + std::to_string(text.size()) +
         " characters long; a screen shows about " + std::to_string(kCaptionShownWhole) +
         " whole, and cuts a longer one short with \"...\"");
  }
  return text;
}

SaverRequest DefaultSaverRequest() {
  SaverRequest request;
  PayloadDefaults& d = request.content.defaults;
  d.SetTransitionTime(20);
  d.SetSustainTime(10);
  d.SetWebJumpKey(0);
  d.SetEffect(0);
  d.SetScaling(2);
  d.SetOrder(0);
  // Every monitor showing slides is what users of several monitors ask for;
  // a show of its own on each uses the room best. New shows ask for smooth
  // motion, which viewers expect today, and random order that shows every
  // slide before any comes again.
  request.content.show_options =
      ShowOptions{Placement::kWhole, MonitorMode::kEach, Motion::kSmooth, RandomOrder::kShuffle};
  return request;
}

// Only what the show file sets replaces what the request holds, so the request should already
// carry its defaults. Slides are added after those already there, so applying a file twice would
// list its slides twice.
void ApplyShowFile(const ShowFile& show, SaverRequest& request) {
  PayloadDefaults& d = request.content.defaults;
  if (show.output) request.output = *show.output;
  if (show.player) request.player = *show.player;
  if (show.name) request.content.name = *show.name;
  if (show.title) request.title_path = *show.title;
  if (show.url) request.content.web_address = *show.url;
  if (show.web_jump_key) d.SetWebJumpKey(*show.web_jump_key);
  if (show.effect) d.SetEffect(*show.effect);
  if (show.scaling) d.SetScaling(*show.scaling);
  if (show.order) d.SetOrder(*show.order);
  if (show.transition) d.SetTransitionTime(*show.transition);
  if (show.sustain) d.SetSustainTime(*show.sustain);
  if (show.code_page) request.code_page = *show.code_page;
  if (show.allow_extra) request.allow_extra = *show.allow_extra;
  // A slide's own caption asks for the authors' texts unless the file says otherwise.
  const bool slide_captions =
      std::any_of(show.slides.begin(), show.slides.end(), [](const ShowFile::Slide& s) { return s.caption; });
  if (show.placement || show.monitors || show.motion || show.random_order || show.pairs || show.caption ||
      show.caption_corner || show.clock || show.clock_monitors || slide_captions) {
    // Starts from the options already in the request, so that naming one of them leaves the others
    // as they were. When the file names none, this block is skipped and absent options stay
    // absent.
    ShowOptions options = request.content.show_options.value_or(ShowOptions{});
    if (show.placement) options.placement = *show.placement;
    if (show.monitors) options.monitors = *show.monitors;
    if (show.motion) options.motion = *show.motion;
    if (show.random_order) options.random_order = *show.random_order;
    if (show.pairs) options.portrait_pairs = *show.pairs;
    // The file's own choice of source wins, even when that is no captions. Slide captions alone
    // only switch the source from none to text, and leave a source set before as it is.
    if (show.caption) {
      options.caption = *show.caption;
    } else if (slide_captions && options.caption == CaptionSource::kNone) {
      options.caption = CaptionSource::kText;
    }
    if (show.caption_corner) options.caption_corner = *show.caption_corner;
    if (show.clock) options.clock = *show.clock;
    if (show.clock_monitors) options.clock_monitors = *show.clock_monitors;
    request.content.show_options = options;
  }
  if (show.msi) request.msi = show.msi;
  // The show's settings must be merged first, because each slide below lays its own over the
  // result.
  request.convert = show.convert.Over(request.convert);
  for (const ShowFile::Slide& slide : show.slides) {
    // The placement given here does not last: BuildSaverFile sets that of the whole show on each
    // job.
    request.slides.push_back({slide.path, slide.convert.Over(request.convert), Placement::kWhole, slide.caption});
  }
}

// Takes the request by value because it rewrites the texts and fills in the captions as it goes.
SaverBuilt BuildSaverFile(SaverRequest request, const SaverBuildEvents& events) {
  ConvertTexts(request, events);
  CheckBeforeConverting(request);
  request.content.captions = SlideCaptionsOf(request, events.warn);

  std::vector<uint8_t> player = ReadFileBytes(request.player);
  uint32_t host_end = 0;
  // The end is checked against the file's size because resize below would otherwise lengthen the
  // player with zeros instead of cutting it.
  if (!ReadHostHeader(player, host_end) || host_end > player.size()) {
    throw std::runtime_error(request.player + ": not a stamped player");
  }
  player.resize(host_end);  // drop a payload packed into it before

  // The title goes first when there is one, so index 0 is the title and slide 1 has index 1;
  // without a title slide 1 has index 0.
  std::vector<PictureJob> jobs;
  if (request.title_path) {
    // A copy, so that the limits of the title area do not reach the slides.
    ConvertOptions title_options = request.convert;
    title_options.fit_width = kTitleWidth;
    title_options.fit_height = kTitleHeight;
    jobs.push_back({*request.title_path, title_options});
  }
  jobs.insert(jobs.end(), request.slides.begin(), request.slides.end());
  // Done after the checks and the player's header, so a request refused by them leaves no new
  // folders behind.
  MakeParentFolders(request.output);
  const Placement placement = request.content.show_options ? request.content.show_options->placement
                                                           : Placement::kClassic;
  for (PictureJob& job : jobs) job.placement = placement;

  // Written record by record as the pictures are ready, so that memory holds
  // only the pictures in hand; put in place only when all went well.
  StagedFile output(request.sign_pkcs12 ? request.output + ".unsigned" : request.output);
  const std::vector<uint8_t> host = StampedHost(player);
  output.Write(host);
  output.Write(LeadingRecords(request.content));
  // Fills the title's place when there is none, so that the first slide's record does not stand
  // there.
  if (!request.title_path) output.Write(NoPictureRecord());
  // The player addresses its file with 32-bit offsets.
  const auto write = [&output](const std::vector<uint8_t>& records) {
    output.Write(records);
    // Asked after each write, so that a show too large stops at the record that crosses the limit
    // and not after the last picture. A total of exactly UINT32_MAX still passes. Throwing here
    // skips the commit.
    if (output.Written() > UINT32_MAX) {
      throw std::runtime_error("the packed file would exceed 4 GiB, which the player cannot address");
    }
  };
  try {
    // Records are appended as this callback is called, so the order of the calls is the order in
    // the file. The total passed to prepared counts the title as well.
    PrepareSlides(
        jobs, request.jobs, request.strict,
        [&](size_t index, PreparedSlide& slide) {
          if (index == 0 && request.title_path) WarnAboutTitle(jobs[0].path, slide);
          write(slide.record);
          if (events.prepared) events.prepared(index, jobs.size(), jobs[index].path, slide);
          // Asked after prepared, so a cancel made while that handler runs takes effect before
          // another record is written.
          if (Cancelled(events)) throw BuildCancelled();
        },
        events.keep_going);
  } catch (...) {
    // A picture given up half-way fails in its own words; the cancel is the cause.
    if (Cancelled(events)) throw BuildCancelled();
    throw;
  }
  // Goes through write as well, so the size limit covers the last records too.
  write(TrailingRecords(request.content));
  if (request.sign_pkcs12) {
    // Signed after the payload is joined, so the signature covers the pictures.
    const char* from_environment = std::getenv("DIASCOPE_SIGN_PASSWORD");
    // A password file comes before the environment variable, and with neither the password is
    // empty.
    const std::string password = request.sign_password_file ? ReadFirstLine(*request.sign_password_file)
                                 : from_environment        ? from_environment
                                                           : "";
    // SignFile works on paths, so the joined file must be complete on disk before it is read.
    output.Close();
    // Signed beside the output, so that a failed signing leaves the saver
    // that was there.
    StagedFile signed_output(request.output);
    // Closed at once because SignFile, not this object, writes the signed file at that path.
    signed_output.Close();
    SignFile(output.PartPath(), signed_output.PartPath(), *request.sign_pkcs12, password);
    // Only the signed file is committed; the ".unsigned" one never is, so it does not take its
    // final name.
    signed_output.Commit();
  } else {
    output.Commit();
  }
  // The second number is what follows the player: with 5,000,000 bytes written and a player of
  // 1,000,000 it is 4,000,000.
  return SaverBuilt{output.Written(), output.Written() - host.size()};
}

}  // namespace diascope
