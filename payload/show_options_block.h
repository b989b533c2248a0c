#pragma once
// Show options that only this player reads, kept in a block after the payload's
// last record where a player of the bare format never looks.
//
//   "DsOp"      4 bytes, the block's magic
//   version     1 byte, kShowOptionsVersion
//   length      2 bytes, little-endian: the bytes of fields that follow
//   fields      each: id (1 byte), size (1 byte), size bytes of value
//
// A field whose id this player does not know is skipped, so later fields do not
// break it. Bytes after the fields (a signature) are not the block's. Anything
// else that does not hold (magic, version, a length past the bytes there or
// above kShowOptionsMaxFields, a field running past the length, a known field
// of the wrong size, a placement of an unknown value, a field given twice) and
// the whole block is ignored: the show plays with the default options. A
// monitor mode of an unknown value (one a later player may add) plays as
// kPrimary, a motion or a random order of an unknown value as kClassic,
// portrait pairs of an unknown value as off, a caption source of an unknown
// value as kNone, a corner of an unknown value as kBottomRight, a clock of an
// unknown value as kNone and its monitors as kEvery; each leaves the other
// fields in force. The caption and clock fields are written only when they
// differ from the defaults, so a show without them keeps its earlier bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace diascope {

// How a slide is placed on the screen.
enum class Placement : uint8_t {
  kClassic = 0,  // larger pictures from the top-left corner at their own size
  kWhole = 1,    // every picture seen whole
};

// What the monitors other than the primary one show in the full-screen run.
enum class MonitorMode : uint8_t {
  kPrimary = 0,  // only the primary monitor plays; the others stay black
  kSame = 1,     // every monitor shows the same slide at the same moment
  kEach = 2,     // every monitor runs a show of its own
};

// How transitions move.
enum class Motion : uint8_t {
  kClassic = 0,  // the effects' own timed steps, as every file without the field plays
  kSmooth = 1,   // every effect drawn at the display's pace
};

// How random order (the settings' own choice) picks the next slide.
enum class RandomOrder : uint8_t {
  kClassic = 0,  // any slide but the one on show, as every file without the field plays
  kShuffle = 1,  // dealt like a deck: every slide once a round, each round anew
};

// Where the slides' captions come from; the texts and dates themselves are in
// the captions' block after this one (payload/slide_captions_block.h).
enum class CaptionSource : uint8_t {
  kNone = 0,
  kText = 1,  // the author's own text for each slide
  kDate = 2,  // the date the photo was taken, formatted by the viewer's system
  kName = 3,  // the picture's file name without its extension
};

enum class CaptionCorner : uint8_t {
  kBottomRight = 0,
  kBottomLeft = 1,
  kTopLeft = 2,
  kTopRight = 3,
};

// A clock on the screen: the viewer's own time (and date) from the system.
enum class ClockFace : uint8_t {
  kNone = 0,
  kTime = 1,
  kDateTime = 2,
};

enum class ClockMonitors : uint8_t {
  kEvery = 0,
  kPrimary = 1,
};

struct ShowOptions {
  Placement placement = Placement::kClassic;
  MonitorMode monitors = MonitorMode::kPrimary;
  Motion motion = Motion::kClassic;
  RandomOrder random_order = RandomOrder::kClassic;
  // Two portrait slides in a row shown side by side on a landscape monitor.
  bool portrait_pairs = false;
  CaptionSource caption = CaptionSource::kNone;
  CaptionCorner caption_corner = CaptionCorner::kBottomRight;
  ClockFace clock = ClockFace::kNone;
  ClockMonitors clock_monitors = ClockMonitors::kEvery;
  bool operator==(const ShowOptions& o) const {
    return placement == o.placement && monitors == o.monitors && motion == o.motion &&
           random_order == o.random_order && portrait_pairs == o.portrait_pairs && caption == o.caption &&
           caption_corner == o.caption_corner && clock == o.clock && clock_monitors == o.clock_monitors;
  }
  bool operator!=(const ShowOptions& o) const { return !(*this == o); }
};

constexpr uint8_t kShowOptionsMagic[4] = {'D', 's', 'O', 'p'};
constexpr uint8_t kShowOptionsVersion = 1;
constexpr size_t kShowOptionsHeaderSize = 7;
constexpr size_t kShowOptionsMaxFields = 1024;
// The most bytes a reader needs to look at.
constexpr size_t kShowOptionsMaxSize = kShowOptionsHeaderSize + kShowOptionsMaxFields;

enum ShowOptionField : uint8_t {
  kFieldPlacement = 1,
  kFieldMonitors = 2,
  kFieldMotion = 3,
  kFieldOrder = 4,
  kFieldPairs = 5,
  kFieldCaption = 6,
  kFieldCaptionCorner = 7,
  kFieldClock = 8,
  kFieldClockMonitors = 9,
};

// The options in the bytes that follow the last record; nullopt when there is
// no usable block there.
std::optional<ShowOptions> ParseShowOptions(const uint8_t* data, size_t size);

std::vector<uint8_t> FormatShowOptions(const ShowOptions& options);

}  // namespace diascope
