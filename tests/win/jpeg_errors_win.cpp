// Runs the JPEG decoder's error path (libjpeg's longjmp) in the Windows build,
// where a jump through SEH-unwound frames has crashed x64 programs.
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

// Header, then pixels; "" when both succeed.
std::string Outcome(const std::vector<uint8_t>& file, std::string* size) {
  try {
    diascope::ReadJpegHeader(file.data(), file.size());
    const diascope::Image image = diascope::DecodeJpeg(file.data(), file.size());
    *size = std::to_string(image.width) + " x " + std::to_string(image.height);
    return "";
  } catch (const diascope::EPictureError& e) {
    return e.what();
  }
}

struct Case {
  const char* name;
  std::vector<uint8_t> file;
  const char* expected;  // "" = decodes
};

int RunBuiltIn() {
  const std::vector<uint8_t> good = diascope::testing::EncodeTestJpeg(diascope::testing::JpegOptions{});
  const size_t scan = ScanDataStart(good);
  std::vector<uint8_t> truncated(good.begin(), good.begin() + long((scan + good.size()) / 2));
  std::vector<uint8_t> damaged = good;
  damaged[scan + 40] = 0xFF;
  damaged[scan + 41] = 0xD4;
  std::vector<uint8_t> no_scan(good.begin(), good.begin() + long(FindSegment(good, 0xDA)));
  std::vector<uint8_t> huge = good;
  const size_t sof = FindSegment(good, 0xC0);
  huge[sof + 5] = huge[sof + 7] = 0xEA;  // 60000 = 0xEA60
  huge[sof + 6] = huge[sof + 8] = 0x60;
  const Case cases[] = {
      {"good", good, ""},
      {"truncated", truncated, "Premature end of JPEG file"},
      {"damaged", damaged, "Corrupt JPEG data: premature end of data segment"},
      {"header-cut", no_scan, "Premature end of JPEG file"},
      {"not-jpeg", {'B', 'M', 0, 0}, "Not a JPEG file: starts with 0x42 0x4d"},
      {"too-large", huge, "JPEG image too large: 60000 x 60000 pixels"},
  };
  int failed = 0;
  for (const Case& c : cases) {
    std::string size;
    const std::string message = Outcome(c.file, &size);
    std::printf("%s: %s\n", c.name, message.empty() ? ("decoded " + size).c_str() : message.c_str());
    if (message != c.expected) {
      std::printf("  expected: %s\n", *c.expected ? c.expected : "decoded");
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
