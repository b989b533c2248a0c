#pragma once
// The saver window's canvas: GDI on the window's device context.
//
// Each call takes the window's DC with GetDC and gives it back with ReleaseDC
// before it returns. That ties no DC to a thread (the window belongs to the UI
// thread, the drawing runs on the animation thread) and works whether or not the
// window class has CS_OWNDC. The canvas itself holds the selected palette and
// selects it into every DC it takes, so the palette stays in force for all later
// draws.
//
// Stretched pictures are scaled here, with StretchSourceIndex, and only the
// pixels inside the piece are computed and blitted 1:1, in bands of at most
// 4 MiB. That keeps the pixels equal to the software canvas's (the system's own
// stretch picks a neighbouring source pixel when it shrinks), needs no clip
// region, and makes a wipe strip cost a small part of a whole-frame stretch.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/canvas.h"

namespace diascope {

// Owner of one logical palette.
class PaletteOwner {
 public:
  PaletteOwner() = default;
  ~PaletteOwner() { Reset(nullptr); }
  PaletteOwner(const PaletteOwner&) = delete;
  PaletteOwner& operator=(const PaletteOwner&) = delete;
  HPALETTE Get() const { return palette_; }
  void Reset(HPALETTE palette) {
    if (palette_) ::DeleteObject(palette_);
    palette_ = palette;
  }

 private:
  HPALETTE palette_ = nullptr;
};

// Owner of one solid brush.
class BrushOwner {
 public:
  explicit BrushOwner(HBRUSH brush) : brush_(brush) {}
  ~BrushOwner() {
    if (brush_) ::DeleteObject(brush_);
  }
  BrushOwner(const BrushOwner&) = delete;
  BrushOwner& operator=(const BrushOwner&) = delete;
  HBRUSH Get() const { return brush_; }

 private:
  HBRUSH brush_;
};

// A window's DC from GetDC, released on scope exit; a selected palette is
// selected out again first, so the palette can be deleted later.
class WindowDC {
 public:
  // dc is null when GetDC failed.
  WindowDC(HWND window, HPALETTE palette);
  ~WindowDC();
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
  HPALETTE old_palette_ = nullptr;
};

// The header of a top-down 32-bit DIB of width x height: the layout of Image.
BITMAPINFO TopDownInfo(int32_t width, int32_t height);

class GdiCanvas : public Canvas {
 public:
  // window must outlive the canvas.
  explicit GdiCanvas(HWND window);

  Size ClientSize() const override;
  // Throws Exception when the window gives no DC or GDI refuses the fill.
  void FillRect(const Rect& rect, Color color) override;
  // Throws Exception when the picture has no decoded pixels, the window gives no
  // DC or GDI refuses the draw.
  void StretchDraw(const Picture& picture, const Rect& dest, const Rect& clip) override;
  // Throws Exception when the window gives no DC or GDI refuses the copy.
  void PutFrame(const Image& frame, int32_t x, int32_t y, const Rect& clip) override;
  // An empty palette drops the selected one. Throws Exception when GDI refuses to
  // create the palette.
  void SelectPalette(const std::vector<PaletteEntry>& palette) override;

  bool HasPalette() const { return palette_.Get() != nullptr; }

 private:
  HWND window_;
  PaletteOwner palette_;
  std::vector<uint32_t> band_;  // one band of scaled pixels, reused between draws
};

}  // namespace diascope
