#include "payload/blob_res.h"

#include <cstring>

#include "payload/expand_blob.h"
#include "platform/exception.h"
#include "platform/file_reader.h"
#include "platform/module_path.h"

namespace diascope {

PayloadDefaults gPayloadDefaults;
std::string gSaverName;
std::unique_ptr<Picture> gTitlePicture;
SlideList gSlideList;
std::string gWebAddress;
ShowOptions gShowOptions;
std::vector<SlideCaption> gSlideCaptions;
std::string gPayloadPath;

namespace {

FileReader gPayloadFile;
// Known once the host check passed; lets a record that claims more bytes than
// the file holds be refused before its buffer is allocated.
uint64_t gPayloadFileSize = 0;

[[noreturn]] void FailNotHost(const std::string& path) {
  ClosePayload();
  throw EInOutError("Not a Delphi3 Windows EXE: " + path);
}

// Closes the file when a read fails, so that any later read says "Can't Read BLOB".
class CloseOnFailure {
 public:
  CloseOnFailure() : exceptions_(std::uncaught_exceptions()) {}
  ~CloseOnFailure() {
    if (std::uncaught_exceptions() > exceptions_) ClosePayload();
  }

 private:
  int exceptions_;
};

// Passes one record by its header without reading its data; false for
// anything that is not a whole record.
bool SkipBlob(uint8_t& type) {
  uint8_t raw[kBlobHeaderSize];
  uint32_t got = 0;
  if (!gPayloadFile.IsOpen() || !gPayloadFile.Read(raw, sizeof raw, got) || got < sizeof raw) return false;
  const BlobHeader header = ParseBlobHeader(raw);
  const uint64_t end = gPayloadFile.Position() + header.stored_size;
  if (header.magic != kBlobMagic || end > gPayloadFileSize || end > UINT32_MAX) return false;
  type = header.type;
  return gPayloadFile.Seek(uint32_t(end));
}

// The show options of a run that reads no slides: their records and the
// address are passed unread. Damage there leaves the defaults, as the
// dialogs never needed those records.
ShowOptions ShowOptionsPastTheSlides() {
  uint8_t type = 0;
  do {
    if (!SkipBlob(type)) return ShowOptions{};
    if (type != uint8_t(BlobType::None) && type != uint8_t(BlobType::Bitmap) && type != uint8_t(BlobType::Jpeg)) {
      return ShowOptions{};
    }
  } while (type != uint8_t(BlobType::None));
  if (!SkipBlob(type)) return ShowOptions{};
  return ReadShowOptions();
}

}  // namespace

void RaiseCorruptBlob() { throw EInOutError("Corrupt BLOB File: " + gPayloadPath); }

void ClosePayload() { gPayloadFile.Close(); }

void OpenPayload(const std::string& path) {
  ClosePayload();
  if (!gPayloadFile.Open(path)) throw EInOutError("Can't Open " + path);
  gPayloadPath = path;

  uint64_t size = 0;
  if (!gPayloadFile.Size(size)) FailNotHost(path);
  uint8_t header[kHostHeaderSize];
  uint32_t got = 0;
  if (!gPayloadFile.Read(header, sizeof header, got) || got < sizeof header) FailNotHost(path);
  // A NUL among the 38 bytes cuts the text short, so it can never match.
  if (std::memcmp(header + kHostStubTextOffset, kHostStubText, kHostStubTextSize) != 0) FailNotHost(path);
  const uint32_t payload_offset = GetU32(header + kPayloadOffsetField);
  if (!gPayloadFile.Seek(payload_offset)) FailNotHost(path);
  gPayloadFileSize = size;
  if (payload_offset == size) ClosePayload();
}

Blob ReadBlob() {
  CloseOnFailure close_on_failure;
  uint8_t raw[kBlobHeaderSize];
  uint32_t got = 0;
  if (!gPayloadFile.IsOpen() || !gPayloadFile.Read(raw, sizeof raw, got)) throw EInOutError("Can't Read BLOB");
  if (got < sizeof raw) RaiseCorruptBlob();
  const BlobHeader header = ParseBlobHeader(raw);
  if (header.magic != kBlobMagic) RaiseCorruptBlob();

  // Refuse sizes the file or the coding cannot back before allocating for them.
  const uint64_t position = gPayloadFile.Position();
  const uint64_t left = gPayloadFileSize > position ? gPayloadFileSize - position : 0;
  if (header.stored_size > left) RaiseCorruptBlob();
  const bool coded = header.size != header.stored_size;
  if (coded && header.size > MaxExpandedSize(header.stored_size)) RaiseCorruptBlob();

  std::vector<uint8_t> stored(header.stored_size);
  if (!gPayloadFile.Read(stored.data(), header.stored_size, got) || got < header.stored_size) RaiseCorruptBlob();

  Blob blob;
  blob.type = header.type;
  if (!coded) {
    blob.data = std::move(stored);
    return blob;
  }
  blob.data.resize(header.size);
  const int64_t written = ExpandBlob(stored.data(), stored.size(), blob.data.data(), blob.data.size());
  if (written != int64_t(header.size)) RaiseCorruptBlob();
  return blob;
}

bool ReadStringBlob(std::string& text) {
  const Blob blob = ReadBlob();
  text.clear();
  if (blob.type == uint8_t(BlobType::None)) return false;
  if (blob.type != uint8_t(BlobType::String)) RaiseCorruptBlob();
  // A text without its NUL ends with the record.
  const std::string bytes(blob.data.begin(), blob.data.end());
  text = bytes.substr(0, bytes.find('\0'));
  return true;
}

void ReadDefaultsBlob(PayloadDefaults& defaults) {
  const Blob blob = ReadBlob();
  if (blob.type != uint8_t(BlobType::Defaults) || blob.data.size() != kPayloadDefaultsSize) RaiseCorruptBlob();
  std::memcpy(defaults.bytes.data(), blob.data.data(), kPayloadDefaultsSize);
}

bool ReadPictureBlob(std::unique_ptr<Picture>& picture) {
  Blob blob = ReadBlob();
  picture.reset();
  switch (BlobType(blob.type)) {
    case BlobType::None:
      return false;
    case BlobType::Bitmap:
      picture = LoadBitmapPicture(blob.data.data(), blob.data.size());
      return true;
    case BlobType::Jpeg:
      picture = LoadJpegPicture(std::move(blob.data));  // kept as read, not copied
      return true;
    default:
      RaiseCorruptBlob();
  }
}

ShowOptions ReadShowOptions(std::vector<SlideCaption>* captions) {
  if (captions) captions->clear();
  // Reads no more than a block can hold, however much follows (a signature).
  uint8_t bytes[kShowOptionsMaxSize];
  uint32_t got = 0;
  if (!gPayloadFile.IsOpen()) return ShowOptions{};
  const uint64_t start = gPayloadFile.Position();
  if (!gPayloadFile.Read(bytes, sizeof bytes, got)) return ShowOptions{};
  const std::optional<ShowOptions> options = ParseShowOptions(bytes, got);
  if (!options) return ShowOptions{};
  if (captions && options->caption != CaptionSource::kNone) {
    // Damage here costs the captions only.
    std::vector<uint8_t> block(kSlideCaptionsMaxSize);
    const uint64_t at = start + kShowOptionsHeaderSize + GetU16(bytes + 5);
    if (at <= UINT32_MAX && gPayloadFile.Seek(uint32_t(at)) &&
        gPayloadFile.Read(block.data(), uint32_t(block.size()), got)) {
      *captions = ParseSlideCaptions(block.data(), got).value_or(std::vector<SlideCaption>{});
    }
  }
  return *options;
}

void FreePictures() {
  gTitlePicture.reset();
  gSlideList.Clear();
}

void LoadPayloadFrom(const std::string& path, bool with_slides) {
  FreePictures();
  gShowOptions = ShowOptions{};
  gSlideCaptions.clear();
  OpenPayload(path);
  struct Closer {
    ~Closer() { ClosePayload(); }
  } closer;
  ReadDefaultsBlob(gPayloadDefaults);
  ReadStringBlob(gSaverName);
  if (!with_slides) {
    ReadPictureBlob(gTitlePicture);
    gShowOptions = ShowOptionsPastTheSlides();
    return;
  }
  ReadBlob();  // the title picture, unused by the show and not decoded
  std::unique_ptr<Picture> slide;
  while (ReadPictureBlob(slide)) {
    if (gSlideList.Count() < kMaxSlides) gSlideList.Append(std::move(slide));
  }
  ReadStringBlob(gWebAddress);
  gShowOptions = ReadShowOptions(&gSlideCaptions);
}

void LoadPayload(bool with_slides) { LoadPayloadFrom(ModuleFileName(), with_slides); }

}  // namespace diascope
