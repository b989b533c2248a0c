// Runs the JPEG decoder's error path (libjpeg's longjmp) in the Windows build,
// where a jump through SEH-unwound frames has crashed x64 programs, and its
// warning path: cut files decode with grey rows.
//   jpeg_errors_win            built-in cases; exit 0 when each behaves
//   jpeg_errors_win FILE...    prints each file's message (or its size); exit 0
//                              when nothing crashed
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/jpeg_decoder.h"
#include "tests/platform/jpeg_test_encoder.h"

namespace {

using diascope::testing::FindSegment;
using diascope::testing::ScanDataStart;

// Header, then pixels; "" when both succeed. size gets the decoded size and what
// the decoder reports missing.
std::string Outcome(const std::vector<uint8_t>& file, std::string* size) {
  try {
    diascope::ReadJpegHeader(file.data(), file.size());
    std::string damage;
    const diascope::Image image = diascope::DecodeJpeg(file.data(), file.size(), &damage);
    *size = std::to_string(image.width) + " x " + std::to_string(image.height);
    if (!damage.empty()) *size += " (" + damage + ")";
    // The last row must be there, grey or not: a row the decoder skipped would
    // leave the 0 the buffer starts with, and no decoded pixel is 0 in these files.
    if (image.pixels.back() == 0) return "last row not decoded";
    return "";
  } catch (const diascope::EPictureError& e) {
    return e.what();
  }
}

struct Case {
  const char* name;
  std::vector<uint8_t> file;
  const char* expected;  // "" = decodes
  const char* size;      // when it decodes
};

int RunBuiltIn() {
  const std::vector<uint8_t> good = diascope::testing::EncodeTestJpeg(diascope::testing::JpegOptions{});
  const size_t scan = ScanDataStart(good);
  std::vector<uint8_t> truncated(good.begin(), good.begin() + long((scan + good.size()) / 2));
  std::vector<uint8_t> no_end(good.begin(), good.end() - 2);
  std::vector<uint8_t> damaged = good;
  damaged[scan + 40] = 0xFF;
  damaged[scan + 41] = 0xD4;
  std::vector<uint8_t> no_scan(good.begin(), good.begin() + long(FindSegment(good, 0xDA)));
  std::vector<uint8_t> huge = good;
  const size_t sof = FindSegment(good, 0xC0);
  huge[sof + 5] = huge[sof + 7] = 0xEA;  // 60000 = 0xEA60
  huge[sof + 6] = huge[sof + 8] = 0x60;
  std::vector<uint8_t> unbacked = good;
  unbacked[sof + 5] = unbacked[sof + 7] = 0x75;  // 30000 = 0x7530
  unbacked[sof + 6] = unbacked[sof + 8] = 0x30;
  diascope::testing::JpegOptions photo_options;
  photo_options.width = 12000;
  photo_options.height = 9000;
  const std::vector<uint8_t> photo = diascope::testing::EncodeTestJpeg(photo_options);
  const Case cases[] = {
      {"good", good, "", "64 x 48"},
      {"truncated", truncated, "", "64 x 48 (the data ends early; rows from about 16 of 48 show grey)"},
      {"no-end-marker", no_end, "", "64 x 48 (the file ends without its end marker; every row was decoded)"},
      {"damaged", damaged, "",
       "64 x 48 (damaged data from about row 0 of 48 (Corrupt JPEG data: premature end of data segment))"},
      {"header-cut", no_scan, "Invalid JPEG file structure: missing SOS marker", ""},
      {"not-jpeg", {'B', 'M', 0, 0}, "Not a JPEG file: starts with 0x42 0x4d", ""},
      {"too-large", huge, "JPEG image too large: 60000 x 60000 pixels", ""},
      {"unbacked", unbacked, "JPEG image too large for its data: 30000 x 30000 pixels in 1186 bytes", ""},
      {"photo-108mp", photo, "", "12000 x 9000"},
  };
  int failed = 0;
  for (const Case& c : cases) {
    std::string size;
    const std::string message = Outcome(c.file, &size);
    std::printf("%s: %s\n", c.name, message.empty() ? ("decoded " + size).c_str() : message.c_str());
    if (message != c.expected || (message.empty() && size != c.size)) {
      std::printf("  expected: %s\n", *c.expected ? c.expected : ("decoded " + std::string(c.size)).c_str());
      ++failed;
    }
  }
  std::printf(failed ? "jpeg_errors_win: %d case(s) FAILED\n" : "jpeg_errors_win: all cases passed\n", failed);
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return RunBuiltIn();
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string size;
    const std::string message = Outcome(file, &size);
    std::printf("%s: %s\n", argv[i], message.empty() ? ("decoded " + size).c_str() : message.c_str());
  }
  return 0;
}
