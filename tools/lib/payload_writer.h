#pragma once
// Writes the record chain that the player reads after its own image.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "payload/blob_format.h"
#include "payload/show_options_block.h"
#include "payload/slide_captions_block.h"

namespace diascope {

// Appends one record. With allow_coding the data is stored coded when that is
// strictly shorter; equal sizes always mean uncoded data.
void AppendRecord(std::vector<uint8_t>& out, uint8_t type, const uint8_t* data, size_t size,
                  bool allow_coding = true);
void AppendStringRecord(std::vector<uint8_t>& out, const std::optional<std::string>& text);

struct PictureFile {
  BlobType type = BlobType::None;  // Bitmap or Jpeg
  std::vector<uint8_t> bytes;
};

struct PayloadContent {
  PayloadDefaults defaults;
  std::optional<std::string> name;
  std::optional<PictureFile> title;
  std::vector<PictureFile> slides;
  std::optional<std::string> web_address;
  // Written after the address when set; without it the file is the bare format.
  std::optional<ShowOptions> show_options;
  // One per slide, written after the options when they name a caption source.
  std::vector<SlideCaption> captions;
};

// The records in the player's order: defaults, name, title, slides, end, address,
// then the show options' block.
std::vector<uint8_t> WritePayloadRecords(const PayloadContent& content);

// The same records in pieces, for writing a payload picture by picture:
// defaults and name; a picture's record (or the empty title); end, address
// and options.
std::vector<uint8_t> LeadingRecords(const PayloadContent& content);
std::vector<uint8_t> PictureRecord(const PictureFile& picture);
std::vector<uint8_t> NoPictureRecord();
std::vector<uint8_t> TrailingRecords(const PayloadContent& content);
// The host with its payload offset set to its own size.
std::vector<uint8_t> StampedHost(const std::vector<uint8_t>& host);

// host followed by records, with the payload offset set to the host's size.
// Throws std::runtime_error when the result would not fit 32-bit offsets.
std::vector<uint8_t> JoinHostAndPayload(const std::vector<uint8_t>& host, const std::vector<uint8_t>& records);

}  // namespace diascope
