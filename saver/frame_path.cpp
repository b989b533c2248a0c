/*
 * Turns the choice of drawing path into text: an empty reason lets the card draw, any other both
 * refuses it and explains why in the trace.
 */
#include "saver/frame_path.h"

#include <cstdio>

namespace diascope {

std::string SoftwareBeforeCard(const ShowSurface& surface) {
  // The first match is the one reported: a classic preview gives "classic motion".
  if (!surface.smooth) return "classic motion";
  if (surface.preview) return "preview";
  if (surface.software_forced) return std::string("forced by ") + kFramesSubkey + "\\" + kSoftwareFramesValue;
  return {};
}

std::string SoftwareAfterCard(const CardAnswer& answer) {
  // A failed step outranks the level, which may still be its default 0.
  if (!answer.failed.empty()) return answer.failed;
  if (answer.feature_level < kLowestFeatureLevel) {
    char text[48];
    // In hex, so 0x9300 reads "feature level 9300".
    std::snprintf(text, sizeof(text), "feature level %x", unsigned(answer.feature_level));
    return text;
  }
  return {};
}

std::string FramePathTrace(const std::string& software_reason) {
  if (software_reason.empty()) return FrameWayTrace(kCardWay, {});
  return std::string("Diascope: smooth frames ") + kSoftwareWay + " (" + software_reason + ")";
}

std::string FrameWayTrace(const std::string& way, const std::string& why) {
  return "Diascope: smooth frames " + way + (why.empty() ? "" : " failed (" + why + ")");
}

std::string GdiAfterSwapChainTrace() {
  return "Diascope: GDI frames on a window that presented through Direct3D 11 may not show";
}

}  // namespace diascope
