/*
 * Writes a ShowFile out as TOML text. SaveShowFile first refuses any text that is not UTF-8, then
 * has ShowFileWriter build the whole document in memory, and passes the bytes to WriteFileBytes
 * last, so a refused text leaves the disk untouched. Settings that are unset are left out, so a
 * reader can tell them from values the author chose. Strings go through Quoted, and paths are
 * first made relative to the folder of the file being written.
 */
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "tools/lib/code_page.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/pack_options.h"
#include "tools/lib/show_file.h"
#include "tools/lib/show_paths.h"

namespace diascope {

namespace {

// A TOML basic string: UTF-8 passes as it is, quotes, backslashes and
// control characters are escaped.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        // The cast matters where char is signed: the UTF-8 byte 0xC3 would be -61 there, count as
        // below 0x20 and be escaped as if it were a control character.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

const char* FormatName(SlideFormat format) {
  switch (format) {
    case SlideFormat::Jpeg: return "jpeg";
    case SlideFormat::Bmp: return "bmp";
    case SlideFormat::Auto: break;
  }
  return "auto";
}

std::string FitText(const std::pair<int32_t, int32_t>& fit) {
  return std::to_string(fit.first) + "x" + std::to_string(fit.second);
}

// key = value entries of the conversion settings that are set.
std::vector<std::string> ConversionEntries(const ConvertOverrides& convert) {
  // Each entry has to be valid both as a line of its own and inside a slide's inline table, since
  // Text uses them in both places.
  std::vector<std::string> entries;
  if (convert.fit) entries.push_back("fit = " + Quoted(FitText(*convert.fit)));
  if (convert.format) entries.push_back("format = " + Quoted(FormatName(*convert.format)));
  if (convert.quality) entries.push_back("quality = " + std::to_string(*convert.quality));
  return entries;
}

// A show file is UTF-8: text that is not would make a file that no reader,
// this one included, takes back.
void RefuseTextNotUtf8(const ShowFile& show, const std::string& path) {
  // The pointers lead into show, not into this vector, so they stay valid as it grows. Null marks
  // an unset text, which the check below passes over.
  std::vector<std::pair<std::string, const std::string*>> texts = {
      {"name", show.name ? &*show.name : nullptr},     {"title", show.title ? &*show.title : nullptr},
      {"url", show.url ? &*show.url : nullptr},        {"output", show.output ? &*show.output : nullptr},
      {"player", show.player ? &*show.player : nullptr},
  };
  for (size_t i = 0; i < show.slides.size(); ++i) {
    // Slides are counted from 1 in messages: index 0 is reported as slide 1.
    texts.push_back({"the path of slide " + std::to_string(i + 1), &show.slides[i].path});
    if (show.slides[i].caption) texts.push_back({"the caption of slide " + std::to_string(i + 1), &*show.slides[i].caption});
  }
  if (show.msi) {
    texts.push_back({"[msi] output", show.msi->output ? &*show.msi->output : nullptr});
    texts.push_back({"[msi] version", show.msi->version ? &*show.msi->version : nullptr});
  }
  for (const auto& [field, text] : texts) {
    if (text && !IsUtf8(*text)) {
      throw std::runtime_error("cannot write " + path + ": " + field + " is not UTF-8 text");
    }
  }
}

class ShowFileWriter {
 public:
  // Made absolute once here, so that Path compares two absolute paths.
  explicit ShowFileWriter(const std::string& path) : folder_(AbsolutePath(FolderOf(path))) {}

  std::string Text(const ShowFile& show) {
    std::ostringstream out;
    const auto line = [&out](const char* key, const std::string& value) { out << key << " = " << value << "\n"; };
    if (show.name) line("name", Quoted(*show.name));
    if (show.title) line("title", Quoted(Path(*show.title)));
    if (show.url) line("url", Quoted(*show.url));
    if (show.web_jump_key) line("web_jump_key", Quoted(KeyText(*show.web_jump_key)));
    if (show.effect) line("effect", Quoted(Name(*show.effect, kEffectNames)));
    if (show.scaling) line("scaling", Quoted(Name(*show.scaling, kScalingNames)));
    // Zero is sequential; any other value is written as random.
    if (show.order) line("order", Quoted(*show.order == 0 ? "sequential" : "random"));
    if (show.transition) line("transition", std::to_string(*show.transition));
    if (show.sustain) line("sustain", std::to_string(*show.sustain));
    if (show.placement) line("placement", Quoted(PlacementName(*show.placement)));
    if (show.monitors) line("monitors", Quoted(MonitorModeName(*show.monitors)));
    if (show.motion) line("motion", Quoted(MotionName(*show.motion)));
    if (show.random_order) line("random_order", Quoted(RandomOrderName(*show.random_order)));
    if (show.pairs) line("pairs", *show.pairs ? "true" : "false");
    if (show.caption) line("caption", Quoted(CaptionSourceName(*show.caption)));
    if (show.caption_corner) line("caption_corner", Quoted(CaptionCornerName(*show.caption_corner)));
    if (show.clock) line("clock", Quoted(ClockFaceName(*show.clock)));
    if (show.clock_monitors) line("clock_monitors", Quoted(ClockMonitorsName(*show.clock_monitors)));
    for (const std::string& entry : ConversionEntries(show.convert)) out << entry << "\n";
    if (show.output) line("output", Quoted(Path(*show.output)));
    if (show.player) line("player", Quoted(Path(*show.player)));
    if (show.code_page) line("codepage", std::to_string(*show.code_page));
    if (show.allow_extra) line("allow_extra", *show.allow_extra ? "true" : "false");
    out << "slides = [\n";
    for (const ShowFile::Slide& slide : show.slides) {
      std::vector<std::string> entries = ConversionEntries(slide.convert);
      if (slide.caption) entries.push_back("caption = " + Quoted(*slide.caption));
      out << "  ";
      // A slide with nothing but a path is written as a bare string; one setting is enough to make
      // it a table, as in { path = "map.png", format = "bmp" }. The table stays on one line, as
      // TOML 1.0 requires of inline tables.
      if (entries.empty()) {
        out << Quoted(Path(slide.path));
      } else {
        out << "{ path = " << Quoted(Path(slide.path));
        for (const std::string& entry : entries) out << ", " << entry;
        out << " }";
      }
      // The comma after the last slide is fine, since TOML arrays allow a trailing one.
      out << ",\n";
    }
    out << "]\n";
    // This has to come last: in TOML, keys after a table header belong to that table, so a
    // top-level key written below it would be read as part of [msi]. It also keeps this output
    // apart from the saver's own.
    if (show.msi) {
      out << "\n[msi]\n";
      if (show.msi->output) line("output", Quoted(Path(*show.msi->output)));
      if (show.msi->version) line("version", Quoted(*show.msi->version));
    }
    return out.str();
  }

 private:
  template <size_t N>
  static std::string Name(uint8_t value, const char* const (&names)[N]) {
    // N is taken from the array itself, so a value past its end is written as a decimal number
    // instead of reading out of bounds.
    return value < N ? names[value] : std::to_string(value);
  }

  // Relative to the file's folder, both taken from the working folder when
  // relative: a path that climbs out of the working folder has no other way
  // of being related.
  std::string Path(const std::string& path) const { return RelativeToFolder(AbsolutePath(path), folder_); }

  std::string folder_;
};

}  // namespace

void SaveShowFile(const ShowFile& show, const std::string& path) {
  // Runs before anything is built or written, so a refusal leaves an earlier file as it was.
  RefuseTextNotUtf8(show, path);
  const std::string text = ShowFileWriter(path).Text(show);
  WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace diascope
