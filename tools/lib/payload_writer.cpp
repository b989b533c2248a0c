#include "tools/lib/payload_writer.h"

#include <stdexcept>

#include "tools/lib/blob_coder.h"
#include "tools/lib/host_stamp.h"

namespace diascope {

namespace {

void AppendStored(std::vector<uint8_t>& out, uint8_t type, size_t size, const uint8_t* stored, size_t stored_size) {
  uint8_t raw[kBlobHeaderSize];
  FormatBlobHeader(BlobHeader{kBlobMagic, type, uint32_t(size), uint32_t(stored_size)}, raw);
  out.insert(out.end(), raw, raw + kBlobHeaderSize);
  if (stored_size) out.insert(out.end(), stored, stored + stored_size);
}

}  // namespace

void CodeAhead(PictureFile& picture) {
  if (picture.coding_decided) return;
  if (!picture.bytes.empty()) {
    std::vector<uint8_t> coded = EncodeBlob(picture.bytes.data(), picture.bytes.size());
    if (ShouldStoreCoded(coded.size(), picture.bytes.size())) picture.coded = std::move(coded);
  }
  picture.coding_decided = true;
}

void AppendRecord(std::vector<uint8_t>& out, uint8_t type, const uint8_t* data, size_t size, bool allow_coding) {
  if (size > UINT32_MAX) throw std::runtime_error("record larger than 4 GiB");
  std::vector<uint8_t> coded;
  if (allow_coding && size > 0) coded = EncodeBlob(data, size);
  const bool use_coded = allow_coding && size > 0 && ShouldStoreCoded(coded.size(), size);
  AppendStored(out, type, size, use_coded ? coded.data() : data, use_coded ? coded.size() : size);
}

void AppendStringRecord(std::vector<uint8_t>& out, const std::optional<std::string>& text) {
  if (!text) {
    AppendRecord(out, uint8_t(BlobType::None), nullptr, 0);
    return;
  }
  std::vector<uint8_t> bytes(text->begin(), text->end());
  bytes.push_back(0);
  AppendRecord(out, uint8_t(BlobType::String), bytes.data(), bytes.size());
}

std::vector<uint8_t> LeadingRecords(const PayloadContent& content) {
  std::vector<uint8_t> out;
  AppendRecord(out, uint8_t(BlobType::Defaults), content.defaults.bytes.data(), content.defaults.bytes.size(),
               false);
  AppendStringRecord(out, content.name);
  return out;
}

std::vector<uint8_t> PictureRecord(const PictureFile& picture) {
  std::vector<uint8_t> out;
  if (!picture.coding_decided) {
    AppendRecord(out, uint8_t(picture.type), picture.bytes.data(), picture.bytes.size());
  } else if (picture.bytes.size() > UINT32_MAX) {
    throw std::runtime_error("record larger than 4 GiB");
  } else {
    const std::vector<uint8_t>& stored = picture.coded.empty() ? picture.bytes : picture.coded;
    AppendStored(out, uint8_t(picture.type), picture.bytes.size(), stored.data(), stored.size());
  }
  return out;
}

std::vector<uint8_t> NoPictureRecord() {
  std::vector<uint8_t> out;
  AppendRecord(out, uint8_t(BlobType::None), nullptr, 0);
  return out;
}

std::vector<uint8_t> TrailingRecords(const PayloadContent& content) {
  std::vector<uint8_t> out = NoPictureRecord();
  AppendStringRecord(out, content.web_address);
  return out;
}

std::vector<uint8_t> WritePayloadRecords(const PayloadContent& content, const PackProgress& progress) {
  std::vector<uint8_t> out = LeadingRecords(content);
  const size_t pictures = content.slides.size() + (content.title ? 1 : 0);
  size_t done = 0;
  auto append = [&](const std::vector<uint8_t>& record) { out.insert(out.end(), record.begin(), record.end()); };
  auto append_picture = [&](const PictureFile& picture) {
    if (progress) progress(++done, pictures);
    append(PictureRecord(picture));
  };
  if (content.title) {
    append_picture(*content.title);
  } else {
    append(NoPictureRecord());
  }
  for (const PictureFile& slide : content.slides) append_picture(slide);
  append(TrailingRecords(content));
  return out;
}

std::vector<uint8_t> StampedHost(const std::vector<uint8_t>& host) {
  std::vector<uint8_t> stamped = host;
  SetPayloadOffset(stamped, uint32_t(host.size()));
  return stamped;
}

std::vector<uint8_t> JoinHostAndPayload(const std::vector<uint8_t>& host, const std::vector<uint8_t>& records) {
  if (uint64_t(host.size()) + records.size() > UINT32_MAX) {
    throw std::runtime_error("the packed file would exceed 4 GiB, which the player cannot address");
  }
  std::vector<uint8_t> file;
  file.reserve(host.size() + records.size());
  file = StampedHost(host);
  file.insert(file.end(), records.begin(), records.end());
  return file;
}

}  // namespace diascope
