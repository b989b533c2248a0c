// The payload reader against files built by the packer's writer.
#include "payload/blob_res.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "tests/platform/jpeg_test_encoder.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/payload_writer.h"

namespace diascope {
namespace {

// A host: the 848-byte block with the stub text, then some image bytes.
std::vector<uint8_t> Host() {
  // The filler makes the host larger than the block that is checked, so the payload starts well
  // after it.
  std::vector<uint8_t> host(4096, 0x90);
  std::memcpy(&host[kHostStubTextOffset], kHostStubText, kHostStubTextSize);
  // Points the payload at the first byte past the host, 4096. A host written alone therefore has
  // nothing to read there, which HostCheck relies on.
  PutU32(&host[kPayloadOffsetField], uint32_t(host.size()));
  return host;
}

// A 24-bit bottom-up BMP of the given size, every pixel one colour.
std::vector<uint8_t> Bmp(int width, int height, uint8_t blue) {
  // BMP rows are padded to a multiple of four bytes: 249 pixels take 747 bytes and a stride of
  // 748.
  const int stride = (width * 3 + 3) & ~3;
  // 54 is the 14-byte file header plus the 40-byte info header. The zero fill also supplies the
  // uncompressed format, the row padding and the green and red of each pixel.
  std::vector<uint8_t> file(54 + size_t(stride) * height, 0);
  file[0] = 'B';
  file[1] = 'M';
  PutU32(&file[2], uint32_t(file.size()));
  PutU32(&file[10], 54);
  PutU32(&file[14], 40);
  PutU32(&file[18], uint32_t(width));
  PutU32(&file[22], uint32_t(height));
  PutU16(&file[26], 1);
  PutU16(&file[28], 24);
  // Blue is the first of a pixel's three bytes. With the others at 0, a decoded pixel equals the
  // blue value, which later tests use to tell slides apart.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) file[54 + size_t(y) * stride + size_t(x) * 3] = blue;
  return file;
}

PictureFile BmpFile(int width, int height, uint8_t blue = 0x40) { return {BlobType::Bitmap, Bmp(width, height, blue)}; }

PictureFile JpegFile(int width, int height) {
  testing::JpegOptions options;
  options.width = width;
  options.height = height;
  return {BlobType::Jpeg, testing::EncodeTestJpeg(options)};
}

// Slides alternate from a bitmap on, and the loaded list counts from 1: with three slides, numbers
// 1 and 3 are bitmaps and number 2 is a JPEG. Tests reset or replace single fields to build their
// variants.
PayloadContent Content(size_t slides) {
  PayloadContent content;
  content.defaults.SetTransitionTime(20);
  content.defaults.SetSustainTime(7);
  content.defaults.SetWebJumpKey(0x7B);
  content.defaults.SetEffect(8);
  content.name = "Sample Show";
  content.title = BmpFile(249, 25);
  for (size_t i = 0; i < slides; ++i) content.slides.push_back(i % 2 ? JpegFile(32, 24) : BmpFile(40, 30));
  content.web_address = "http://example.com/";
  return content;
}

class PayloadFileTest : public ::testing::Test {
 protected:
  // Loading fills globals that outlive the fixture, so the pictures are freed here to keep one
  // test's slides out of the next.
  void TearDown() override {
    FreePictures();
    std::remove(path_.c_str());
  }

  const std::string& Write(const std::vector<uint8_t>& bytes) {
    WriteFileBytes(path_, bytes);
    return path_;
  }
  const std::string& WriteRecords(const std::vector<uint8_t>& records) {
    return Write(JoinHostAndPayload(Host(), records));
  }

  // The message of the EInOutError or EPictureError that loading raises.
  std::string LoadError(bool with_slides) {
    // Turns the outcome into text, so a test compares one string for success and failure alike.
    // Whatever was loaded before an error stays in the globals and can be examined afterwards.
    try {
      LoadPayloadFrom(path_, with_slides);
    } catch (const Exception& e) {
      return e.Message();
    }
    return "no error";
  }

  std::string Corrupt() const { return "Corrupt BLOB File: " + path_; }

  // The process number keeps test processes that run side by side from overwriting each other's
  // file.
  std::string path_ = ::testing::TempDir() + "payload-" + std::to_string(::getpid()) + ".scr";
};

TEST_F(PayloadFileTest, LoadsTheDialogShare) {
  WriteRecords(WritePayloadRecords(Content(3)));
  LoadPayloadFrom(path_, false);
  EXPECT_EQ(gPayloadDefaults.SustainTime(), 7);
  EXPECT_EQ(gPayloadDefaults.WebJumpKey(), 0x7B);
  EXPECT_EQ(gPayloadDefaults.Effect(), 8);
  EXPECT_EQ(gSaverName, "Sample Show");
  // Stops the test here when there is no title, since the next line dereferences it.
  ASSERT_TRUE(gTitlePicture);
  EXPECT_EQ(gTitlePicture->Width(), 249);
  EXPECT_EQ(gSlideList.Count(), 0);
}

// The counterpart of the dialog share: the title stays empty and the slides are kept. Bitmaps are
// decoded on loading, while a JPEG stays coded yet already knows its width.
TEST_F(PayloadFileTest, LoadsTheSlideShowShareWithoutDecodingJpegs) {
  WriteRecords(WritePayloadRecords(Content(3)));
  LoadPayloadFrom(path_, true);
  EXPECT_FALSE(gTitlePicture);
  ASSERT_EQ(gSlideList.Count(), 3);
  EXPECT_FALSE(gSlideList.Slide(1).IsJpeg());
  EXPECT_TRUE(gSlideList.Slide(1).IsDecoded());
  EXPECT_TRUE(gSlideList.Slide(2).IsJpeg());
  EXPECT_FALSE(gSlideList.Slide(2).IsDecoded());
  EXPECT_EQ(gSlideList.Slide(2).Width(), 32);
  EXPECT_EQ(gWebAddress, "http://example.com/");
}

TEST_F(PayloadFileTest, ReadsTheShowOptionsAfterTheAddress) {
  PayloadContent content = Content(1);
  content.show_options = ShowOptions{Placement::kWhole, MonitorMode::kEach, Motion::kSmooth};
  std::vector<uint8_t> file = JoinHostAndPayload(Host(), WritePayloadRecords(content));
  Write(file);
  LoadPayloadFrom(path_, true);
  EXPECT_EQ(gShowOptions, *content.show_options);

  // A signature after the block, as a signed file has, changes nothing.
  file.insert(file.end(), 5000, 0x30);
  Write(file);
  LoadPayloadFrom(path_, true);
  EXPECT_EQ(gShowOptions.placement, Placement::kWhole);

  // The next file without a block plays with the defaults, not the last file's.
  content.show_options.reset();
  WriteRecords(WritePayloadRecords(content));
  LoadPayloadFrom(path_, true);
  EXPECT_EQ(gShowOptions, ShowOptions{});
  EXPECT_EQ(gShowOptions.motion, Motion::kClassic);
  EXPECT_EQ(gWebAddress, "http://example.com/");
}

TEST_F(PayloadFileTest, ReadsTheCaptionsAfterTheOptionsAndDamageThereCostsOnlyThem) {
  PayloadContent content = Content(2);
  content.show_options = ShowOptions{Placement::kWhole, MonitorMode::kEach, Motion::kSmooth, RandomOrder::kClassic, false, CaptionSource::kText,
                                     CaptionCorner::kTopLeft};
  // One entry for each of the two slides; the second is a default caption, which must come back as
  // such and not shorten the list.
  content.captions = {SlideCaption{SlideCaption::Kind::kText, "Pier", {}}, SlideCaption{}};
  std::vector<uint8_t> file = JoinHostAndPayload(Host(), WritePayloadRecords(content));
  file.insert(file.end(), 3000, 0x30);  // a signature
  Write(file);
  LoadPayloadFrom(path_, true);
  EXPECT_EQ(gShowOptions, *content.show_options);
  EXPECT_EQ(gSlideCaptions, content.captions);

  // A single flipped bit must cost all the captions, including the undamaged one, but neither the
  // options stored before them nor the slides.
  file[file.size() - 3000 - 8] ^= 0x01;  // in the text "Pier"
  Write(file);
  LoadPayloadFrom(path_, true);
  EXPECT_TRUE(gSlideCaptions.empty());
  EXPECT_EQ(gShowOptions, *content.show_options);
  EXPECT_EQ(gSlideList.Count(), 2);
}

// The dialogs load no slides, yet offer what the show's motion plays.
TEST_F(PayloadFileTest, TheDialogShareReadsTheShowOptionsPastTheSlides) {
  PayloadContent content = Content(3);
  content.show_options = ShowOptions{Placement::kWhole, MonitorMode::kSame, Motion::kSmooth};
  const std::vector<uint8_t> records = WritePayloadRecords(content);
  WriteRecords(records);
  LoadPayloadFrom(path_, false);
  EXPECT_EQ(gShowOptions, *content.show_options);
  EXPECT_EQ(gSlideList.Count(), 0);

  // Slides and an address the dialogs never read may be damaged: they still
  // open, with the defaults.
  const size_t first_slide = LeadingRecords(content).size() + PictureRecord(*content.title).size();
  const size_t trailing = TrailingRecords(content).size();
  std::vector<std::vector<uint8_t>> damaged(3, records);
  // Changes the first byte of the header, so the reader loses its way at the first slide and can't
  // reach the options.
  damaged[0][first_slide] ^= 0xFF;                      // not a record
  damaged[1].resize(records.size() - trailing - 40);    // cut in the last slide
  damaged[2].resize(records.size() - trailing + 13);    // cut in the address
  for (size_t i = 0; i < damaged.size(); ++i) {
    WriteRecords(damaged[i]);
    LoadPayloadFrom(path_, false);
    EXPECT_EQ(gShowOptions, ShowOptions{}) << i;
    // The defaults record lies before all three kinds of damage, so its values must still arrive.
    EXPECT_EQ(gPayloadDefaults.Effect(), 8) << i;
  }
}

TEST_F(PayloadFileTest, KeepsAHundredSlidesAndStillReadsTheAddress) {
  PayloadContent content = Content(0);
  // Each slide carries its index as its blue value. Slide 100 was pushed at index 99, so reading
  // 99 below shows that the first hundred are kept and the last one dropped.
  for (int i = 0; i < 101; ++i) content.slides.push_back(BmpFile(2, 2, uint8_t(i)));
  WriteRecords(WritePayloadRecords(content));
  LoadPayloadFrom(path_, true);
  ASSERT_EQ(gSlideList.Count(), 100);
  EXPECT_EQ(gSlideList.Slide(100).Pixels().At(0, 0), 99u);
  // The slide beyond the limit must still be read past, or the address after it would be missed.
  EXPECT_EQ(gWebAddress, "http://example.com/");
}

TEST_F(PayloadFileTest, AbsentRecordsGiveEmptyState) {
  PayloadContent content = Content(0);
  content.name.reset();
  content.title.reset();
  content.web_address.reset();
  WriteRecords(WritePayloadRecords(content));
  // A leftover value shows that loading clears the name when its record is absent, and doesn't
  // merely leave it alone.
  gSaverName = "stale";
  LoadPayloadFrom(path_, false);
  EXPECT_EQ(gSaverName, "");
  EXPECT_FALSE(gTitlePicture);
  LoadPayloadFrom(path_, true);
  EXPECT_EQ(gSlideList.Count(), 0);
  EXPECT_EQ(gWebAddress, "");
}

TEST_F(PayloadFileTest, CodedRecordsExpand) {
  PayloadContent content = Content(0);
  content.slides.push_back(BmpFile(300, 200, 0xDF));  // flat: coded far shorter, full of escape bytes
  const auto records = WritePayloadRecords(content);
  WriteRecords(records);
  // The bitmap is 54 + 900 * 200 = 180054 bytes, so all the records together, title included, must
  // stay below 45013. Without this check the test could pass on records that were never coded.
  EXPECT_LT(records.size(), Bmp(300, 200, 0xDF).size() / 4);
  LoadPayloadFrom(path_, true);
  ASSERT_EQ(gSlideList.Count(), 1);
  EXPECT_EQ(gSlideList.Slide(1).Pixels().At(299, 199), 0xDFu);
}

TEST_F(PayloadFileTest, TitleRecordIsOnlyCheckedWithoutSlides) {
  std::vector<uint8_t> records;
  PayloadDefaults defaults;
  AppendRecord(records, 5, defaults.bytes.data(), defaults.bytes.size(), false);
  AppendStringRecord(records, std::string("x"));
  AppendStringRecord(records, std::string("not a picture"));  // type 2 where the title stands
  // The first empty record ends the slides, the second stands for a missing address.
  AppendRecord(records, 0, nullptr, 0);
  AppendRecord(records, 0, nullptr, 0);
  WriteRecords(records);
  // The slide show passes over the title by its header and accepts a string there; the dialogs
  // need the picture and refuse it.
  EXPECT_EQ(LoadError(true), "no error");
  EXPECT_EQ(LoadError(false), Corrupt());
}

TEST_F(PayloadFileTest, DamageAfterTheTitleGoesUnnoticedWithoutSlides) {
  auto file = JoinHostAndPayload(Host(), WritePayloadRecords(Content(2)));
  // The dialogs look past the title only for the show options and fall back to defaults when they
  // can't get there, so this cut must not raise an error for them.
  file.resize(file.size() - 200);  // inside the second slide
  Write(file);
  EXPECT_EQ(LoadError(false), "no error");
  EXPECT_EQ(LoadError(true), Corrupt());
  // Slides read before the damage stay until FreePictures.
  EXPECT_EQ(gSlideList.Count(), 1);
}

TEST_F(PayloadFileTest, HostCheck) {
  // The host itself is valid here, so the error is about the absent payload and not about the
  // program.
  Write(Host());
  EXPECT_EQ(LoadError(true), "Can't Read BLOB");

  auto host = Host();
  // One changed byte inside the stub text is enough to refuse the host.
  host[kHostStubTextOffset + 37] = '\0';
  Write(host);
  EXPECT_EQ(LoadError(false), "Not a Delphi3 Windows EXE: " + path_);

  host = Host();
  // One byte short of the 848-byte block, so the check must not read past a short file.
  host.resize(847);
  Write(host);
  EXPECT_EQ(LoadError(false), "Not a Delphi3 Windows EXE: " + path_);

  // LoadError only loads path_, so the missing name needs its own call. Catching EInOutError alone
  // also fixes the type: another exception would escape and fail the test.
  EXPECT_EQ([&] {
    try {
      LoadPayloadFrom(path_ + ".missing", false);
    } catch (const EInOutError& e) {
      return e.Message();
    }
    return std::string();
  }(), "Can't Open " + path_ + ".missing");
}

// A good file's records (defaults, name, no title, one slide, end of the
// slides, address) with the one at `index` (1..5) made a one-byte record of
// type 1, which no reader takes.
std::vector<uint8_t> WrongTypeAt(size_t index) {
  const PictureFile slide = BmpFile(2, 2);
  std::vector<uint8_t> records;
  PayloadDefaults defaults;
  AppendRecord(records, 5, defaults.bytes.data(), defaults.bytes.size(), false);
  // Positions: 1 name, 2 title, 3 slide, 4 end of slides, 5 address. Index 0 matches none of them
  // and yields the good file that DamagedRecordsAreCorrupt starts from.
  for (size_t i = 1; i <= 5; ++i) {
    if (i == index) {
      AppendRecord(records, 1, reinterpret_cast<const uint8_t*>("x"), 1);
    } else if (i == 1 || i == 5) {
      AppendStringRecord(records, std::string("x"));
    } else if (i == 3) {
      AppendRecord(records, uint8_t(slide.type), slide.bytes.data(), slide.bytes.size());
    } else {
      AppendRecord(records, 0, nullptr, 0);
    }
  }
  return records;
}

struct CorruptCase {
  const char* name;
  // A function rather than the bytes, so a case's records are built when it runs and not while the
  // table is initialised. The lambdas must stay without captures to convert to this pointer.
  std::vector<uint8_t> (*records)();
};

// The reader takes exactly 20 bytes of type 5 as defaults; other sizes and types serve as damage.
std::vector<uint8_t> DefaultsRecord(size_t size, uint8_t type = 5) {
  std::vector<uint8_t> records;
  std::vector<uint8_t> bytes(size, 1);
  AppendRecord(records, type, bytes.data(), bytes.size(), false);
  return records;
}

// Writes the header alone, so a case can claim sizes that the bytes after it don't honour.
std::vector<uint8_t> Header(uint16_t magic, uint8_t type, uint32_t size, uint32_t stored) {
  uint8_t raw[kBlobHeaderSize];
  FormatBlobHeader(BlobHeader{magic, type, size, stored}, raw);
  return std::vector<uint8_t>(raw, raw + kBlobHeaderSize);
}

std::vector<uint8_t> Then(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// In the coded cases, DF 7F 01 is a run of 127, the most three bytes can give, so a claimed 128 is
// impossible. DF 05 01 yields 5 bytes where 20 are claimed, and DF 80 04 copies from 4 bytes back
// before anything was written. The stored size 0xFFFFFFF0 would wrap a 32-bit sum of position and
// size.
const CorruptCase kCorrupt[] = {
    {"defaults of 21 bytes", [] { return DefaultsRecord(21); }},
    {"defaults of 19 bytes", [] { return DefaultsRecord(19); }},
    {"defaults as a string", [] { return DefaultsRecord(20, 2); }},
    {"wrong magic", [] { return Header(0xB10C, 5, 20, 20); }},
    {"header cut off", [] { return std::vector<uint8_t>{0x0B, 0xB1, 5, 20}; }},
    {"stored bytes past the end", [] { return Header(kBlobMagic, 5, 20, 20); }},
    {"stored size far past the end", [] { return Header(kBlobMagic, 5, 0xFFFFFFF0u, 0xFFFFFFF0u); }},
    {"expanded size the coding cannot reach", [] { return Then(Header(kBlobMagic, 5, 128, 3), {0xDF, 0x7F, 1}); }},
    {"expands to fewer bytes", [] { return Then(Header(kBlobMagic, 5, 20, 3), {0xDF, 0x05, 1}); }},
    {"coded back-reference before the start", [] { return Then(Header(kBlobMagic, 5, 20, 3), {0xDF, 0x80, 4}); }},
    // Wrong types, each followed by records that would end a good file.
    {"name of type 1", [] { return WrongTypeAt(1); }},
    {"slide of type 1", [] { return WrongTypeAt(3); }},
    {"address of type 1", [] { return WrongTypeAt(5); }},
};

TEST_F(PayloadFileTest, DamagedRecordsAreCorrupt) {
  WriteRecords(WrongTypeAt(0));
  ASSERT_EQ(LoadError(true), "no error");  // the wrong-type cases differ only in their type
  for (const CorruptCase& c : kCorrupt) {
    SCOPED_TRACE(c.name);
    WriteRecords(c.records());
    // Loads with slides because the wrong slide and address types come to light only on that path.
    EXPECT_EQ(LoadError(true), Corrupt());
  }
}

TEST_F(PayloadFileTest, StringWithoutNulEndsWithItsRecord) {
  auto records = DefaultsRecord(20);
  // Eight characters and no closing NUL: the name must end at the record's size and not run on
  // into the next header.
  AppendRecord(records, 2, reinterpret_cast<const uint8_t*>("Nameless"), 8, false);
  AppendRecord(records, 0, nullptr, 0);
  WriteRecords(records);
  // No slides or address follow the title's empty record, which the dialogs accept.
  EXPECT_EQ(LoadError(false), "no error");
  EXPECT_EQ(gSaverName, "Nameless");

  records = DefaultsRecord(20);
  AppendRecord(records, 2, nullptr, 0);  // a string record with no bytes at all
  AppendRecord(records, 0, nullptr, 0);
  WriteRecords(records);
  EXPECT_EQ(LoadError(false), "no error");
  // The name was "Nameless" after the first load, so an empty result shows that the empty record
  // replaced it.
  EXPECT_EQ(gSaverName, "");
}

TEST_F(PayloadFileTest, PictureDecoderErrorPassesThrough) {
  const std::vector<uint8_t> bad = {'B', 'M', 0, 0};
  std::string decoder_message;
  // Asks the decoder directly for its message on the same bytes, so the test doesn't depend on its
  // wording.
  try {
    LoadBitmapPicture(bad.data(), bad.size());
  } catch (const EPictureError& e) {
    decoder_message = e.Message();
  }
  // Had the decoder accepted the bytes, there would be no message to compare below.
  ASSERT_FALSE(decoder_message.empty());

  PayloadContent content = Content(0);
  content.slides.push_back(PictureFile{BlobType::Bitmap, bad});
  WriteRecords(WritePayloadRecords(content));
  try {
    LoadPayloadFrom(path_, true);
    // Without this a load that raises nothing would pass the test unnoticed.
    ADD_FAILURE() << "loaded";
  } catch (const EPictureError& e) {
    // This handler must come before the one for Exception, which would otherwise take the
    // decoder's error too. An error reworded as a corrupt file lands in the second handler and
    // fails.
    EXPECT_EQ(e.Message(), decoder_message);
  } catch (const Exception& e) {
    ADD_FAILURE() << "not the decoder's error: " << e.Message();
  }
}

}  // namespace
}  // namespace diascope
