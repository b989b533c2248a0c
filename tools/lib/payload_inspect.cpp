/*
 * Walks a packed file held in memory: defaults, name, title, slides up to a record of type None,
 * web address, then the optional blocks for show options and captions. A record's place is known
 * only from the stored size of the one before it, so the order is fixed and damage ends the walk.
 * RecordWalker holds the position and appends each record it could read to the PayloadInfo, where
 * InspectPayload then checks its type and adds its text or picture size.
 */
#include "tools/lib/payload_inspect.h"

#include <cstring>
#include <initializer_list>
#include <stdexcept>

#include "payload/expand_blob.h"
#include "platform/bmp_decoder.h"
#include "platform/exception.h"
#include "platform/jpeg_decoder.h"
#include "tools/lib/host_stamp.h"
#include "tools/lib/picture_problem.h"

namespace diascope {
namespace {

// Keeps references to the file and the result, so both must outlive it. The position never passes
// the file's end: InspectPayload checks the starting offset first, and Next moves on only after a
// record has proved to fit.
class RecordWalker {
 public:
  RecordWalker(const std::vector<uint8_t>& file, PayloadInfo& info) : file_(file), info_(info) {
    position_ = info.payload_offset;
  }

  // Reads the next record; false (with info.error set) when it is damaged.
  bool Next(const std::string& role, std::vector<uint8_t>& data) {
    // Compared by subtraction, which cannot wrap because the position is at most the file's size.
    if (file_.size() - position_ < kBlobHeaderSize) return Fail(role + ": the payload ends early");
    uint8_t raw[kBlobHeaderSize];
    std::memcpy(raw, &file_[position_], kBlobHeaderSize);
    const BlobHeader header = ParseBlobHeader(raw);
    RecordInfo record;
    record.role = role;
    record.offset = position_;
    record.type = header.type;
    record.size = header.size;
    record.stored_size = header.stored_size;
    if (header.magic != kBlobMagic) return Fail(role + ": wrong record magic");
    const uint64_t stored_at = position_ + kBlobHeaderSize;
    if (header.stored_size > file_.size() - stored_at) return Fail(role + ": record cut off");
    const uint8_t* stored = &file_[stored_at];
    // Equal sizes mean that the bytes are stored as they are; otherwise they are coded and must be
    // expanded.
    if (header.size == header.stored_size) {
      data.assign(stored, stored + header.stored_size);
    } else {
      // The size comes from the file, so it is held against the most that the stored bytes could
      // expand to before memory is taken for it.
      if (header.size > MaxExpandedSize(header.stored_size)) return Fail(role + ": impossible expanded size");
      data.assign(header.size, 0);
      if (ExpandBlob(stored, header.stored_size, data.data(), data.size()) != int64_t(header.size)) {
        return Fail(role + ": corrupt coded data");
      }
    }
    position_ = stored_at + header.stored_size;
    // Added only once the data is complete, so after a true result records.back() is this record;
    // a damaged one is not listed.
    info_.records.push_back(record);
    return true;
  }

  uint64_t Position() const { return position_; }

 private:
  bool Fail(const std::string& why) {
    info_.error = why;
    return false;
  }

  const std::vector<uint8_t>& file_;
  PayloadInfo& info_;
  uint64_t position_ = 0;
};

// Cuts at the first zero byte; without one, find returns npos and the whole text stays.
std::string StringOf(const std::vector<uint8_t>& data) {
  const std::string bytes(data.begin(), data.end());
  return bytes.substr(0, bytes.find('\0'));
}

// The pixel size from a JPEG's header, or from a whole BMP (its pixels are few).
void MeasurePicture(const std::vector<uint8_t>& data, RecordInfo& record) {
  // An unreadable picture does not end the walk, since the next record can still be found; the
  // reason stays with the record. Other types, such as a title of type None, keep size 0 by 0.
  try {
    if (record.type == uint8_t(BlobType::Jpeg)) {
      const JpegInfo info = ReadJpegHeader(data.data(), data.size());
      record.width = info.width;
      record.height = info.height;
    } else if (record.type == uint8_t(BlobType::Bitmap)) {
      const DecodedBmp bmp = DecodeBmp(data.data(), data.size());
      record.width = bmp.image.width;
      record.height = bmp.image.height;
    }
  } catch (const Exception& e) {
    record.picture_error = PictureProblem(record.type == uint8_t(BlobType::Jpeg) ? "JPEG" : "BMP", e.Message());
  }
}

// The record types the player takes at each place; any other stops it.
bool TypeAllowed(const RecordInfo& record, std::initializer_list<BlobType> allowed, PayloadInfo& info,
                 const char* what) {
  for (BlobType type : allowed) {
    if (record.type == uint8_t(type)) return true;
  }
  // The refused record stays in the list, as Next has already added it.
  info.error = record.role + ": a record of type " + std::to_string(record.type) + " where " + what + " belongs";
  return false;
}

}  // namespace

const char* BlobTypeName(uint8_t type) {
  // The value may come straight from a damaged file; one that matches no case falls through to
  // "invalid".
  switch (BlobType(type)) {
    case BlobType::None:
      return "none";
    case BlobType::String:
      return "string";
    case BlobType::Bitmap:
      return "bitmap";
    case BlobType::Jpeg:
      return "jpeg";
    case BlobType::Defaults:
      return "defaults";
  }
  return "invalid";
}

PayloadInfo InspectPayload(const std::vector<uint8_t>& file) {
  PayloadInfo info;
  info.file_size = file.size();
  if (!ReadHostHeader(file, info.payload_offset)) {
    throw std::runtime_error("not a screen saver made by diascope-pack (it has no player header)");
  }
  if (info.payload_offset > file.size()) {
    info.error = "payload offset lies past the end of the file";
    return info;
  }
  // A player without a payload is no error: the result has no records and an empty error.
  if (info.payload_offset == file.size()) return info;

  RecordWalker walker(file, info);
  std::vector<uint8_t> data;
  const char* const kText = "a text or none";
  const char* const kPicture = "a picture";
  if (!walker.Next("defaults", data)) return info;
  // The size check also covers the copy below, which reads kPayloadDefaultsSize bytes from data.
  if (info.records.back().type != uint8_t(BlobType::Defaults) || data.size() != kPayloadDefaultsSize) {
    info.error = "defaults: not the author's defaults (a record of type 5 and 20 bytes)";
    return info;
  }
  PayloadDefaults defaults;
  std::memcpy(defaults.bytes.data(), data.data(), kPayloadDefaultsSize);
  info.defaults = defaults;
  if (!walker.Next("name", data)) return info;
  if (!TypeAllowed(info.records.back(), {BlobType::String, BlobType::None}, info, kText)) return info;
  info.records.back().text = StringOf(data);
  if (!walker.Next("title", data)) return info;
  if (!TypeAllowed(info.records.back(), {BlobType::Bitmap, BlobType::Jpeg, BlobType::None}, info, kPicture)) {
    return info;
  }
  MeasurePicture(data, info.records.back());
  // Needs no limit of its own: each pass uses up at least a record header, so a missing end record
  // makes Next fail at the end of the file.
  for (int slide = 1;; ++slide) {
    if (!walker.Next("slide " + std::to_string(slide), data)) return info;
    // Valid only within this pass, because the next record added may move the vector's elements.
    RecordInfo& record = info.records.back();
    if (record.type == uint8_t(BlobType::None)) {
      // Next was told to expect a slide: after three slides this record arrives as "slide 4" and
      // is renamed here.
      record.role = "end of slides";
      break;
    }
    if (!TypeAllowed(record, {BlobType::Bitmap, BlobType::Jpeg}, info, kPicture)) return info;
    MeasurePicture(data, record);
  }
  if (!walker.Next("web address", data)) return info;
  if (!TypeAllowed(info.records.back(), {BlobType::String, BlobType::None}, info, kText)) return info;
  info.records.back().text = StringOf(data);
  // Picture errors wait until the chain has been read, so that they hide no later record. The
  // first in file order becomes the error.
  for (const RecordInfo& record : info.records) {
    if (!record.picture_error.empty()) {
      info.error = record.role + ": " + record.picture_error;
      break;
    }
  }
  const size_t after = size_t(walker.Position());
  const size_t left = file.size() - after;
  info.show_options = ParseShowOptions(file.data() + after, left);
  // The block's full length is its fixed header plus the 16-bit count at its byte 5. Without a
  // block the size stays 0 and its bytes count as trailing.
  if (info.show_options) info.show_options_size = kShowOptionsHeaderSize + GetU16(file.data() + after + 5);
  if (info.show_options && info.show_options->caption != CaptionSource::kNone) {
    // The captions start right where the options end, so they can be found only when the options
    // were read.
    const size_t at = after + size_t(info.show_options_size);
    info.captions = ParseSlideCaptions(file.data() + at, file.size() - at);
    if (info.captions) info.captions_size = kSlideCaptionsHeaderSize + GetU32(file.data() + at + 6) + 4;
  }
  info.trailing_bytes = left - info.show_options_size - info.captions_size;
  return info;
}

}  // namespace diascope
