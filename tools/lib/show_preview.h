#pragma once
// What a packed screen saver will show, as pictures on any system: a contact
// sheet of every slide placed on a screen, and an animation of each slide's
// way in and out, drawn by the player's own placement and effects on the
// software canvas: a classic show's timed steps, a smooth show's frames.
#include <cstddef>
#include <cstdint>
#include <functional>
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
  // slide; a smooth show's include Cross-Fade and Pan and Zoom); 1..10: that
  // effect (a classic show plays 9 and 10 as Cut).
  int effect = -1;
  uint32_t seed = 1;  // for Random effects and random positions
  int jobs = 1;       // pictures drawn at a time
  int code_page = 1252;  // of the captions' texts, labelled under each tile's number
};

// Called on the caller's thread as each picture is drawn (a slide's tile and
// animation, or one effect's animation): `done` of `total`, and what it was.
using PreviewProgress = std::function<void(size_t done, size_t total, const std::string& what)>;

// False in the Windows build.
bool PreviewAvailable();

// Reads the packed file and writes contact-sheet.png and the animations
// (slide-NN.gif, or effect-N-NAME.gif) into `directory`; returns the paths
// written. The same file and options give the same pictures, whatever the
// number of jobs. Throws std::runtime_error naming what failed.
std::vector<std::string> WriteShowPreview(const std::string& packed, const std::string& directory,
                                          const PreviewOptions& options, const PreviewProgress& progress = nullptr);

}  // namespace diascope
