#include "studio/build_job.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/jpeg_test_encoder.h"
#include "tests/support/stand_in_player.h"
#include "tools/lib/bmp_writer.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/show_file.h"

namespace diascope {
namespace {

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

class BuildJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = ::testing::TempDir() + "build-job-" + std::to_string(::getpid()) + "/";
    ASSERT_EQ(std::system(("mkdir -p " + dir_ + "photos").c_str()), 0);
    WriteFileBytes(dir_ + "player.exe", test::StandInPlayer());
    testing::JpegOptions jpeg;
    WriteFileBytes(dir_ + "photos/a.jpg", testing::EncodeTestJpeg(jpeg));
    // The vector must hold width times height pixels, here 20 x 10 = 200.
    WriteFileBytes(dir_ + "photos/b.bmp", EncodeBmp(Image{20, 10, std::vector<uint32_t>(200, 0x336699)}));
    WriteFileBytes(dir_ + "photos/title.bmp", EncodeBmp(Image{8, 8, std::vector<uint32_t>(64, 0xFFFFFF)}));
    // Needs ImageMagick's convert on the path; without it the setup fails and the test body does
    // not run.
    ASSERT_EQ(std::system(("convert -size 90x30 gradient:red-blue " + dir_ + "photos/c.png").c_str()), 0);
    // Starts with FF D8 as a JPEG does but holds no image. It therefore fails as a damaged
    // picture, unlike notes.jpg below, which is refused as no picture at all.
    WriteFileBytes(dir_ + "photos/bad.jpg", {0xFF, 0xD8, 'n', 'o'});
    request_.output = dir_ + "studio.exe";
    request_.player = dir_ + "player.exe";
    request_.threads = 2;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

  // The names are taken in the photos folder and need not exist there, which the missing-picture
  // case relies on. Each document also gets a title picture, which counts as one more in the
  // progress reports.
  ShowDocument Show(const std::vector<std::string>& names) {
    ShowDocument document;
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(dir_ + "photos/" + name);
    document.Add(paths);
    DocumentSettings s;
    s.effect = 8;
    s.scaling = 1;
    s.sustain = 4;
    s.name = "Caf\xC3\xA9 du Port";
    s.title = dir_ + "photos/title.bmp";
    s.url = "http://example.com/";
    s.web_jump_key = 0x74;
    s.fit = std::pair{32, 32};  // a.jpg and c.png are converted
    s.quality = 80;
    document.SetSettings(s);
    return document;
  }

  std::string dir_;
  BuildRequest request_;
  // BuildSaver gets this flag by reference and watches it while it works, so a cancel can come
  // before the start or from the progress callback.
  std::atomic<bool> cancel_{false};
};

// What the window builds is byte for byte what the packer builds from the
// show saved as a file, and each picture is reported as it goes in.
TEST_F(BuildJobTest, WritesThePackersBytesAndReportsEachPicture) {
  ShowDocument document = Show({"a.jpg", "b.bmp", "c.png"});
  document.Save(dir_ + "show.toml");
  std::vector<std::pair<size_t, size_t>> progress;
  const BuildOutcome outcome = BuildSaver(document, request_, cancel_, [&](size_t done, size_t total) {
    progress.emplace_back(done, total);
  });
  ASSERT_EQ(outcome.status, BuildOutcome::Status::Built) << outcome.message;
  // Three pictures and the title make four. The reports must come in rising order even though the
  // request asks for two threads.
  EXPECT_EQ(progress, (std::vector<std::pair<size_t, size_t>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
  const std::vector<uint8_t> built = ReadFileBytes(dir_ + "studio.exe");
  EXPECT_EQ(outcome.bytes, built.size());
  EXPECT_FALSE(Exists(dir_ + "studio.exe.part"));

  // DIASCOPE_PACKER is a macro that holds the path of the packer program. It gets the same player
  // as the request, since another one would change the bytes.
  const std::string command = std::string(DIASCOPE_PACKER) + " -q -p " + dir_ + "player.exe -o " + dir_ +
                              "packer.exe " + dir_ + "show.toml";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files byte by byte.
  EXPECT_TRUE(ReadFileBytes(dir_ + "packer.exe") == built);
}

// A build that fails or is cancelled leaves nothing new: no file, no part of
// one, and a saver built before under that name as it was.
TEST_F(BuildJobTest, AFailureNamesThePictureAndACancelStopsWithNothingWritten) {
  // Puts a good saver under studio.exe first, so that every case below can check that it is still
  // the same.
  ASSERT_EQ(BuildSaver(Show({"a.jpg"}), request_, cancel_).status, BuildOutcome::Status::Built);
  const std::vector<uint8_t> earlier = ReadFileBytes(dir_ + "studio.exe");

  const struct {
    const char* what;
    std::vector<std::string> pictures;
    std::string output;
    size_t cancel_after;  // pictures done before the cancel; 0: none
    BuildOutcome::Status status;
    std::string failed;
  } cases[] = {
      {"damaged among good ones", {"a.jpg", "b.bmp", "bad.jpg", "c.png"}, "new.exe", 0,
       BuildOutcome::Status::Failed, "photos/bad.jpg"},
      {"missing", {"a.jpg", "gone.jpg"}, "new.exe", 0, BuildOutcome::Status::Failed, "photos/gone.jpg"},
      {"over an earlier saver", {"b.bmp", "bad.jpg"}, "studio.exe", 0, BuildOutcome::Status::Failed,
       "photos/bad.jpg"},
      {"cancelled after the title", {"a.jpg", "b.bmp", "c.png"}, "new.exe", 1, BuildOutcome::Status::Cancelled, ""},
      {"cancelled at the last", {"a.jpg", "b.bmp", "c.png"}, "studio.exe", 4, BuildOutcome::Status::Cancelled, ""},
  };
  for (const auto& c : cases) {
    BuildRequest request = request_;
    request.output = dir_ + c.output;
    std::atomic<bool> cancel{false};
    const BuildOutcome outcome = BuildSaver(Show(c.pictures), request, cancel, [&](size_t done, size_t) {
      // The first report has done at 1, so a cancel_after of 0 never matches. With 4 the flag is
      // set at the last report, and the build must still end as cancelled and leave the earlier
      // studio.exe in place.
      if (done == c.cancel_after) cancel = true;
    });
    EXPECT_EQ(outcome.status, c.status) << c.what << ": " << outcome.message;
    if (!c.failed.empty()) {
      EXPECT_EQ(outcome.failed_picture, dir_ + c.failed) << c.what;
      // The message has to give the full path followed by a colon and a blank, and not just the
      // path somewhere.
      EXPECT_NE(outcome.message.find(dir_ + c.failed + ": "), std::string::npos) << c.what << ": " << outcome.message;
    }
    EXPECT_FALSE(Exists(dir_ + "new.exe")) << c.what;
    EXPECT_FALSE(Exists(request.output + ".part")) << c.what;
    EXPECT_TRUE(ReadFileBytes(dir_ + "studio.exe") == earlier) << c.what;
  }

  // Files that are no pictures are all named before any picture goes in; the
  // first is the one the window selects.
  WriteFileBytes(dir_ + "photos/notes.jpg", {'h', 'i'});
  WriteFileBytes(dir_ + "photos/notes2.png", {'<', 'p', '>'});
  size_t converted = 0;
  request_.output = dir_ + "new.exe";
  const BuildOutcome named = BuildSaver(Show({"a.jpg", "notes.jpg", "c.png", "notes2.png"}), request_, cancel_,
                                        [&](size_t, size_t) { ++converted; });
  EXPECT_EQ(named.status, BuildOutcome::Status::Failed);
  EXPECT_EQ(named.failed_picture, dir_ + "photos/notes.jpg");
  for (const char* name : {"notes.jpg", "notes2.png"}) {
    EXPECT_NE(named.message.find("\n  " + dir_ + "photos/" + name + ": not a picture"), std::string::npos)
        << named.message;
  }
  // Even a.jpg, which is good and comes first, must not have been converted.
  EXPECT_EQ(converted, 0u);

  // Set before it starts, nothing is converted.
  cancel_ = true;
  request_.output = dir_ + "new.exe";
  size_t reports = 0;
  EXPECT_EQ(BuildSaver(Show({"a.jpg"}), request_, cancel_, [&](size_t, size_t) { ++reports; }).status,
            BuildOutcome::Status::Cancelled);
  EXPECT_EQ(reports, 0u);
  EXPECT_FALSE(Exists(dir_ + "new.exe"));
}

// A show file's [msi] table is the native packer's to act on: the studio
// builds the saver without judging the package, and keeps the table.
TEST_F(BuildJobTest, AShowFilesPackageTableNeitherStopsTheBuildNorIsLost) {
  WriteFileBytes(dir_ + "notes.txt", {'x'});  // no package: the packer would refuse it as the output
  Show({"b.bmp"}).Save(dir_ + "show.toml");
  std::vector<uint8_t> text = ReadFileBytes(dir_ + "show.toml");
  const std::string table = "\n[msi]\noutput = \"notes.txt\"\n";
  // A TOML table runs to the next header or the end of the file, so adding it at the end leaves
  // the settings above it untouched.
  text.insert(text.end(), table.begin(), table.end());
  WriteFileBytes(dir_ + "show.toml", text);
  ShowDocument document;
  document.Load(dir_ + "show.toml");
  const BuildOutcome outcome = BuildSaver(document, request_, cancel_);
  EXPECT_EQ(outcome.status, BuildOutcome::Status::Built) << outcome.message;
  document.Save(dir_ + "again.toml");
  const ShowFile again = LoadShowFile(dir_ + "again.toml");
  // Both levels are optional and the next line dereferences them, so the test has to stop here if
  // either is absent.
  ASSERT_TRUE(again.msi && again.msi->output);
  // The file gave a bare "notes.txt", which comes back with the show's folder in front.
  EXPECT_EQ(*again.msi->output, dir_ + "notes.txt");
}

}  // namespace
}  // namespace diascope
