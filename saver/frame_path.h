#pragma once
// Which way a smooth show's frames are drawn: by the graphics card where it
// can, by the processor otherwise, and a line that says which and why.
#include <cstdint>
#include <string>

namespace diascope {

// The test and user values of the frames' path, per user in a subkey of the
// settings key (whose values are the savers' settings records, one per name).
constexpr char kFramesSubkey[] = "Frames";
// Anything but 0 keeps every show on the software path (a driver that misbehaves).
constexpr char kSoftwareFramesValue[] = "Software";
// A test's: N, not 0, makes each device of the card's path take its Nth
// frame as a device lost, so that each way of taking over can be seen
// through the real program. No user sets it by chance.
constexpr char kCardLostAtValue[] = "Card Lost At";

// The ways a smooth show's frames go, in the trace's words: the card's
// device, after a failure a new one on the card, then the system's software
// rasterizer, and last the frames composed in memory and put by GDI.
constexpr char kCardWay[] = "through Direct3D 11";
constexpr char kCardAgainWay[] = "through Direct3D 11 (a new device)";
constexpr char kRasterizerWay[] = "through Direct3D 11 (software rasterizer)";
constexpr char kSoftwareWay[] = "in software";

// The lowest feature level the card's shaders need (D3D_FEATURE_LEVEL_10_0).
constexpr uint32_t kLowestFeatureLevel = 0xa000;

// What is known before the card is asked.
struct ShowSurface {
  bool smooth = false;   // a classic show draws through the canvas alone
  bool preview = false;  // the control panel's small preview
  bool software_forced = false;
};

// Empty when the card may be tried; otherwise why not, for the trace.
std::string SoftwareBeforeCard(const ShowSurface& surface);

// What the card answered; `failed` names the first step that failed, if any.
struct CardAnswer {
  std::string failed;
  uint32_t feature_level = 0;
};

// Empty when the card's path runs; otherwise why not, for the trace.
std::string SoftwareAfterCard(const CardAnswer& answer);

// The trace line: the path that runs and, for the software path, why.
std::string FramePathTrace(const std::string& software_reason);

// The trace line for a way that failed, and why; with `why` empty, for the
// way that draws from then on.
std::string FrameWayTrace(const std::string& way, const std::string& why);

// Said when GDI is to draw on a window that has presented through a
// flip-model swap chain: the system shows no GDI drawing on it from then on.
std::string GdiAfterSwapChainTrace();

}  // namespace diascope
