// Draws every transition effect on a real window through the GDI canvas and on
// the software canvas, reads the window back and compares; then plays the show
// on the window with the Windows thread launcher and stops it.
//   gdi_canvas_check     exit 0 when every check passed
#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi_canvas_win.h"
#include "platform/software_canvas.h"
#include "platform/stretch_map.h"
#include "platform/win_threading_win.h"
#include "saver/animation_engine.h"
#include "saver/transition_effects.h"
#include "tests/support/show_doubles.h"
#include "tests/win/win_test_support.h"

using namespace diascope;

namespace {

// Each drawing check paints a real window through GdiCanvas, copies the window into an Image and
// compares it with the same drawing on a SoftwareCanvas or with the background colour. The checks
// share one window and run one after another, so most of them fill it before they draw. Failures
// add up in one counter that decides the exit code: a failed check lets the later ones run, while
// an exception ends the run. The engine check differs in that another thread draws while this one
// pumps messages and samples the window.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
// Three different channel values, none of them zero: swapped red and blue would read back as
// 0x563412, and a spot left in the window's black would differ too.
constexpr Color kBackground = 0x123456;

int failures = 0;

void Check(bool ok, const std::string& what) {
  if (!ok) {
    ++failures;
    Say("FAILED: %s\n", what.c_str());
  }
}

// Pumps at least once, even for 0 milliseconds. The unsigned subtraction stays right when the tick
// count wraps: from 0xFFFFFFF0 to 0x10 it gives 32.
void PumpMessages(DWORD milliseconds) {
  const DWORD start = ::GetTickCount();
  do {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(10);
  } while (::GetTickCount() - start < milliseconds);
}

// The style belongs to the class, so each style needs a class name of its own. A popup without a
// border has a client area of exactly kWidth x kHeight, and being topmost keeps ordinary windows
// from covering the pixels that ReadBack copies.
HWND MakeWindow(const char* class_name, UINT class_style) {
  WNDCLASSA wc{};
  wc.style = class_style;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = class_name;
  ::RegisterClassA(&wc);
  HWND window = ::CreateWindowExA(WS_EX_TOPMOST, class_name, class_name, WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                                  kHeight, nullptr, nullptr, wc.hInstance, nullptr);
  // Gives the window time to appear and be erased to black; an erase arriving later would wipe out
  // what a check has drawn.
  PumpMessages(500);
  return window;
}

// The window's client pixels as 0x00RRGGBB, through a DIB section.
Image ReadBack(HWND window) {
  Image image;
  image.width = kWidth;
  image.height = kHeight;
  HDC window_dc = ::GetDC(window);
  HDC memory_dc = ::CreateCompatibleDC(window_dc);
  const BITMAPINFO info = TopDownInfo(kWidth, kHeight);
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(window_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The old bitmap is kept to be selected back at the end, because a bitmap still selected into a
  // device context must not be deleted.
  HGDIOBJ old = ::SelectObject(memory_dc, dib);
  ::BitBlt(memory_dc, 0, 0, kWidth, kHeight, window_dc, 0, 0, SRCCOPY);
  ::GdiFlush();
  // GDI may batch its calls, so the flush above has to come before the bits are read directly.
  const uint32_t* pixels = static_cast<const uint32_t*>(bits);
  // The bits belong to the DIB section and go away with it, so they are copied before the cleanup.
  image.pixels.assign(pixels, pixels + size_t(kWidth) * kHeight);
  // The copy leaves the top byte of a 32-bit pixel without a defined value; cleared, it cannot
  // cause a false difference.
  for (uint32_t& p : image.pixels) p &= 0xFFFFFF;
  ::SelectObject(memory_dc, old);
  ::DeleteObject(dib);
  ::DeleteDC(memory_dc);
  ::ReleaseDC(window, window_dc);
  return image;
}

struct Difference {
  int max_channel = 0;
  int pixels = 0;
};

// Walks the pixels of a and reads b at the same index, so b must be at least as large. 0x123456
// against 0x123459 counts as one pixel with a channel difference of 3.
Difference Compare(const Image& a, const Image& b) {
  Difference d;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    if (a.pixels[i] == b.pixels[i]) continue;
    ++d.pixels;
    for (int shift = 0; shift < 24; shift += 8) {
      const int ca = int((a.pixels[i] >> shift) & 0xFF), cb = int((b.pixels[i] >> shift) & 0xFF);
      d.max_channel = std::max(d.max_channel, std::abs(ca - cb));
    }
  }
  return d;
}

// Sleeps return at once and the time stands at 0, so the effects given 2000 or 5000 ms do not hold
// up the run.
class InstantSleeper : public Sleeper {
 public:
  void Sleep(int32_t) override {}
  int64_t NowMs() override { return 0; }
};

struct PictureCase {
  const char* name;
  int32_t width, height;
  Rect slide;
};

// Right and bottom are exclusive: the first slide is 237 - 37 = 200 wide and 171 - 21 = 150 high,
// just the picture's size. The enlarged one stretches 97 x 61 to 265 x 185 and starts 15 pixels
// left of the window; the reduced one shrinks 400 x 300 to 290 x 225.
const PictureCase kPictures[] = {
    {"unscaled", 200, 150, Rect{37, 21, 237, 171}},
    {"unscaled-cut", 200, 150, Rect{-60, 150, 140, 300}},  // reaches past two window edges
    {"enlarged", 97, 61, Rect{-15, 30, 250, 215}},
    {"reduced", 400, 300, Rect{10, 5, 300, 230}},
};

// Each effect in and out at three durations, on both canvases; every result
// must be identical, since both map pixels with StretchSourceIndex.
void CheckEffects(HWND window, const char* window_kind) {
  GdiCanvas gdi(window);
  SoftwareCanvas reference(kWidth, kHeight);
  InstantSleeper sleeper;
  test::FixedClock clock;
  int compared = 0;
  Difference worst;
  for (const PictureCase& pc : kPictures) {
    const test::FakePicture picture(pc.width, pc.height, false, 7);
    // Effects count from 1 here; entry 0 of the table is not called. Four pictures, eight effects,
    // three durations and two directions make 192 comparisons for a window.
    for (int effect = 1; effect <= 8; ++effect) {
      for (int32_t duration : {0, 2000, 5000}) {
        const Rect all{0, 0, kWidth, kHeight};
        gdi.FillRect(all, kBackground);
        reference.FillRect(all, kBackground);
        // Both runs draw the same random tile orders.
        ClockSeededRandom gdi_random(clock), reference_random(clock);
        // The out pass follows the in pass without a refill, so it starts from what the in pass
        // left on each canvas. The generators carry on as well, one for each canvas, so that
        // drawing on one does not advance the other's sequence.
        for (bool in : {true, false}) {
          EffectTable[size_t(effect)](gdi, pc.slide, picture, duration, in, EffectTools{kWindowColor, sleeper, gdi_random});
          EffectTable[size_t(effect)](reference, pc.slide, picture, duration, in,
                                      EffectTools{kWindowColor, sleeper, reference_random});
          const Difference d = Compare(ReadBack(window), reference.Pixels());
          ++compared;
          // The two maxima are kept separately and may come from different comparisons.
          worst.max_channel = std::max(worst.max_channel, d.max_channel);
          worst.pixels = std::max(worst.pixels, d.pixels);
          if (d.pixels != 0) {
            Check(false, std::string(window_kind) + " " + pc.name + " effect " + std::to_string(effect) + " D=" +
                             std::to_string(duration) + (in ? " in" : " out") + ": " + std::to_string(d.pixels) +
                             " pixels differ, max channel difference " + std::to_string(d.max_channel));
          }
        }
      }
    }
  }
  Say("effects on %s window: %d comparisons, max channel difference %d, most differing pixels %d\n", window_kind,
      compared, worst.max_channel, worst.pixels);
}

// A draw clipped to a piece that leaves the window and the slide changes only
// what lies inside all three.
void CheckClippedDraw(HWND window) {
  GdiCanvas gdi(window);
  const test::FakePicture picture(97, 61, false, 3);
  const Rect dest{-15, 30, 250, 215};
  const Rect clip{-40, 100, 130, 400};
  const Rect all{0, 0, kWidth, kHeight};
  gdi.FillRect(all, kBackground);
  gdi.StretchDraw(picture, dest, clip);
  const Image seen = ReadBack(window);
  SoftwareCanvas full(kWidth, kHeight, kBackground);
  // The reference is drawn unclipped, so the comparison inside the piece also shows whether
  // clipping shifted the scaling.
  full.StretchDraw(picture, dest, dest);
  // Works out to {0, 100, 130, 215}: the window gives the left edge, the clip the top and right,
  // and the slide the bottom.
  const Rect inside = Intersect(Intersect(dest, clip), all);
  int outside_changed = 0, inside_wrong = 0;
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      if (inside.Contains(x, y)) {
        inside_wrong += seen.At(x, y) != full.At(x, y);
      } else {
        outside_changed += seen.At(x, y) != kBackground;
      }
    }
  }
  Say("clipped draw: %d pixels changed outside the piece, %d inside differ from the full draw\n", outside_changed,
      inside_wrong);
  Check(outside_changed == 0 && inside_wrong == 0, "clipped draw");
}

// A frame put with an offset and a clip that both leave the window lands 1:1,
// inside the clip only, as on the software canvas.
void CheckPutFrame(HWND window) {
  GdiCanvas gdi(window);
  const test::FakePicture picture(260, 170, false, 7);
  const Image& frame = picture.Pixels();
  const Rect clip{-30, 20, 240, 500};
  const Rect all{0, 0, kWidth, kHeight};
  gdi.FillRect(all, kBackground);
  gdi.PutFrame(frame, -20, 11, clip);
  const Image seen = ReadBack(window);
  SoftwareCanvas reference(kWidth, kHeight, kBackground);
  reference.PutFrame(frame, -20, 11, clip);
  int differ = 0, changed = 0;
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      differ += seen.At(x, y) != reference.At(x, y);
      changed += seen.At(x, y) != kBackground;
    }
  }
  Say("put frame: %d pixels differ from the software canvas, %d changed\n", differ, changed);
  // The frame covers x from -20 to 240 and y from 11 to 181; the clip starts at y 20 and the
  // window at x 0, which leaves 240 x 161 = 38640 pixels. The count rules out that both canvases
  // agree because neither drew. It holds only while no frame pixel has the background colour.
  Check(differ == 0 && changed == (240 - 0) * (181 - 20), "put frame");
}

// What the system's own COLORONCOLOR stretch would give against our mapping:
// information only, this canvas does not use it for stretched pictures.
void MeasureSystemStretch(HWND window) {
  for (const PictureCase& pc : kPictures) {
    const test::FakePicture picture(pc.width, pc.height, false, 5);
    GdiCanvas gdi(window);
    gdi.FillRect(Rect{0, 0, kWidth, kHeight}, kBackground);
    const Image& src = picture.Pixels();
    const BITMAPINFO info = TopDownInfo(src.width, src.height);
    HDC dc = ::GetDC(window);
    ::SetStretchBltMode(dc, COLORONCOLOR);
    ::StretchDIBits(dc, pc.slide.left, pc.slide.top, pc.slide.right - pc.slide.left, pc.slide.bottom - pc.slide.top,
                    0, 0, src.width, src.height, src.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    ::ReleaseDC(window, dc);
    SoftwareCanvas reference(kWidth, kHeight, kBackground);
    reference.StretchDraw(picture, pc.slide, pc.slide);
    const Image seen = ReadBack(window);
    const Difference d = Compare(seen, reference.Pixels());
    // Fake pixel values encode their source position: how far off is the system?
    const Rect visible = Intersect(pc.slide, Rect{0, 0, kWidth, kHeight});
    int off_x = 0, off_y = 0;
    for (int32_t y = visible.top; y < visible.bottom; ++y) {
      for (int32_t x = visible.left; x < visible.right; ++x) {
        // Undoes the picture's encoding; the 5 must match the last argument given to FakePicture
        // above. In the 200-wide picture 0x0504D2 gives index 1234, which is column 34 and row 6.
        const uint32_t index = ((seen.At(x, y) & 0x7FFFFFu) - 5u * 0x10000u) & 0x7FFFFFu;
        const auto expected = [&](int32_t d, int32_t from, int32_t len, int32_t src_len) {
          // The position counts from the slide's own edge, not the window's: window column 0 is
          // column 15 of the enlarged slide.
          return StretchSourceIndex(int64_t{d} - from, len, src_len);
        };
        off_x = std::max(off_x, std::abs(int32_t(index % uint32_t(pc.width)) -
                                         expected(x, pc.slide.left, pc.slide.right - pc.slide.left, pc.width)));
        off_y = std::max(off_y, std::abs(int32_t(index / uint32_t(pc.width)) -
                                         expected(y, pc.slide.top, pc.slide.bottom - pc.slide.top, pc.height)));
      }
    }
    Say("system StretchDIBits, %s: %d of %d pixels differ from our mapping, by up to %d source columns and %d rows\n",
        pc.name, d.pixels, (visible.right - visible.left) * (visible.bottom - visible.top), off_x, off_y);
  }
}

void CheckPalette(HWND window) {
  GdiCanvas gdi(window);
  std::vector<PaletteEntry> palette;
  for (int i = 0; i < 16; ++i) palette.push_back(PaletteEntry{uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i)});
  gdi.SelectPalette(palette);
  Check(gdi.HasPalette(), "palette selected");
  const test::FakePicture picture(97, 61, false, 9);
  const Rect slide{20, 20, 300, 200};
  gdi.FillRect(Rect{0, 0, kWidth, kHeight}, kBackground);
  gdi.StretchDraw(picture, slide, slide);
  // The reference gets no palette, so equal pixels mean that selecting one leaves the picture's
  // colours alone.
  SoftwareCanvas reference(kWidth, kHeight, kBackground);
  reference.StretchDraw(picture, slide, slide);
  const Difference d = Compare(ReadBack(window), reference.Pixels());
  Say("draw with a palette selected: %d pixels differ\n", d.pixels);
  Check(d.pixels == 0, "draw with a palette selected");
  // An empty list drops the palette again.
  gdi.SelectPalette({});
  Check(!gdi.HasPalette(), "palette dropped");
}

// Nothing of a hidden window is visible, and that is no drawing failure.
void CheckHiddenWindow(HWND window) {
  GdiCanvas gdi(window);
  ::ShowWindow(window, SW_HIDE);
  bool threw = false;
  try {
    // The first picture fits its rectangle 1:1 and the second is enlarged, so both kinds of draw
    // meet the hidden window.
    const test::FakePicture unscaled(200, 150, false, 4), enlarged(97, 61, false, 4);
    gdi.StretchDraw(unscaled, Rect{0, 0, 200, 150}, Rect{0, 0, 200, 150});
    gdi.StretchDraw(enlarged, Rect{0, 0, 200, 150}, Rect{0, 0, 200, 150});
    gdi.FillRect(Rect{0, 0, kWidth, kHeight}, 0);
  } catch (const Exception& e) {
    // Caught here and not in main, so that the window is shown again and the checks after this one
    // still run.
    threw = true;
    Say("hidden window: %s\n", e.what());
  }
  ::ShowWindow(window, SW_SHOW);
  PumpMessages(300);
  Check(!threw, "drawing on a hidden window");
}

bool AnyLit(const Image& image) {
  return std::any_of(image.pixels.begin(), image.pixels.end(), [](uint32_t p) { return p != 0; });
}

// The show on the window from a CreateThread thread: slides appear, and a stop
// ends the thread within the flag slice and leaves the window cleared.
void CheckEngine(HWND window) {
  // Declared first and so destroyed last, after the engine and everything it was built with.
  test::FlagGuard flags;
  test::FakeSource source;
  source.slides.push_back(std::make_unique<test::FakePicture>(120, 90, false, 1));
  source.slides.push_back(std::make_unique<test::FakePicture>(64, 48, true, 2));
  source.slides.push_back(std::make_unique<test::FakePicture>(300, 200, true, 3));
  // The times have to stay short: the five seconds of sampling below must see at least two JPEG
  // decodes.
  source.settings.transition_tenths = 3;
  source.settings.sustain_seconds = 1;
  source.settings.effect = 0;
  source.settings.scaling = 2;
  source.settings.order = 0;
  source.screen = Size{kWidth, kHeight};

  GdiCanvas canvas(window);
  WinThreadLauncher launcher;
  WinSleeper sleeper;
  WinClock clock;
  AnimationEngine engine(canvas, source, launcher, sleeper, clock);
  engine.StartAnimation();
  Check(engine.ThreadHeld(), "engine holds its thread");
  int samples = 0, lit = 0;
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < 5000) {
    // Serves the window's messages while the engine's thread draws on it.
    PumpMessages(100);
    ++samples;
    lit += AnyLit(ReadBack(window));
  }
  // Had the thread already ended by itself, the stop below would prove nothing.
  Check(engine.ThreadRunning(), "thread still running before the stop");
  const DWORD stop_start = ::GetTickCount();
  engine.StopAnimation();
  const DWORD stop_ms = ::GetTickCount() - stop_start;
  // Only after the thread has ended can nothing more be drawn by it, so the window is read after
  // this wait. The wait is not part of the measured stop time.
  engine.WaitUntilThreadEnded();
  const bool cleared = !AnyLit(ReadBack(window));
  int decodes = 0;
  for (const auto& slide : source.slides) decodes += slide->decode_count;
  Say("engine: slides seen in %d of %d samples, %d decodes, stop took %lu ms, window cleared %s\n", lit, samples,
      decodes, static_cast<unsigned long>(stop_ms), cleared ? "yes" : "no");
  // Samples that catch the window black are allowed for: of 40 samples, 11 lit ones are enough.
  Check(lit > samples / 4, "slides shown on the window");
  Check(decodes >= 2, "both JPEG slides decoded");
  Check(stop_ms < 1000, "stop within a flag slice and a clear");
  Check(!engine.ThreadHeld() && !engine.ThreadRunning(), "thread ended and released");
  Check(cleared, "window cleared after the stop");
  Check(StopSemaphore == 1, "stop flag stays set");
}

}  // namespace

int main() {
  try {
    HWND common = MakeWindow("DiascopeCommonDC", 0);
    CheckEffects(common, "common-DC");
    CheckClippedDraw(common);
    CheckPutFrame(common);
    CheckPalette(common);
    MeasureSystemStretch(common);
    CheckHiddenWindow(common);
    CheckEngine(common);
    ::DestroyWindow(common);
    // A window with its own device context keeps the context's settings from one GetDC to the
    // next, while a common one starts from the defaults. State the canvas leaves behind can
    // therefore show up here and not above.
    HWND own = MakeWindow("DiascopeOwnDC", CS_OWNDC);
    CheckEffects(own, "own-DC");
    CheckPalette(own);
    ::DestroyWindow(own);
  } catch (const Exception& e) {
    Say("FAILED: exception %s\n", e.what());
    // Counts as one failure however many checks were skipped, which is enough for exit code 1.
    ++failures;
  }
  Say(failures ? "gdi_canvas_check: %d check(s) FAILED\n" : "gdi_canvas_check: all checks passed\n", failures);
  return failures ? 1 : 0;
}
