/*
 * Draws solid fills, scaled pictures, ready-made frames and a palette choice onto a window through
 * GDI. Each drawing method cuts its work to a visible area, opens a WindowDC for the length of the
 * call and flushes GDI's batch before returning. Pictures and frames both end in Blit, which
 * copies rows 1:1, so any scaling is finished in memory beforehand. The palette set by
 * SelectPalette and the band buffer outlive single calls; nothing here locks them, so calls on one
 * canvas must not overlap.
 */
#include "platform/gdi_canvas_win.h"

#include <algorithm>
#include <cstring>

#include "platform/exception.h"
#include "platform/stretch_map.h"

namespace diascope {

BITMAPINFO TopDownInfo(int32_t width, int32_t height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height marks the rows as running from top to bottom. At 32 bits a pixel, rows need
  // no padding, so a plain pixel vector serves as the DIB.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

namespace {

// Pixels per band of scaled pixels: 4 MiB at most, whatever the window's size.
constexpr int64_t kBandPixels = int64_t{1} << 20;
constexpr size_t kMaxPaletteEntries = 256;

// Color keeps red in bits 16 to 23, COLORREF in the lowest byte: 0xFF8000 becomes 0x0080FF.
COLORREF ToColorRef(Color color) {
  return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// Copies width x height pixels of a top-down 32-bit DIB to (x, y), unscaled.
void Blit(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t source_x, int32_t dib_width,
          const uint32_t* rows) {
  // The DIB is declared only as tall as the copied piece and read from its row 0, so `rows` must
  // already point at the first row wanted. dib_width is the full row length, which steps from one
  // row to the next.
  const BITMAPINFO info = TopDownInfo(dib_width, height);
  const int lines =
      ::StretchDIBits(dc, x, y, width, height, source_x, 0, width, height, rows, &info, DIB_RGB_COLORS, SRCCOPY);
  // 0 also means "no scan lines copied", as for a covered or hidden window
  // (learn.microsoft.com, StretchDIBits function), so only GDI_ERROR is a failure.
  if (lines == int(GDI_ERROR)) throw Exception("Drawing on the window failed");
}

}  // namespace

WindowDC::WindowDC(HWND window, HPALETTE palette) : window_(window), dc_(::GetDC(window)) {
  if (dc_ && palette) {
    old_palette_ = ::SelectPalette(dc_, palette, FALSE);
    ::RealizePalette(dc_);
  }
}

WindowDC::~WindowDC() {
  if (!dc_) return;
  // GDI cannot properly delete a palette that is still selected into a DC, so the former one goes
  // back before the release.
  if (old_palette_) ::SelectPalette(dc_, old_palette_, FALSE);
  ::ReleaseDC(window_, dc_);
}

GdiCanvas::GdiCanvas(HWND window) : window_(window) {}

Size GdiCanvas::ClientSize() const {
  RECT client{};
  // A failed query gives an empty size, which makes StretchDraw return without drawing.
  if (!::GetClientRect(window_, &client)) return Size{};
  return Size{client.right - client.left, client.bottom - client.top};
}

void GdiCanvas::FillRect(const Rect& rect, Color color) {
  if (rect.IsEmpty()) return;
  WindowDC dc(window_, palette_.Get());
  if (!dc.Get()) throw Exception("The window has no device context");
  BrushOwner brush(::CreateSolidBrush(ToColorRef(color)));
  if (!brush.Get()) throw Exception("Creating a brush failed");
  const RECT area{rect.left, rect.top, rect.right, rect.bottom};
  if (!::FillRect(dc.Get(), &area, brush.Get())) throw Exception("Filling on the window failed");
  ::GdiFlush();
}

void GdiCanvas::StretchDraw(const Picture& picture, const Rect& dest, const Rect& clip) {
  if (!picture.IsDecoded()) throw Exception("Picture drawn before it was decoded");
  const Image& src = picture.Pixels();
  // The row and column lookups below index the pixels unchecked and rely on this size match.
  if (src.width <= 0 || src.height <= 0 || src.pixels.size() != size_t(src.width) * size_t(src.height)) return;
  if (dest.IsEmpty()) return;
  const Size client = ClientSize();
  // Lying within dest keeps the source offsets from going negative; lying within the client area
  // bounds the work however large dest is.
  const Rect area = Intersect(Intersect(dest, clip), Rect{0, 0, client.width, client.height});
  if (area.IsEmpty()) return;

  WindowDC dc(window_, palette_.Get());
  if (!dc.Get()) throw Exception("The window has no device context");
  ::SetStretchBltMode(dc.Get(), COLORONCOLOR);

  // Widened before subtracting, since the edges of a hugely enlarged dest can be further apart
  // than 32 bits hold.
  const int64_t dest_w = int64_t{dest.right} - dest.left;
  const int64_t dest_h = int64_t{dest.bottom} - dest.top;
  const int32_t width = area.right - area.left;
  const int32_t height = area.bottom - area.top;

  if (dest_w == src.width && dest_h == src.height) {
    // Unscaled: the picture's own rows are the DIB, starting at the area's first row.
    const int32_t source_x = area.left - dest.left;
    // With dest.top at -50 and the area starting at 0, the copy begins at source row 50.
    const int32_t source_y = area.top - dest.top;
    Blit(dc.Get(), area.left, area.top, width, height, source_x, src.width,
         &src.pixels[size_t(source_y) * size_t(src.width)]);
    ::GdiFlush();
    return;
  }

  // The column mapping is the same for every row, so it is worked out once per draw.
  std::vector<int32_t> columns(static_cast<size_t>(width));
  for (int32_t x = area.left; x < area.right; ++x) {
    columns[size_t(x - area.left)] = StretchSourceIndex(int64_t{x} - dest.left, dest_w, src.width);
  }
  // For an area 1920 wide and 1080 high, 1048576 / 1920 gives 546 rows: one band of 546, then one
  // of 534. The minimum of 1 keeps the loop advancing when a row alone exceeds a band.
  const int32_t band_rows = int32_t(std::max<int64_t>(1, std::min<int64_t>(height, kBandPixels / width)));
  band_.resize(size_t(band_rows) * size_t(width));
  for (int32_t top = area.top; top < area.bottom; top += band_rows) {
    const int32_t rows = std::min(band_rows, area.bottom - top);
    // Reset for each band, as its first row has no row before it in the buffer to copy from.
    int32_t previous_sy = -1;
    for (int32_t r = 0; r < rows; ++r) {
      uint32_t* out = &band_[size_t(r) * size_t(width)];
      // Measured from dest.top, not from the band or the clipped area, so separately drawn pieces
      // join without a seam.
      const int32_t sy = StretchSourceIndex(int64_t{top} + r - dest.top, dest_h, src.height);
      if (sy == previous_sy) {
        // Enlarged pictures repeat rows: copy the row just made.
        std::memcpy(out, out - width, size_t(width) * sizeof(uint32_t));
        continue;
      }
      previous_sy = sy;
      const uint32_t* in = &src.pixels[size_t(sy) * size_t(src.width)];
      for (int32_t i = 0; i < width; ++i) out[i] = in[columns[size_t(i)]];
    }
    Blit(dc.Get(), area.left, top, width, rows, 0, width, band_.data());
  }
  ::GdiFlush();
}

void GdiCanvas::PutFrame(const Image& frame, int32_t x, int32_t y, const Rect& clip) {
  const Rect area = FramePutArea(frame, x, y, clip, ClientSize());
  if (area.IsEmpty()) return;
  WindowDC dc(window_, palette_.Get());
  if (!dc.Get()) throw Exception("The window has no device context");
  Blit(dc.Get(), area.left, area.top, area.right - area.left, area.bottom - area.top, area.left - x, frame.width,
       &frame.pixels[size_t(area.top - y) * size_t(frame.width)]);
  ::GdiFlush();
}

void GdiCanvas::SelectPalette(const std::vector<PaletteEntry>& palette) {
  if (palette.empty()) {
    palette_.Reset(nullptr);
    return;
  }
  const size_t count = std::min(palette.size(), kMaxPaletteEntries);
  // LOGPALETTE declares one entry and is followed by the rest.
  std::vector<unsigned char> storage(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = WORD(count);
  PALETTEENTRY* entries = logical->palPalEntry;
  for (size_t i = 0; i < count; ++i) {
    entries[i] = PALETTEENTRY{palette[i].red, palette[i].green, palette[i].blue, 0};
  }
  HPALETTE created = ::CreatePalette(logical);
  // Throwing before the Reset leaves the previous palette in force.
  if (!created) throw Exception("Creating the palette failed");
  palette_.Reset(created);
  // Realise it now in the foreground, as the show's first draw will again.
  WindowDC dc(window_, palette_.Get());
}

}  // namespace diascope
