#include "tools/lib/payload_inspect.h"

#include <cstring>
#include <stdexcept>

#include "payload/expand_blob.h"
#include "tools/lib/host_stamp.h"

namespace diascope {
namespace {

class RecordWalker {
 public:
  RecordWalker(const std::vector<uint8_t>& file, PayloadInfo& info) : file_(file), info_(info) {
    position_ = info.payload_offset;
  }

  // Reads the next record; false (with info.error set) when it is damaged.
  bool Next(const std::string& role, std::vector<uint8_t>& data) {
    if (file_.size() - position_ < kBlobHeaderSize) return Fail(role + ": the payload ends early");
    uint8_t raw[kBlobHeaderSize];
    std::memcpy(raw, &file_[position_], kBlobHeaderSize);
    const BlobHeader header = ParseBlobHeader(raw);
    RecordInfo record{role, position_, header.type, header.size, header.stored_size, {}};
    if (header.magic != kBlobMagic) return Fail(role + ": wrong record magic");
    const uint64_t stored_at = position_ + kBlobHeaderSize;
    if (header.stored_size > file_.size() - stored_at) return Fail(role + ": record cut off");
    const uint8_t* stored = &file_[stored_at];
    if (header.size == header.stored_size) {
      data.assign(stored, stored + header.stored_size);
    } else {
      if (header.size > MaxExpandedSize(header.stored_size)) return Fail(role + ": impossible expanded size");
      data.assign(header.size, 0);
      if (ExpandBlob(stored, header.stored_size, data.data(), data.size()) != int64_t(header.size)) {
        return Fail(role + ": corrupt coded data");
      }
    }
    position_ = stored_at + header.stored_size;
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

std::string StringOf(const std::vector<uint8_t>& data) {
  const std::string bytes(data.begin(), data.end());
  return bytes.substr(0, bytes.find('\0'));
}

}  // namespace

const char* BlobTypeName(uint8_t type) {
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
  if (!ReadHostHeader(file, info.payload_offset)) throw std::runtime_error("not a player file (no host header)");
  if (info.payload_offset > file.size()) {
    info.error = "payload offset lies past the end of the file";
    return info;
  }
  if (info.payload_offset == file.size()) return info;

  RecordWalker walker(file, info);
  std::vector<uint8_t> data;
  if (!walker.Next("defaults", data)) return info;
  if (info.records.back().type == uint8_t(BlobType::Defaults) && data.size() == kPayloadDefaultsSize) {
    PayloadDefaults defaults;
    std::memcpy(defaults.bytes.data(), data.data(), kPayloadDefaultsSize);
    info.defaults = defaults;
  }
  if (!walker.Next("name", data)) return info;
  info.records.back().text = StringOf(data);
  if (!walker.Next("title", data)) return info;
  for (int slide = 1;; ++slide) {
    if (!walker.Next("slide " + std::to_string(slide), data)) return info;
    if (info.records.back().type == uint8_t(BlobType::None)) {
      info.records.back().role = "end of slides";
      break;
    }
  }
  if (!walker.Next("web address", data)) return info;
  info.records.back().text = StringOf(data);
  const size_t after = size_t(walker.Position());
  const size_t left = file.size() - after;
  info.show_options = ParseShowOptions(file.data() + after, left);
  if (info.show_options) info.show_options_size = kShowOptionsHeaderSize + GetU16(file.data() + after + 5);
  info.trailing_bytes = left - info.show_options_size;
  return info;
}

}  // namespace diascope
