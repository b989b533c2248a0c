// Putting a smooth show's frame on a full-screen window under wine, ways side
// by side, as ratios to today's (the frame's rows from memory through
// StretchDIBits, as GdiCanvas::PutFrame does):
//   set         SetDIBitsToDevice from the same rows
//   bitfields   StretchDIBits with the display's channel masks declared
//   section     BitBlt from a DIB section selected into a memory DC (a frame
//               composed straight into the section needs no other copy)
//   band        today's way, only a tenth of the frame (a wipe's edge, a slide's
//               band), against the whole frame
// Each put is timed from the call to GdiFlush's return, then the message pump
// (where wine pushes the window's pixels to the X server) apart; medians of
// ROUNDS frames each, the ways taking turns frame by frame. Before each put the
// frame's pixels are written anew, as a show composes them, and the X server
// is left a moment to take the put before.
//   frame_put_bench_win [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench/win/full_screen_bench.h"
#include "platform/exception.h"
#include "platform/gdi_canvas_win.h"

using namespace diascope;
using namespace diascope::bench;

namespace {

// Every pixel changed, as in a cross-fade's frame.
void Repaint(uint32_t* pixels, size_t count, uint32_t frame) {
  for (size_t i = 0; i < count; ++i) pixels[i] = uint32_t(i * 2654435761u) ^ (frame * 0x010101u);
}

struct BitfieldsInfo {
  BITMAPINFOHEADER header;
  DWORD masks[3];
};

// A DIB section selected into a memory DC, both let go on every path.
class SectionDC {
 public:
  SectionDC(HWND window, const BITMAPINFO& info) {
    HDC screen = ::GetDC(window);
    dc_ = ::CreateCompatibleDC(screen);
    section_ = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    ::ReleaseDC(window, screen);
    if (dc_ && section_) old_ = ::SelectObject(dc_, section_);
  }
  ~SectionDC() {
    if (old_) ::SelectObject(dc_, old_);
    if (section_) ::DeleteObject(section_);
    if (dc_) ::DeleteDC(dc_);
  }
  SectionDC(const SectionDC&) = delete;
  SectionDC& operator=(const SectionDC&) = delete;
  bool Made() const { return old_ != nullptr && bits_ != nullptr; }
  HDC Dc() const { return dc_; }
  uint32_t* Bits() const { return static_cast<uint32_t*>(bits_); }

 private:
  HDC dc_ = nullptr;
  HBITMAP section_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

struct Way {
  const char* name;
  std::function<void(uint32_t frame)> put;
  std::vector<double> put_ms, pump_ms;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const int32_t width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
  HWND window = FullScreenWindow("FramePutBench");
  const size_t count = size_t(width) * size_t(height);
  std::printf("screen %d x %d, rounds %d\n", width, height, rounds);

  Image frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.assign(count, 0);
  GdiCanvas canvas(window);
  const BITMAPINFO info = TopDownInfo(width, height);
  BitfieldsInfo fields{info.bmiHeader, {0xFF0000, 0x00FF00, 0x0000FF}};
  fields.header.biCompression = BI_BITFIELDS;

  const SectionDC section(window, info);
  if (!section.Made()) {
    std::fprintf(stderr, "no DIB section\n");
    return 1;
  }

  const auto with_dc = [window](const std::function<void(HDC)>& draw) {
    HDC dc = ::GetDC(window);
    draw(dc);
    ::GdiFlush();
    ::ReleaseDC(window, dc);
  };
  std::vector<Way> ways;
  ways.push_back({"stretch", [&](uint32_t) { canvas.PutFrame(frame, 0, 0, Rect{0, 0, width, height}); }, {}, {}});
  ways.push_back({"set", [&](uint32_t) {
                    with_dc([&](HDC dc) {
                      ::SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, frame.pixels.data(), &info,
                                          DIB_RGB_COLORS);
                    });
                  }, {}, {}});
  ways.push_back({"bitfields", [&](uint32_t) {
                    with_dc([&](HDC dc) {
                      ::StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, frame.pixels.data(),
                                      reinterpret_cast<const BITMAPINFO*>(&fields), DIB_RGB_COLORS, SRCCOPY);
                    });
                  }, {}, {}});
  ways.push_back({"section", [&](uint32_t) {
                    with_dc([&](HDC dc) { ::BitBlt(dc, 0, 0, width, height, section.Dc(), 0, 0, SRCCOPY); });
                  }, {}, {}});
  ways.push_back({"band", [&](uint32_t k) {
                    const int32_t rows = height / 10, top = int32_t(k % 10) * rows;
                    canvas.PutFrame(frame, 0, 0, Rect{0, top, width, top + rows});
                  }, {}, {}});

  try {
    for (int round = 0; round < rounds; ++round) {
      // Each way starts a round in turn, and each put waits for the X server
      // to be done with the one before, so none inherits another's load.
      for (size_t n = 0; n < ways.size(); ++n) {
        Way& way = ways[(size_t(round) + n) % ways.size()];
        const uint32_t k = uint32_t(round * ways.size() + n);
        // The section is the frame for its way: composed there, no copy.
        Repaint(&way == &ways[3] ? section.Bits() : frame.pixels.data(), count, k);
        const auto start = Clock::now();
        way.put(k);
        way.put_ms.push_back(Ms(start));
        way.pump_ms.push_back(Pump());
        ::Sleep(30);
      }
    }
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  const double today = Median(ways[0].put_ms);
  for (const Way& way : ways) {
    std::printf("%-10s put_ms %.3f pump_ms %.3f ratio_to_stretch %.3f\n", way.name, Median(way.put_ms),
                Median(way.pump_ms), Median(way.put_ms) / today);
  }
  ::DestroyWindow(window);
  return 0;
}
