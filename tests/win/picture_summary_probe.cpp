// The Windows build's DescribePicture on files, for the conversion tests:
//   picture_summary_probe FILE...
// prints for each "FORMAT WIDTH HEIGHT whole|cut", or "error: REASON".
#include <cstdio>
#include <stdexcept>

#include "tools/lib/file_bytes.h"
#include "tools/lib/picture_convert.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    try {
      const diascope::PictureSummary summary = diascope::DescribePicture(diascope::ReadFileBytes(argv[i]));
      std::printf("%s %d %d %s\n", summary.format.c_str(), summary.width, summary.height,
                  summary.damage.empty() ? "whole" : "cut");
    } catch (const std::exception& e) {
      std::printf("error: %s\n", e.what());
    }
  }
  return 0;
}
