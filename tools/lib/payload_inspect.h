#pragma once
// Walks a packed file's records in the player's order, for `diascope-pack inspect`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "payload/blob_format.h"
#include "payload/show_options_block.h"
#include "payload/slide_captions_block.h"

namespace diascope {

struct RecordInfo {
  std::string role;  // "defaults", "name", "title", "slide 3", "end of slides", "web address"
  uint64_t offset = 0;
  uint8_t type = 0;
  uint32_t size = 0;
  uint32_t stored_size = 0;
  std::string text;  // a string record's text
  // A picture record's size in pixels, or why its picture cannot be read.
  int width = 0;
  int height = 0;
  std::string picture_error;
};

struct PayloadInfo {
  uint32_t payload_offset = 0;
  uint64_t file_size = 0;
  std::vector<RecordInfo> records;
  std::optional<PayloadDefaults> defaults;
  // The block after the address, as the player reads it; its size is not
  // counted in trailing_bytes.
  std::optional<ShowOptions> show_options;
  uint64_t show_options_size = 0;
  // The captions' block after the options, when they name a caption source
  // and it reads; its size is not counted in trailing_bytes either.
  std::optional<std::vector<SlideCaption>> captions;
  uint64_t captions_size = 0;
  uint64_t trailing_bytes = 0;
  std::string error;  // empty when the whole chain read cleanly
};

// Never throws for damaged content: what was read stays listed and error says why
// the walk stopped. Throws std::runtime_error only when the file is not a host,
// saying that it is not a saver made by this packer.
PayloadInfo InspectPayload(const std::vector<uint8_t>& file);

const char* BlobTypeName(uint8_t type);

}  // namespace diascope
