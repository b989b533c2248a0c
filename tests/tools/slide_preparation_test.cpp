#include "tools/lib/slide_preparation.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <vips/vips8>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "tests/platform/jpeg_test_encoder.h"
#include "tools/lib/bmp_writer.h"
#include "tools/lib/file_bytes.h"
#include "tests/tools/vips_pictures.h"

namespace diascope {
namespace {

// Pictures of different sizes finish out of order on several threads; the
// author still reads about them in the order given, and the first bad one in
// that order is the one named.
TEST(PrepareSlides, ReportsInTheGivenOrderAndNamesTheFirstFailure) {
  const std::string dir = ::testing::TempDir() + "prepare-" + std::to_string(::getpid()) + "/";
  ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
  std::vector<PictureJob> jobs;
  for (int i = 0; i < 6; ++i) {
    testing::JpegOptions options;
    options.width = i % 2 ? 1600 : 16;
    options.height = i % 2 ? 1200 : 16;
    const std::string path = dir + std::to_string(i) + ".jpg";
    WriteFileBytes(path, testing::EncodeTestJpeg(options));
    jobs.push_back({path, ConvertOptions{}});
  }
  std::vector<size_t> reported;
  std::vector<int> widths;
  PrepareSlides(jobs, 3, false, [&](size_t index, PreparedSlide& slide) {
    reported.push_back(index);
    widths.push_back(slide.picture.width);
  });
  EXPECT_EQ(reported, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(widths, (std::vector<int>{16, 1600, 16, 1600, 16, 1600}));

  WriteFileBytes(dir + "bad-a.jpg", {'n', 'o'});
  WriteFileBytes(dir + "bad-b.jpg", {'n', 'o'});
  jobs.insert(jobs.begin() + 2, {dir + "bad-a.jpg", ConvertOptions{}});
  jobs.push_back({dir + "bad-b.jpg", ConvertOptions{}});
  reported.clear();
  try {
    PrepareSlides(jobs, 3, false, [&](size_t index, PreparedSlide&) { reported.push_back(index); });
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind(dir + "bad-a.jpg: ", 0), 0u) << e.what();
  }
  EXPECT_EQ(reported, (std::vector<size_t>{0, 1}));
  std::system(("rm -rf " + dir).c_str());
}

// The record made on the preparing thread is the writer's own: coded for a
// picture that codes shorter, as it is for one that does not, and the payload
// joined from such records is the one the writer makes.
TEST(PrepareSlides, MakesEachPicturesRecordAsTheWriterWould) {
  const std::string dir = ::testing::TempDir() + "records-" + std::to_string(::getpid()) + "/";
  ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
  Image flat{100, 50, std::vector<uint32_t>(5000, 0x336699)};
  Image noise{50, 40, {}};
  uint32_t state = 12345;
  for (int i = 0; i < 2000; ++i) noise.pixels.push_back((state = state * 1103515245u + 12345u) >> 8);
  WriteFileBytes(dir + "flat.bmp", EncodeBmp(flat));
  WriteFileBytes(dir + "noise.bmp", EncodeBmp(noise));
  std::vector<PreparedSlide> slides;
  PrepareSlides({{dir + "flat.bmp", ConvertOptions{}}, {dir + "noise.bmp", ConvertOptions{}}}, 2, false,
                [&](size_t, PreparedSlide& slide) { slides.push_back(std::move(slide)); });
  ASSERT_EQ(slides.size(), 2u);
  PayloadContent content;
  content.slides = {slides[0].picture.file, slides[1].picture.file};
  EXPECT_LT(slides[0].record.size(), kBlobHeaderSize + content.slides[0].bytes.size());
  EXPECT_EQ(slides[1].record.size(), kBlobHeaderSize + content.slides[1].bytes.size());
  std::vector<uint8_t> joined = LeadingRecords(content);
  const std::vector<uint8_t> no_title = NoPictureRecord();
  joined.insert(joined.end(), no_title.begin(), no_title.end());
  for (const PreparedSlide& slide : slides) joined.insert(joined.end(), slide.record.begin(), slide.record.end());
  const std::vector<uint8_t> trailing = TrailingRecords(content);
  joined.insert(joined.end(), trailing.begin(), trailing.end());
  EXPECT_EQ(joined, WritePayloadRecords(content));
  std::system(("rm -rf " + dir).c_str());
}

// A cancel reaches into a picture's decode, so a large photo does not hold a
// build up once it is called off; and the threads take no further picture.
TEST(PrepareSlides, ACancelStopsWithinADecodeAndBeforeTheNextPicture) {
  const std::string dir = ::testing::TempDir() + "prepare-cancel-" + std::to_string(::getpid()) + "/";
  ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
  testing::JpegOptions options;
  options.width = 1024;
  options.height = 768;
  WriteFileBytes(dir + "large.jpg", testing::EncodeTestJpeg(options));
  int asked = 0;
  const std::function<bool()> stop_at_second_look = [&] { return ++asked < 2; };
  EXPECT_THROW(PrepareSlide({dir + "large.jpg", ConvertOptions{}}, false, &stop_at_second_look), EDecodeCancelled);
  EXPECT_EQ(asked, 2);

  const std::vector<PictureJob> jobs(5, PictureJob{dir + "large.jpg", ConvertOptions{}});
  std::atomic<bool> stop{false};
  const std::function<bool()> keep_going = [&] { return !stop.load(); };
  std::vector<size_t> reported;
  EXPECT_THROW(PrepareSlides(jobs, 2, false,
                             [&](size_t index, PreparedSlide&) {
                               reported.push_back(index);
                               stop = true;
                             },
                             &keep_going),
               EDecodeCancelled);
  EXPECT_EQ(reported, (std::vector<size_t>{0}));
  std::system(("rm -rf " + dir).c_str());
}

// A slide of one colour, or wholly transparent, shows as a plain screen:
// the author is told what the viewer will see, whether it was converted or
// is stored as it is.
TEST(PrepareSlide, APlainPictureIsWarnedAboutWithWhatTheViewerSees) {
  ASSERT_EQ(VIPS_INIT("slide_preparation_test"), 0);
  using vips::VImage;
  const std::string dir = ::testing::TempDir() + "plain-" + std::to_string(::getpid()) + "/";
  ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
  const auto flat = [](std::vector<double> colour) {
    return (VImage::black(40, 30, VImage::option()->set("bands", int(colour.size()))) + colour)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  };
  const VImage noise = VImage::gaussnoise(40, 30).cast(VIPS_FORMAT_UCHAR);
  struct Case {
    const char* file;
    std::vector<uint8_t> bytes;
    const char* warning;  // after the path; empty for none
  };
  const Case cases[] = {
      {"black.jpg", Save(flat({0, 0, 0}), ".jpg"), "every pixel is black: it shows as a plain black screen"},
      {"clear.png", Save(flat({255, 0, 0, 0}), ".png"),
       "wholly transparent: it shows as a plain black screen (transparency lies on black)"},
      {"teal.png", Save(flat({0x33, 0x66, 0x99}), ".png"),
       "every pixel is the one colour #336699: it shows as a plain screen of that colour"},
      {"teal.bmp", EncodeBmp(Image{40, 30, std::vector<uint32_t>(1200, 0x336699)}),
       "every pixel is the one colour #336699: it shows as a plain screen of that colour"},
      {"half-clear.png", Save(flat({255, 0, 0, 0}).insert(flat({0, 0, 255, 255}).crop(0, 0, 1, 1), 5, 5), ".png"), ""},
      {"noise.png", Save(VImage::bandjoin({noise, noise, noise}), ".png"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir + c.file;
    WriteFileBytes(path, c.bytes);
    const PreparedSlide slide = PrepareSlide({path, ConvertOptions{}}, false);
    std::vector<std::string> expected;
    if (*c.warning) expected.push_back(path + ": " + c.warning);
    EXPECT_EQ(slide.warnings, expected);
  }
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace
}  // namespace diascope
