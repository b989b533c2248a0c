#include <toml++/toml.h>

#include <set>
#include <sstream>
#include <stdexcept>

#include "tools/lib/pack_options.h"
#include "tools/lib/show_file.h"

namespace diascope {

bool ShowFilesAvailable() { return true; }

namespace {

class ShowFileReader {
 public:
  explicit ShowFileReader(std::string path) : path_(std::move(path)) {
    const size_t slash = path_.rfind('/');
    dir_ = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  }

 private:
  [[noreturn]] void Fail(const toml::source_region& where, const std::string& what) const {
    std::ostringstream text;
    text << path_ << ":" << where.begin.line << ":" << where.begin.column << ": " << what;
    throw std::runtime_error(text.str());
  }

  std::string Text(const toml::node& node) const {
    if (const auto* text = node.as_string()) return text->get();
    Fail(node.source(), "a text in quotes is wanted");
  }

  // Relative paths are relative to the show file.
  std::string Path(const toml::node& node) const {
    const std::string path = Text(node);
    if (path.empty()) Fail(node.source(), "an empty path");
    return path[0] == '/' ? path : dir_ + path;
  }

  // A value given as text or as a whole number, read as the command line reads it.
  template <typename Parser>
  auto Parsed(const toml::node& node, Parser parse) const {
    std::string text;
    if (const auto* number = node.as_integer()) {
      text = std::to_string(number->get());
    } else {
      text = Text(node);
    }
    const auto value = parse(text);
    if (!value) Fail(node.source(), "invalid value '" + text + "'");
    return *value;
  }

  int32_t Number(const toml::node& node, int32_t low, int32_t high) const {
    const auto* number = node.as_integer();
    if (!number || number->get() < low || number->get() > high) {
      Fail(node.source(), "a whole number from " + std::to_string(low) + " to " + std::to_string(high) + " is wanted");
    }
    return int32_t(number->get());
  }

  // fit, format and quality; false for any other key.
  bool Conversion(const std::string& key, const toml::node& node, ConvertOverrides& convert) const {
    if (key == "fit") convert.fit = Parsed(node, ParseFit);
    else if (key == "format") convert.format = Parsed(node, ParseSlideFormat);
    else if (key == "quality") convert.quality = Number(node, 1, 100);
    else return false;
    return true;
  }

  std::vector<ShowFile::Slide> Slides(const toml::node& node) const {
    const auto* list = node.as_array();
    if (!list) Fail(node.source(), "slides must be a list");
    std::vector<ShowFile::Slide> slides;
    for (const toml::node& item : *list) {
      ShowFile::Slide slide;
      if (item.is_string()) {
        slide.path = Path(item);
      } else if (const auto* table = item.as_table()) {
        for (const auto& [key, value] : *table) {
          const std::string k(key.str());
          if (k == "path") slide.path = Path(value);
          else if (!Conversion(k, value, slide.convert)) Fail(value.source(), "unknown key '" + k + "' in a slide");
        }
        if (slide.path.empty()) Fail(item.source(), "a slide without a path");
      } else {
        Fail(item.source(), "a slide is a path or a table with a path");
      }
      slides.push_back(std::move(slide));
    }
    return slides;
  }

  std::string path_;
  std::string dir_;

 public:
  ShowFile Read() {
    toml::table root;
    try {
      root = toml::parse_file(path_);
    } catch (const toml::parse_error& e) {
      Fail(e.source(), std::string(e.description()));
    }
    ShowFile show;
    for (const auto& [key, node] : root) {
      const std::string k(key.str());
      if (k == "output") show.output = Path(node);
      else if (k == "player") show.player = Path(node);
      else if (k == "title") show.title = Path(node);
      else if (k == "name") show.name = Text(node);
      else if (k == "url") show.url = Text(node);
      else if (k == "web_jump_key") show.web_jump_key = Parsed(node, ParseKey);
      else if (k == "effect") show.effect = Parsed(node, ParseEffect);
      else if (k == "scaling") show.scaling = Parsed(node, ParseScaling);
      else if (k == "order") show.order = Parsed(node, ParseOrder);
      else if (k == "placement") show.placement = Parsed(node, ParsePlacement);
      else if (k == "transition") show.transition = Number(node, 0, 50);
      else if (k == "sustain") show.sustain = Number(node, 1, 60);
      else if (k == "slides") show.slides = Slides(node);
      else if (!Conversion(k, node, show.convert)) Fail(node.source(), "unknown key '" + k + "'");
    }
    if (show.slides.empty()) Fail(root.source(), "no slides");
    return show;
  }
};

}  // namespace

ShowFile LoadShowFile(const std::string& path) { return ShowFileReader(path).Read(); }

}  // namespace diascope
