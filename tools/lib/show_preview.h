#pragma once
// What a packed screen saver will show, as pictures on any system: a contact
// sheet of every slide placed on a screen, and an animation of each slide's
// way in and out, drawn by the player's own placement and effects on the
// software canvas.
#include <cstdint>
#include <string>
#include <vector>

namespace diascope {

struct PreviewOptions {
  int screen_width = 1920;
  int screen_height = 1080;
  int animation_width = 640;  // frames are scaled to this width
  // Contact-sheet tiles are 320 pixels wide, or the screen's width when that is
  // less; then they hold the canvas's pixels as drawn.
  // -1: the show's own effect; 0: one animation per effect (of the first
  // slide); 1..8: that effect.
  int effect = -1;
  uint32_t seed = 1;  // for Random effects and random positions
};

// False in the Windows build.
bool PreviewAvailable();

// Reads the packed file and writes contact-sheet.png and the animations
// (slide-NN.gif, or effect-N-NAME.gif) into `directory`; returns the paths
// written. Throws std::runtime_error naming what failed.
std::vector<std::string> WriteShowPreview(const std::string& packed, const std::string& directory,
                                          const PreviewOptions& options);

}  // namespace diascope
