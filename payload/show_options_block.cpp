/*
 * Converts ShowOptions to and from the tagged bytes of the "DsOp" block. The parser settles the
 * header first, then walks the fields with one pointer that moves on by each field's stored size,
 * filling a default-constructed ShowOptions, so an absent field keeps its default. The formatter
 * works the other way round, fields before header, because the header carries their total length.
 * Neither keeps state between calls.
 */
#include "payload/show_options_block.h"

#include <cstring>

#include "payload/blob_format.h"

namespace diascope {
namespace {

// A one-byte field of an enum: false when given twice or of another size; a
// value past `last` (a later player's) leaves the default.
template <typename Enum>
bool TakeEnum(const uint8_t* value, size_t value_size, bool& seen, Enum last, Enum& out) {
  if (seen || value_size != 1) return false;
  // Set before the value is judged, so a second copy of the field is refused even when the first
  // held an unknown value. With `last` = 2, a value of 2 is stored and 3 leaves `out` alone; both
  // return true.
  seen = true;
  if (value[0] <= uint8_t(last)) out = Enum(value[0]);
  return true;
}

}  // namespace

std::optional<ShowOptions> ParseShowOptions(const uint8_t* data, size_t size) {
  if (size < kShowOptionsHeaderSize || std::memcmp(data, kShowOptionsMagic, sizeof kShowOptionsMagic) != 0) {
    return std::nullopt;
  }
  if (data[4] != kShowOptionsVersion) return std::nullopt;
  const size_t length = GetU16(data + 5);
  // The subtraction cannot wrap, since size is at least the header's 7 bytes here. With size 20, a
  // length of 13 passes and 14 is refused.
  if (length > kShowOptionsMaxFields || length > size - kShowOptionsHeaderSize) return std::nullopt;

  ShowOptions options;
  // A field given with its default value looks the same in `options` as an absent one, so
  // duplicates need flags of their own.
  bool seen_placement = false, seen_monitors = false, seen_motion = false, seen_order = false,
       seen_pairs = false, seen_caption = false, seen_corner = false, seen_clock = false,
       seen_clock_monitors = false;
  const uint8_t* field = data + kShowOptionsHeaderSize;
  const uint8_t* const end = field + length;
  while (field != end) {
    // One byte left over cannot hold both id and size. `field` never passes `end`, so the
    // difference is not negative.
    if (end - field < 2) return std::nullopt;
    const uint8_t id = field[0];
    const size_t value_size = field[1];
    const uint8_t* value = field + 2;
    if (size_t(end - value) < value_size) return std::nullopt;
    if (id == kFieldPlacement) {
      // Not TakeEnum: here an unknown value refuses the block instead of leaving the default. The
      // size is tested before value[0] is read, because an empty field at the end of the block has
      // no byte there.
      if (seen_placement || value_size != 1 || value[0] > uint8_t(Placement::kWhole)) return std::nullopt;
      seen_placement = true;
      options.placement = Placement(value[0]);
    } else if (id == kFieldMonitors) {
      if (!TakeEnum(value, value_size, seen_monitors, MonitorMode::kEach, options.monitors)) return std::nullopt;
    } else if (id == kFieldMotion) {
      if (!TakeEnum(value, value_size, seen_motion, Motion::kSmooth, options.motion)) return std::nullopt;
    } else if (id == kFieldOrder) {
      if (!TakeEnum(value, value_size, seen_order, RandomOrder::kShuffle, options.random_order)) return std::nullopt;
    } else if (id == kFieldPairs) {
      if (seen_pairs || value_size != 1) return std::nullopt;
      seen_pairs = true;
      // Only 1 turns pairs on; 2, for example, reads as off and is not an error.
      options.portrait_pairs = value[0] == 1;
    } else if (id == kFieldCaption) {
      if (!TakeEnum(value, value_size, seen_caption, CaptionSource::kName, options.caption)) return std::nullopt;
    } else if (id == kFieldCaptionCorner) {
      if (!TakeEnum(value, value_size, seen_corner, CaptionCorner::kTopRight, options.caption_corner)) {
        return std::nullopt;
      }
    } else if (id == kFieldClock) {
      if (!TakeEnum(value, value_size, seen_clock, ClockFace::kDateTime, options.clock)) return std::nullopt;
    } else if (id == kFieldClockMonitors) {
      if (!TakeEnum(value, value_size, seen_clock_monitors, ClockMonitors::kPrimary, options.clock_monitors)) {
        return std::nullopt;
      }
    }
    // Unknown ids match no branch and are stepped over here. Even an empty value moves the pointer
    // past its two leading bytes, so the loop ends.
    field = value + value_size;
  }
  return options;
}

std::vector<uint8_t> FormatShowOptions(const ShowOptions& options) {
  // These five go out whether or not they are defaults: 15 bytes of fields, hence a 22-byte block
  // for default options.
  std::vector<uint8_t> fields = {kFieldPlacement, 1, uint8_t(options.placement),   kFieldMonitors, 1,
                                 uint8_t(options.monitors),  kFieldMotion,    1, uint8_t(options.motion),
                                 kFieldOrder,                1,               uint8_t(options.random_order),
                                 kFieldPairs,                1,               uint8_t(options.portrait_pairs ? 1 : 0)};
  // Options read from any block are written back as they were read.
  if (options.caption != CaptionSource::kNone || options.caption_corner != CaptionCorner::kBottomRight) {
    // Written as a pair even when just one of the two differs. With the clock pair as well, the
    // fields reach 27 bytes, far under the limit the parser sets.
    fields.insert(fields.end(), {kFieldCaption, 1, uint8_t(options.caption), kFieldCaptionCorner, 1,
                                 uint8_t(options.caption_corner)});
  }
  if (options.clock != ClockFace::kNone || options.clock_monitors != ClockMonitors::kEvery) {
    fields.insert(fields.end(),
                  {kFieldClock, 1, uint8_t(options.clock), kFieldClockMonitors, 1, uint8_t(options.clock_monitors)});
  }
  std::vector<uint8_t> out(kShowOptionsMagic, kShowOptionsMagic + sizeof kShowOptionsMagic);
  out.push_back(kShowOptionsVersion);
  // Grows the 5 bytes so far to 7; the length's two bytes must exist before PutU16 writes at
  // offset 5.
  out.resize(kShowOptionsHeaderSize);
  PutU16(&out[5], uint16_t(fields.size()));
  out.insert(out.end(), fields.begin(), fields.end());
  return out;
}

}  // namespace diascope
