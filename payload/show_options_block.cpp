#include "payload/show_options_block.h"

#include <cstring>

#include "payload/blob_format.h"

namespace diascope {

std::optional<ShowOptions> ParseShowOptions(const uint8_t* data, size_t size) {
  if (size < kShowOptionsHeaderSize || std::memcmp(data, kShowOptionsMagic, sizeof kShowOptionsMagic) != 0) {
    return std::nullopt;
  }
  if (data[4] != kShowOptionsVersion) return std::nullopt;
  const size_t length = GetU16(data + 5);
  if (length > kShowOptionsMaxFields || length > size - kShowOptionsHeaderSize) return std::nullopt;

  ShowOptions options;
  bool seen_placement = false, seen_monitors = false, seen_motion = false, seen_caption = false,
       seen_corner = false;
  const uint8_t* field = data + kShowOptionsHeaderSize;
  const uint8_t* const end = field + length;
  while (field != end) {
    if (end - field < 2) return std::nullopt;
    const uint8_t id = field[0];
    const size_t value_size = field[1];
    const uint8_t* value = field + 2;
    if (size_t(end - value) < value_size) return std::nullopt;
    if (id == kFieldPlacement) {
      if (seen_placement || value_size != 1 || value[0] > uint8_t(Placement::kWhole)) return std::nullopt;
      seen_placement = true;
      options.placement = Placement(value[0]);
    } else if (id == kFieldMonitors) {
      if (seen_monitors || value_size != 1) return std::nullopt;
      seen_monitors = true;
      if (value[0] <= uint8_t(MonitorMode::kEach)) options.monitors = MonitorMode(value[0]);
    } else if (id == kFieldMotion) {
      if (seen_motion || value_size != 1) return std::nullopt;
      seen_motion = true;
      if (value[0] <= uint8_t(Motion::kSmooth)) options.motion = Motion(value[0]);
    } else if (id == kFieldCaption) {
      if (seen_caption || value_size != 1) return std::nullopt;
      seen_caption = true;
      if (value[0] <= uint8_t(CaptionSource::kName)) options.caption = CaptionSource(value[0]);
    } else if (id == kFieldCaptionCorner) {
      if (seen_corner || value_size != 1) return std::nullopt;
      seen_corner = true;
      if (value[0] <= uint8_t(CaptionCorner::kTopRight)) options.caption_corner = CaptionCorner(value[0]);
    }
    field = value + value_size;
  }
  return options;
}

std::vector<uint8_t> FormatShowOptions(const ShowOptions& options) {
  std::vector<uint8_t> fields = {kFieldPlacement, 1, uint8_t(options.placement), kFieldMonitors, 1,
                                 uint8_t(options.monitors),  kFieldMotion,    1, uint8_t(options.motion)};
  if (options.caption != CaptionSource::kNone) {
    fields.insert(fields.end(), {kFieldCaption, 1, uint8_t(options.caption), kFieldCaptionCorner, 1,
                                 uint8_t(options.caption_corner)});
  }
  std::vector<uint8_t> out(kShowOptionsMagic, kShowOptionsMagic + sizeof kShowOptionsMagic);
  out.push_back(kShowOptionsVersion);
  out.resize(kShowOptionsHeaderSize);
  PutU16(&out[5], uint16_t(fields.size()));
  out.insert(out.end(), fields.begin(), fields.end());
  return out;
}

}  // namespace diascope
