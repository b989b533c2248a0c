/*
 * Builds a payload as one byte vector of back-to-back records, each a header followed by its
 * stored bytes. AppendStored does the writing for the record functions here, and options and
 * captions arrive as finished blocks. WritePayloadRecords joins the leading, picture and trailing
 * pieces, whose order must hold when they are written one by one too. JoinHostAndPayload then puts
 * such a chain directly behind a stamped host.
 */
#include "tools/lib/payload_writer.h"

#include <stdexcept>

#include "tools/lib/blob_coder.h"
#include "tools/lib/host_stamp.h"

namespace diascope {

namespace {

// One record of size bytes, stored coded when `coded` holds the shorter form.
void AppendStored(std::vector<uint8_t>& out, uint8_t type, const uint8_t* data, size_t size,
                  const std::vector<uint8_t>& coded) {
  // Both header sizes are 32-bit, so this check must come before the casts below.
  if (size > UINT32_MAX) throw std::runtime_error("record larger than 4 GiB");
  const uint8_t* stored = coded.empty() ? data : coded.data();
  const size_t stored_size = coded.empty() ? size : coded.size();
  uint8_t raw[kBlobHeaderSize];
  // The header carries both sizes: 1000 bytes coded to 600 give 1000 and 600, while uncoded data
  // gives 1000 twice.
  FormatBlobHeader(BlobHeader{kBlobMagic, type, uint32_t(size), uint32_t(stored_size)}, raw);
  out.insert(out.end(), raw, raw + kBlobHeaderSize);
  if (stored_size) out.insert(out.end(), stored, stored + stored_size);
}

}  // namespace

void AppendRecord(std::vector<uint8_t>& out, uint8_t type, const uint8_t* data, size_t size, bool allow_coding) {
  AppendStored(out, type, data, size, allow_coding ? EncodeBlobIfShorter(data, size) : std::vector<uint8_t>{});
}

// Absent and empty text stay distinct: no value gives a None record without data, "" a String
// record holding just the terminating zero, and "Hi" three bytes.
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
  AppendRecord(out, uint8_t(picture.type), picture.bytes.data(), picture.bytes.size());
  return out;
}

std::vector<uint8_t> NoPictureRecord() {
  std::vector<uint8_t> out;
  AppendRecord(out, uint8_t(BlobType::None), nullptr, 0);
  return out;
}

// The leading None record ends the slides, so a PictureFile left at its default type None would be
// written with the type of that end mark.
std::vector<uint8_t> TrailingRecords(const PayloadContent& content) {
  std::vector<uint8_t> out = NoPictureRecord();
  AppendStringRecord(out, content.web_address);
  if (content.show_options) {
    const std::vector<uint8_t> block = FormatShowOptions(*content.show_options);
    out.insert(out.end(), block.begin(), block.end());
    if (content.show_options->caption != CaptionSource::kNone) {
      const std::vector<uint8_t> captions = FormatSlideCaptions(content.captions);
      out.insert(out.end(), captions.begin(), captions.end());
    }
  }
  return out;
}

std::vector<uint8_t> WritePayloadRecords(const PayloadContent& content) {
  std::vector<uint8_t> out = LeadingRecords(content);
  auto append = [&](const std::vector<uint8_t>& record) { out.insert(out.end(), record.begin(), record.end()); };
  // The title's place is always filled: without a title, two slides give None, slide, slide, None.
  append(content.title ? PictureRecord(*content.title) : NoPictureRecord());
  for (const PictureFile& slide : content.slides) append(PictureRecord(slide));
  append(TrailingRecords(content));
  return out;
}

std::vector<uint8_t> StampedHost(const std::vector<uint8_t>& host) {
  std::vector<uint8_t> stamped = host;
  // The offset is the host's own length, so records must start right after its last byte.
  SetPayloadOffset(stamped, uint32_t(host.size()));
  return stamped;
}

std::vector<uint8_t> JoinHostAndPayload(const std::vector<uint8_t>& host, const std::vector<uint8_t>& records) {
  // The sum is taken in 64 bits so that it cannot wrap, and it also covers the host size that
  // StampedHost narrows.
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
