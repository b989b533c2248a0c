#include "tools/lib/slide_preparation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/platform/jpeg_test_encoder.h"
#include "tools/lib/file_bytes.h"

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

// Coding ahead on the preparing threads decides as the writer would: the same
// payload, for a picture that codes shorter and for one that does not.
TEST(CodeAhead, WritesTheSamePayloadAsCodingWhileWriting) {
  PayloadContent content;
  PictureFile flat;
  flat.type = BlobType::Bitmap;
  flat.bytes.assign(5000, 7);
  PictureFile noise;
  noise.type = BlobType::Jpeg;
  noise.bytes.resize(5000);
  uint32_t state = 12345;
  for (uint8_t& byte : noise.bytes) byte = uint8_t((state = state * 1103515245u + 12345u) >> 24);
  content.title = flat;
  content.slides = {noise, flat};
  const std::vector<uint8_t> written = WritePayloadRecords(content, nullptr);
  CodeAhead(*content.title);
  for (PictureFile& slide : content.slides) CodeAhead(slide);
  EXPECT_FALSE(content.title->coded.empty());
  EXPECT_TRUE(content.slides[0].coded.empty());
  EXPECT_EQ(WritePayloadRecords(content, nullptr), written);
}

}  // namespace
}  // namespace diascope
