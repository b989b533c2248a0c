// Drawing cost of one effect step on a full-screen window under wine, as a
// ratio to the step's wait at the default transition time (D = 2000: a wipe
// strip 1 of 15 waits 133 ms, a tile 1 of 9 waits 222 ms). Run on a 3840 x 2160
// display:   effect_step_bench_win [ROUNDS]
// Each step is timed from the draw call to GdiFlush's return; medians over
// ROUNDS passes of every strip and tile. Ways of drawing, side by side:
//   canvas      GdiCanvas::StretchDraw (only the piece's pixels, scaled here)
//   region      the whole picture stretched by StretchDIBits (COLORONCOLOR)
//               under a clip region of the piece
//   frame       the whole picture stretched unclipped: the cost of one Cut
// Also pump_ms: the message pump right after a canvas step, where wine may
// push the window's pixels to the X server.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench/win/full_screen_bench.h"
#include "platform/gdi_canvas_win.h"
#include "tests/support/fake_picture.h"

using namespace diascope;
using namespace diascope::bench;

namespace {

// The whole picture stretched over slide, optionally under a clip region.
void SystemStretch(HWND window, const Picture& picture, const Rect& slide, const Rect* piece) {
  const Image& src = picture.Pixels();
  const BITMAPINFO info = TopDownInfo(src.width, src.height);
  HDC dc = ::GetDC(window);
  if (piece) {
    const RECT r{piece->left, piece->top, piece->right, piece->bottom};
    HRGN region = ::CreateRectRgnIndirect(&r);
    ::SelectClipRgn(dc, region);
    ::DeleteObject(region);
  }
  ::SetStretchBltMode(dc, COLORONCOLOR);
  ::StretchDIBits(dc, slide.left, slide.top, slide.right - slide.left, slide.bottom - slide.top, 0, 0, src.width,
                  src.height, src.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  if (piece) ::SelectClipRgn(dc, nullptr);
  ::GdiFlush();
  ::ReleaseDC(window, dc);
}

struct Pieces {
  const char* name;
  double wait_ms;
  std::vector<Rect> rects;
};

Rect Part(const Rect& s, int g_x, int g_y, int i, int r) {
  auto edge = [](int32_t from, int32_t span, int k, int n) { return int32_t(from + (int64_t{span} * k) / n); };
  return Rect{edge(s.left, s.right - s.left, i - 1, g_x), edge(s.top, s.bottom - s.top, r - 1, g_y),
              edge(s.left, s.right - s.left, i, g_x), edge(s.top, s.bottom - s.top, r, g_y)};
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
  const int32_t width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
  HWND window = FullScreenWindow("EffectStepBench");
  std::printf("screen %d x %d, rounds %d\n", width, height, rounds);

  const Rect slide{0, 0, width, height};
  Pieces wipe{"wipe_strip", 133, {}}, tile{"tile", 222, {}};
  for (int k = 1; k <= 15; ++k) wipe.rects.push_back(Part(slide, 15, 1, k, 1));
  for (int r = 1; r <= 3; ++r)
    for (int i = 1; i <= 3; ++i) tile.rects.push_back(Part(slide, 3, 3, i, r));

  const test::FakePicture unscaled(width, height, false, 1);
  const test::FakePicture photo(4000, 3000, false, 2);  // 12 megapixels
  struct PictureCase {
    const char* name;
    const Picture& picture;
  } pictures[] = {{"unscaled", unscaled}, {"stretched12mp", photo}};

  GdiCanvas canvas(window);
  try {
    for (const PictureCase& pc : pictures) {
      std::vector<double> frame;
      for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        SystemStretch(window, pc.picture, slide, nullptr);
        frame.push_back(Ms(start));
        Pump();
      }
      std::printf("frame %s median_ms %.3f ratio_wipe %.4f ratio_tile %.4f\n", pc.name, Median(frame),
                  Median(frame) / wipe.wait_ms, Median(frame) / tile.wait_ms);
      for (const Pieces* pieces : {&wipe, &tile}) {
        std::vector<double> ours, region, pump;
        for (int round = 0; round < rounds; ++round) {
          canvas.FillRect(slide, 0);
          for (const Rect& piece : pieces->rects) {
            auto start = Clock::now();
            canvas.StretchDraw(pc.picture, slide, piece);
            ours.push_back(Ms(start));
            pump.push_back(Pump());
          }
          canvas.FillRect(slide, 0);
          for (const Rect& piece : pieces->rects) {
            auto start = Clock::now();
            SystemStretch(window, pc.picture, slide, &piece);
            region.push_back(Ms(start));
            Pump();
          }
        }
        std::printf("%s %s canvas median_ms %.3f ratio %.4f pump_ms %.3f\n", pieces->name, pc.name, Median(ours),
                    Median(ours) / pieces->wait_ms, Median(pump));
        std::printf("%s %s region median_ms %.3f ratio %.4f\n", pieces->name, pc.name, Median(region),
                    Median(region) / pieces->wait_ms);
        std::fflush(stdout);
      }
    }
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  ::DestroyWindow(window);
  return 0;
}
