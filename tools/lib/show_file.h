#pragma once
// A show file: the name, title picture, web address, web-jump key, the
// author's defaults and the slides of a screen saver, kept in TOML so that an
// author can rebuild the saver. Paths in it are relative to the file.
//
//   name = "Harbour"                 title = "title.png"
//   url = "http://example.com/"      web_jump_key = "F12"
//   effect = "wipe-left-right"       scaling = "scale-to-fit"
//   order = "sequential"             transition = 20     sustain = 8
//   placement = "whole"              monitors = "each"   motion = "smooth"
//   random_order = "shuffle"         pairs = true
//   caption = "text"                 caption_corner = "bottom-right"
//   clock = "time"                   clock_monitors = "every"
//   fit = "1920x1080"                format = "auto"     quality = 90
//   output = "Harbour.exe"           player = "diascope.exe"
//   codepage = 1252                  allow_extra = false
//   slides = ["a.jpg", { path = "map.png", format = "bmp", caption = "Pier" }]
//   [msi]                            # also a Windows Installer package
//   output = "Harbour.msi"           version = "1.2.0"
//
// Slides may also be [[slides]] tables; a slide's fit, format and quality
// override the file's. Paths may use / or \ and a drive letter.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "payload/show_options_block.h"
#include "tools/lib/picture_convert.h"

namespace diascope {

struct ConvertOverrides {
  std::optional<std::pair<int32_t, int32_t>> fit;
  std::optional<SlideFormat> format;
  std::optional<int32_t> quality;
  ConvertOptions Over(ConvertOptions base) const;
  bool operator==(const ConvertOverrides& o) const { return fit == o.fit && format == o.format && quality == o.quality; }
};

struct ShowFile {
  std::optional<std::string> output, player, name, title, url;
  std::optional<int16_t> web_jump_key;
  std::optional<uint8_t> effect, scaling, order;
  std::optional<int32_t> transition, sustain, code_page;
  std::optional<bool> allow_extra;
  std::optional<Placement> placement;
  std::optional<MonitorMode> monitors;
  std::optional<Motion> motion;
  std::optional<RandomOrder> random_order;
  std::optional<bool> pairs;  // portrait pairs
  std::optional<CaptionSource> caption;
  std::optional<CaptionCorner> caption_corner;
  std::optional<ClockFace> clock;
  std::optional<ClockMonitors> clock_monitors;
  ConvertOverrides convert;
  struct Slide {
    std::string path;
    ConvertOverrides convert;
    std::optional<std::string> caption = std::nullopt;  // the author's own text, UTF-8
    bool operator==(const Slide& o) const { return path == o.path && convert == o.convert && caption == o.caption; }
  };
  std::vector<Slide> slides;
  struct Msi {
    std::optional<std::string> output, version;
    bool operator==(const Msi& o) const { return output == o.output && version == o.version; }
  };
  std::optional<Msi> msi;
  bool operator==(const ShowFile& o) const;
};

// Throws UsageError("PATH:LINE:COLUMN: what") for a file that is not TOML, a
// key this format does not have (naming the nearest one), a value of the
// wrong kind (at its key, with what is expected), or an effect that the file's
// classic motion would play as Cut; std::runtime_error when the file cannot
// be read.
ShowFile LoadShowFile(const std::string& path);

// Writes `show` as a file that LoadShowFile reads back equal: every key that
// is set, slides with their own fit, format and quality, and paths relative to
// the file's folder (with ".." where need be; as they are on another drive).
// Written
// beside it as PATH.part and renamed over it, so a failed write leaves an
// earlier file whole. Throws std::runtime_error naming the path and the
// system's reason, or the first text that is not UTF-8 (then nothing is
// written).
void SaveShowFile(const ShowFile& show, const std::string& path);

}  // namespace diascope
