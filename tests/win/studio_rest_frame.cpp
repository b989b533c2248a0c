// What the studio's preview pane must show for one slide at rest:
//   studio_rest_frame SLIDE SCREEN_W SCREEN_H PANE_W PANE_H SCALING OUT
// writes the slide's frame at rest on a SCREEN-sized canvas (the player's
// placement, whole), scaled for a PANE-sized pane, to OUT as rows of
// 0x00RRGGBB pixels, top row first.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "studio/preview_frames.h"
#include "tools/lib/file_bytes.h"
#include "win_test_support.h"

using namespace diascope;

int main(int argc, char** argv) {
  if (argc != 8) {
    Say("usage: studio_rest_frame SLIDE SCREEN_W SCREEN_H PANE_W PANE_H SCALING OUT\n");
    return 2;
  }
  try {
    ShowSettings settings;
    settings.scaling = uint8_t(std::atoi(argv[6]));
    settings.placement = Placement::kWhole;
    const Image rest = RestFrame(ReadFileBytes(argv[1]), settings, Size{std::atoi(argv[2]), std::atoi(argv[3])});
    const Image pane = ScaleToPane(rest, Size{std::atoi(argv[4]), std::atoi(argv[5])});
    FILE* out = std::fopen(argv[7], "wb");
    if (!out) return 1;
    std::fwrite(pane.pixels.data(), 4, pane.pixels.size(), out);
    std::fclose(out);
    Say("FRAME %d %d\n", pane.width, pane.height);
  } catch (const std::exception& e) {
    Say("ERROR %s\n", e.what());
    return 1;
  }
  return 0;
}
