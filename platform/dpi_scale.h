#pragma once
// The dialogs are designed in pixels of a 96-DPI screen; on a denser screen
// every position, size and font height grows by the screen's DPI over 96.

namespace diascope {

constexpr int kDesignDpi = 96;

// Rounded to the nearest pixel, halves away from zero, as the system's own
// scaling rounds.
constexpr int ScaleToDpi(int designed, int dpi) {
  const long long product = static_cast<long long>(designed) * dpi;
  const long long half = kDesignDpi / 2;
  return static_cast<int>(product >= 0 ? (product + half) / kDesignDpi : -((-product + half) / kDesignDpi));
}

// The largest designed size that scales to at most `pixels`: a screen or frame
// taken back to designed pixels never grows when scaled again (1081 pixels at
// 192 DPI stand for 540, not the nearer 541 that scales to 1082). Exact for
// every scaled size at 96 DPI and above.
constexpr int UnscaleFromDpi(int pixels, int dpi) {
  const long long product = static_cast<long long>(pixels) * kDesignDpi;
  // Rounded down, also below zero; then at most a step either way.
  long long designed = product >= 0 ? product / dpi : -((-product + dpi - 1) / dpi);
  while (ScaleToDpi(static_cast<int>(designed + 1), dpi) <= pixels) ++designed;
  while (ScaleToDpi(static_cast<int>(designed), dpi) > pixels) --designed;
  return static_cast<int>(designed);
}

}  // namespace diascope
