/*
 * Reads a show file from TOML into a ShowFile. LoadShowFile makes a ShowFileReader for one path;
 * Read parses the bytes, walks the top-level keys and hands each value to a helper that checks its
 * kind and range. Slides and Msi walk their nested tables the same way. Each key travels as an
 * Entry carrying its source position, so that a helper which refuses a value can throw a
 * UsageError pointing at the place in the file. Checks that involve several keys wait until the
 * walk is over.
 */
#include <toml++/toml.h>

#include <sstream>
#include <string_view>
#include <stdexcept>

#include "tools/lib/file_bytes.h"
#include "tools/lib/file_system.h"
#include "tools/lib/msi_package.h"
#include "tools/lib/pack_options.h"
#include "tools/lib/show_file.h"
#include "tools/lib/show_paths.h"
#include "tools/lib/usage_error.h"

namespace diascope {

namespace {

// These lists feed the suggestion for a misspelt key; they do not decide what is accepted, which
// the comparisons in Read, Conversion, Slides and Msi do. A new key belongs in both places, or it
// works but is not suggested.
const std::vector<std::string> kKeys = {"name",       "title",   "url",      "web_jump_key", "effect",
                                        "scaling",    "order",   "transition", "sustain",    "fit",
                                        "format",     "quality", "output",   "player",       "codepage",
                                        "allow_extra", "placement", "monitors", "motion",    "random_order",
                                        "pairs",      "slides",  "msi", "caption", "caption_corner", "clock",
                                        "clock_monitors"};
const std::vector<std::string> kSlideKeys = {"path", "fit", "format", "quality", "caption"};
const std::vector<std::string> kMsiKeys = {"output", "version"};

class ShowFileReader {
 public:
  // dir_ is computed from the member path_, not from the moved-from parameter, so path_ has to
  // stay declared before dir_.
  explicit ShowFileReader(std::string path) : path_(std::move(path)), dir_(FolderOf(path_)) {}

 private:
  // A key, where it stands, and its value.
  struct Entry {
    std::string key;
    toml::source_region where;
    // Refers into the parsed tree, so an Entry must not outlive the root table held in Read.
    const toml::node& node;
  };

  [[noreturn]] void Fail(const toml::source_region& where, const std::string& what) const {
    std::ostringstream text;
    text << path_ << ":" << where.begin.line << ":" << where.begin.column << ": " << what;
    throw UsageError(text.str());
  }
  [[noreturn]] void Expecting(const Entry& entry, const std::string& expected) const {
    Fail(entry.where, entry.key + ": " + expected);
  }

  // where is a phrase added after the key, such as " in a slide", and is empty at the top level.
  [[noreturn]] void Unknown(const Entry& entry, const std::vector<std::string>& keys, const char* where) const {
    const std::string nearest = NearestName(entry.key, keys);
    Fail(entry.where, "unknown key '" + entry.key + "'" + where +
                          (nearest.empty() ? "" : "; did you mean '" + nearest + "'?"));
  }

  std::string Text(const Entry& entry) const {
    if (const auto* text = entry.node.as_string()) return text->get();
    Expecting(entry, "expected a text in quotes");
  }

  // Relative paths are relative to the show file.
  std::string Path(const Entry& entry) const {
    const std::string path = Text(entry);
    if (path.empty()) Expecting(entry, "expected a path, not an empty text");
    return ResolveInFolder(dir_, path);
  }

  // A value given as text or as a whole number, read as the command line reads it.
  template <typename Parser>
  auto Parsed(const Entry& entry, Parser parse, ValueKind kind) const {
    // A value that is neither an integer nor a string leaves this empty, so the parser has to turn
    // down empty text for the error below to be raised.
    std::string text;
    if (const auto* number = entry.node.as_integer()) {
      // codepage = 1252 and codepage = "1252" thus reach the parser as the same text.
      text = std::to_string(number->get());
    } else if (const auto* string = entry.node.as_string()) {
      text = string->get();
    }
    const auto value = parse(text);
    if (!value) Expecting(entry, Expected(kind));
    return *value;
  }

  // The range is tested on TOML's 64-bit value before it is narrowed: 4294967297 is refused for
  // quality instead of wrapping to 1. A float such as 20.0 is refused too, as it is not an integer
  // node.
  int32_t Number(const Entry& entry, int32_t low, int32_t high, ValueKind kind) const {
    const auto* number = entry.node.as_integer();
    if (!number || number->get() < low || number->get() > high) Expecting(entry, Expected(kind));
    return int32_t(number->get());
  }

  bool Boolean(const Entry& entry) const {
    const auto* value = entry.node.as_boolean();
    if (!value) Expecting(entry, "expected true or false");
    return value->get();
  }

  // fit, format and quality; false for any other key.
  bool Conversion(const Entry& entry, ConvertOverrides& convert) const {
    // Serves both the top level and the slide tables. A bad value throws from Parsed or Number, so
    // true means the setting was stored.
    if (entry.key == "fit") convert.fit = Parsed(entry, ParseFit, ValueKind::Fit);
    else if (entry.key == "format") convert.format = Parsed(entry, ParseSlideFormat, ValueKind::Format);
    else if (entry.key == "quality") convert.quality = Number(entry, 1, 100, ValueKind::Quality);
    else return false;
    return true;
  }

  // Keeps the slides in the order of the list. An item is either a bare path or a table, and
  // [[slides]] tables arrive here as an array of tables as well.
  std::vector<ShowFile::Slide> Slides(const Entry& entry) const {
    const auto* list = entry.node.as_array();
    if (!list) Expecting(entry, "expected a list such as [\"photo.jpg\", { path = \"map.png\", fit = \"1920x1080\" }]");
    std::vector<ShowFile::Slide> slides;
    for (const toml::node& item : *list) {
      ShowFile::Slide slide;
      // Named after the list but placed at the item, so an error points at the slide at fault and
      // not at the start of the list.
      const Entry slide_entry{"slides", item.source(), item};
      if (item.is_string()) {
        slide.path = Path(slide_entry);
      } else if (const auto* table = item.as_table()) {
        for (const auto& [key, value] : *table) {
          const Entry field{std::string(key.str()), key.source(), value};
          if (field.key == "path") slide.path = Path(field);
          else if (field.key == "caption") slide.caption = Text(field);
          else if (!Conversion(field, slide.convert)) Unknown(field, kSlideKeys, " in a slide");
        }
        // Path has already refused an empty text, so this catches a table that has no path key.
        if (slide.path.empty()) Expecting(slide_entry, "a slide without a path; expected { path = \"photo.jpg\" }");
      } else {
        Expecting(slide_entry, "expected a path in quotes or a table with a path");
      }
      slides.push_back(std::move(slide));
    }
    return slides;
  }

  // The package built beside the saver: [msi] with its output and version.
  ShowFile::Msi Msi(const Entry& entry) const {
    const auto* table = entry.node.as_table();
    if (!table) Expecting(entry, "expected a table such as [msi] output = \"Harbour.msi\"");
    // Both keys are optional: an empty [msi] table still yields a package, with output and version
    // unset.
    ShowFile::Msi msi;
    for (const auto& [key, value] : *table) {
      const Entry field{std::string(key.str()), key.source(), value};
      if (field.key == "output") {
        msi.output = Path(field);
      } else if (field.key == "version") {
        // The parser's optional is stored first and tested next, so a refused version throws and
        // cannot pass for a missing one.
        msi.version = ParseMsiVersion(Text(field));
        if (!msi.version) Expecting(field, "expected X.Y.Z with X and Y 0..255 and Z 0..65535");
      } else {
        Unknown(field, kMsiKeys, " in [msi]");
      }
    }
    return msi;
  }

  std::string path_;
  std::string dir_;

 public:
  ShowFile Read() {
    // Anything but a file, such as a folder, is refused as a std::runtime_error; faults in the
    // text itself become UsageError.
    if (KindOf(path_) != PathKind::File) throw std::runtime_error("cannot read the show file " + path_);
    toml::table root;
    try {
      // Read as the other files are, so that any path the tools open opens here.
      const std::vector<uint8_t> bytes = ReadFileBytes(path_);
      // The parsed tree owns its strings, so bytes may go when the try block ends. Syntax errors
      // are rethrown through Fail to give them the same PATH:LINE:COLUMN form as the reader's own.
      root = toml::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path_);
    } catch (const toml::parse_error& e) {
      Fail(e.source(), std::string(e.description()));
    }
    ShowFile show;
    // Set together with show.effect, which is why the check after the loop may dereference it once
    // show.effect is known to be set.
    std::optional<toml::source_region> effect_at;
    // The branches must not depend on the order of keys, as toml++ walks a table in its own sorted
    // order and not in that of the file.
    for (const auto& [key, node] : root) {
      const Entry entry{std::string(key.str()), key.source(), node};
      const std::string& k = entry.key;
      if (k == "output") show.output = Path(entry);
      else if (k == "player") show.player = Path(entry);
      else if (k == "title") show.title = Path(entry);
      else if (k == "name") show.name = Text(entry);
      else if (k == "url") show.url = Text(entry);
      else if (k == "web_jump_key") show.web_jump_key = Parsed(entry, ParseKey, ValueKind::Key);
      else if (k == "effect") {
        show.effect = Parsed(entry, ParseEffect, ValueKind::Effect);
        effect_at = entry.where;
      }
      else if (k == "scaling") show.scaling = Parsed(entry, ParseScaling, ValueKind::Scaling);
      else if (k == "order") show.order = Parsed(entry, ParseOrder, ValueKind::Order);
      else if (k == "placement") show.placement = Parsed(entry, ParsePlacement, ValueKind::Placement);
      else if (k == "monitors") show.monitors = Parsed(entry, ParseMonitorMode, ValueKind::Monitors);
      else if (k == "motion") show.motion = Parsed(entry, ParseMotion, ValueKind::Motion);
      else if (k == "random_order") show.random_order = Parsed(entry, ParseRandomOrder, ValueKind::RandomOrder);
      else if (k == "caption") show.caption = Parsed(entry, ParseCaptionSource, ValueKind::Caption);
      else if (k == "caption_corner") show.caption_corner = Parsed(entry, ParseCaptionCorner, ValueKind::CaptionCorner);
      else if (k == "clock") show.clock = Parsed(entry, ParseClockFace, ValueKind::Clock);
      else if (k == "clock_monitors") show.clock_monitors = Parsed(entry, ParseClockMonitors, ValueKind::ClockMonitors);
      else if (k == "transition") show.transition = Number(entry, 0, 50, ValueKind::Transition);
      else if (k == "sustain") show.sustain = Number(entry, 1, 60, ValueKind::Sustain);
      else if (k == "codepage") show.code_page = Parsed(entry, ParseCodePage, ValueKind::CodePage);
      else if (k == "allow_extra") show.allow_extra = Boolean(entry);
      else if (k == "pairs") show.pairs = Boolean(entry);
      else if (k == "slides") show.slides = Slides(entry);
      else if (k == "msi") show.msi = Msi(entry);
      else if (!Conversion(entry, show.convert)) Unknown(entry, kKeys, "");
    }
    // Without a motion key the show is smooth, as the packer writes it.
    if (show.effect && show.motion) {
      // Done after the loop because it needs both keys. The error is placed at effect, even if
      // motion was the key the author changed last.
      const std::string problem = EffectMotionProblem(*show.effect, *show.motion);
      if (!problem.empty()) Fail(*effect_at, "effect: " + problem + " (motion = \"smooth\")");
    }
    // Catches a missing slides key and an empty list alike.
    if (show.slides.empty()) Fail(root.source(), "slides: none listed; expected slides = [\"photo.jpg\", ...]");
    return show;
  }
};

}  // namespace

ShowFile LoadShowFile(const std::string& path) { return ShowFileReader(path).Read(); }

}  // namespace diascope
