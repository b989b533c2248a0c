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

// The designed size that a size in pixels at `dpi` stands for.
constexpr int UnscaleFromDpi(int pixels, int dpi) {
  const long long product = static_cast<long long>(pixels) * kDesignDpi;
  const long long half = dpi / 2;
  return static_cast<int>(product >= 0 ? (product + half) / dpi : -((-product + half) / dpi));
}

}  // namespace diascope
