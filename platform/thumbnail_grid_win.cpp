/*
 * Switches a list view between its report and icon views, and in the icon view paints the
 * thumbnails after the list has painted itself. The list does the layout: an image list without
 * pictures reserves each cell's square, and the item rectangles read back from the list say where
 * to draw. Cell contents are asked of the owner at each painting and not kept, so invalidating a
 * row is enough to refresh it. The mark for a gap between rows is painted last; in the report view
 * the gap calls pass to the free functions for lists.
 */
#include "platform/thumbnail_grid_win.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gdi_canvas_win.h"
#include "platform/grid_gap.h"
#include "platform/list_view_win.h"
#include "platform/picture.h"
#include "platform/wide_text_win.h"

namespace diascope {

namespace {

// Room around a thumbnail inside its icon's place, for the chosen frame: the
// list repaints no more than that place when the choice changes.
constexpr int kMargin = 4;
constexpr COLORREF kSignInk = RGB(192, 0, 0);
constexpr COLORREF kWarningFace = RGB(255, 200, 0);

// A COLORREF holds red in its lowest byte, while the image pixels hold blue there: RGB(192, 0, 0)
// is 0x0000C0 and becomes 0xC00000.
uint32_t PixelOf(COLORREF colour) {
  return (uint32_t(GetRValue(colour)) << 16) | (uint32_t(GetGValue(colour)) << 8) | GetBValue(colour);
}

// A framed tile with a cross over its middle half, in `ink` on `back`.
Image SignTile(int width, int height, uint32_t back, uint32_t ink) {
  Image tile{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), back)};
  // A 128 x 96 tile gets a 4-pixel edge and a 48-pixel cross with arms from 6. The cross starts at
  // x 40 and y 12, an eighth of the height above centre, which leaves the rows under it free for
  // words.
  const int edge = std::max(2, height / 24);
  const int side = height / 2;
  const int thickness = std::max(2, height / 16);
  const int x0 = (width - side) / 2;
  const int y0 = (height - side) / 2 - height / 8;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int dx = x - x0, dy = y - y0;
      const bool frame = x < edge || y < edge || x >= width - edge || y >= height - edge;
      // dx - dy is 0 on the falling diagonal and dx + dy is side - 1 on the rising one; thickness
      // is the distance allowed from either.
      const bool cross = dx >= 0 && dy >= 0 && dx < side && dy < side &&
                         (std::abs(dx - dy) < thickness || std::abs(dx + dy - (side - 1)) < thickness);
      if (frame || cross) tile.pixels[size_t(y) * size_t(width) + size_t(x)] = ink;
    }
  }
  return tile;
}

void Blit(HDC dc, int left, int top, const Image& pixels) {
  const BITMAPINFO info = TopDownInfo(pixels.width, pixels.height);
  ::SetDIBitsToDevice(dc, left, top, DWORD(pixels.width), DWORD(pixels.height), 0, 0, 0, UINT(pixels.height),
                      pixels.pixels.data(), &info, DIB_RGB_COLORS);
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  BrushOwner brush(::CreateSolidBrush(colour));
  ::FillRect(dc, &r, brush.Get());
}

// Draws nested one-pixel frames, so the border grows inwards from r. The rectangle is a copy, and
// the caller's stays unchanged.
void Frame(HDC dc, RECT r, COLORREF colour, int thickness) {
  BrushOwner brush(::CreateSolidBrush(colour));
  for (int i = 0; i < thickness; ++i) {
    ::FrameRect(dc, &r, brush.Get());
    ::InflateRect(&r, -1, -1);
  }
}

}  // namespace

ThumbnailGrid::ThumbnailGrid(HWND list, std::function<GridCell(size_t row)> cell)
    : list_(list), cell_(std::move(cell)) {}

void ThumbnailGrid::Show(bool grid) {
  // Must come before shown_ changes, because MarkGap uses it to choose the view whose mark it
  // removes.
  MarkGap(-1);
  shown_ = grid;
  // https://learn.microsoft.com/windows/win32/controls/list-view-window-styles
  // The view is the style's; the list keeps its rows and their choice.
  const LONG_PTR style = ::GetWindowLongPtrW(list_, GWL_STYLE);
  ::SetWindowLongPtrW(list_, GWL_STYLE, (style & ~LONG_PTR(LVS_TYPEMASK)) | (grid ? LVS_ICON : LVS_REPORT) |
                                            LVS_AUTOARRANGE);
  // With shown_ already set, this also arranges the icons and repaints.
  if (grid) SetBox(box_);
  // The new layout moves the rows, so the focused one is scrolled back into sight. The answer is
  // -1 when no row has the focus.
  const int focused = int(::SendMessageW(list_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
  if (focused >= 0) ::SendMessageW(list_, LVM_ENSUREVISIBLE, WPARAM(focused), FALSE);
  ::InvalidateRect(list_, nullptr, TRUE);
}

void ThumbnailGrid::SetBox(int pixels) {
  // Kept even when it is not positive; the list is then left as it is.
  box_ = pixels;
  if (pixels <= 0) return;
  // https://learn.microsoft.com/windows/win32/controls/lvm-setimagelist
  // The icons' list gives only the size of their place: the cells are drawn
  // here. The list view destroys the image list it holds when it goes.
  const int icon = pixels + 2 * kMargin;
  HIMAGELIST images = ImageList_Create(icon, icon, ILC_COLOR32, 1, 1);
  HIMAGELIST old = reinterpret_cast<HIMAGELIST>(
      ::SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images)));
  // The message returns the image list it replaced, which the control no longer owns.
  if (old) ImageList_Destroy(old);
  // Two lines of the name under each.
  HDC dc = ::GetDC(list_);
  // Text is measured in the list's own font; the DC's former font goes back before the DC is
  // released.
  HGDIOBJ font = dc ? ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(list_, WM_GETFONT, 0, 0))) : nullptr;
  TEXTMETRICW metrics{};
  if (dc) {
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, font);
    ::ReleaseDC(list_, dc);
  }
  // 13 stands in when no metrics could be read. With a box of 128 and a line of 15, icon is 136
  // and the spacing is 136 + 16 = 152 across and 136 + 30 + 8 = 174 down.
  const int line = metrics.tmHeight > 0 ? metrics.tmHeight : 13;
  // https://learn.microsoft.com/windows/win32/controls/lvm-seticonspacing
  ::SendMessageW(list_, LVM_SETICONSPACING, 0, MAKELPARAM(icon + std::max(12, pixels / 8), icon + 2 * line + 8));
  if (!shown_) return;
  ::SendMessageW(list_, LVM_ARRANGE, LVA_DEFAULT, 0);
  ::InvalidateRect(list_, nullptr, TRUE);
}

// Paints the grid in the post-paint stage. The owner must return this value as the notification's
// result, or the list will not send that stage.
LRESULT ThumbnailGrid::CustomDraw(const NMLVCUSTOMDRAW& draw) {
  // https://learn.microsoft.com/windows/win32/controls/nm-customdraw-list-view
  if (!shown_) return CDRF_DODEFAULT;
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYPOSTPAINT;
  if (draw.nmcd.dwDrawStage != CDDS_POSTPAINT) return CDRF_DODEFAULT;
  // Over the list's own painting of the names and the choice, the rows in
  // the part being painted.
  HDC dc = draw.nmcd.hdc;
  RECT clip{}, client{};
  ::GetClipBox(dc, &clip);
  ::GetClientRect(list_, &client);
  ::IntersectRect(&clip, &clip, &client);
  const int rows = int(::SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    // LVM_GETITEMRECT reads the wanted part from the left field and then overwrites the rectangle,
    // so it is set anew for each row.
    RECT icon{LVIR_ICON, 0, 0, 0};
    RECT seen{};
    // Rows outside the painted part are skipped before their contents are asked for.
    if (::SendMessageW(list_, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&icon)) &&
        ::IntersectRect(&seen, &icon, &clip)) {
      DrawCell(dc, size_t(row), icon);
    }
  }
  if (gap_ >= 0) Fill(dc, gap_mark_, ::GetSysColor(COLOR_WINDOWTEXT));
  return CDRF_DODEFAULT;
}

void ThumbnailGrid::DrawCell(HDC dc, size_t row, const RECT& icon) const {
  // The cell points to images of the owner, which must stay alive until this call returns.
  const GridCell cell = cell_(row);
  // The drawing below changes text colour, background mode and stretch mode; the restore at the
  // end keeps them from reaching the next cell.
  const int saved = ::SaveDC(dc);
  // Cells without an image take a 4:3 place: 128 x 96 for a box of 128.
  Size size{box_, box_ * 3 / 4};
  if (cell.kind == GridCell::Kind::Picture && cell.pixels) size = {cell.pixels->width, cell.pixels->height};
  if (cell.kind == GridCell::Kind::Picture && !cell.pixels && cell.larger) size = cell.larger_fit;
  // Centred in the icon's place: 128 x 96 within 136 x 136 starts 4 pixels in and 20 down.
  const int left = (icon.left + icon.right - size.width) / 2;
  const int top = (icon.top + icon.bottom - size.height) / 2;
  const RECT place{left, top, left + size.width, top + size.height};
  switch (cell.kind) {
    case GridCell::Kind::Picture:
      if (cell.pixels) {
        Blit(dc, left, top, *cell.pixels);
      } else if (cell.larger) {
        // Until its copy at this size comes: quick, and briefly coarse.
        const BITMAPINFO info = TopDownInfo(cell.larger->width, cell.larger->height);
        ::SetStretchBltMode(dc, COLORONCOLOR);
        ::StretchDIBits(dc, left, top, size.width, size.height, 0, 0, cell.larger->width, cell.larger->height,
                        cell.larger->pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
      }
      if (cell.warned) {
        // The warning itself is the list's Warning column and Problems'.
        const int side = std::max(13, box_ / 8);
        const RECT badge{place.right - side, place.top, place.right, place.top + side};
        Fill(dc, badge, kWarningFace);
        Frame(dc, badge, RGB(0, 0, 0), 1);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(0, 0, 0));
        RECT mark = badge;
        ::DrawTextW(dc, L"!", 1, &mark, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      }
      break;
    case GridCell::Kind::Waiting:
      Fill(dc, place, ::GetSysColor(COLOR_3DFACE));
      Frame(dc, place, ::GetSysColor(COLOR_3DSHADOW), 1);
      break;
    case GridCell::Kind::Sign: {
      Blit(dc, left, top, SignTile(size.width, size.height, PixelOf(::GetSysColor(COLOR_WINDOW)), PixelOf(kSignInk)));
      // The lowest quarter, below the cross: rows 68 to 92 of a 96-pixel tile.
      RECT words{left + 2, top + size.height * 3 / 4 - 4, left + size.width - 2, top + size.height - 3};
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, kSignInk);
      std::wstring text = ShownWide(cell.sign);
      ::DrawTextW(dc, text.c_str(), int(text.size()), &words, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS |
                                                                  DT_NOPREFIX | DT_VCENTER);
      break;
    }
  }
  // https://learn.microsoft.com/windows/win32/controls/lvm-getitemstate
  if (::SendMessageW(list_, LVM_GETITEMSTATE, WPARAM(row), LVIS_SELECTED) & LVIS_SELECTED) {
    // The frame starts kMargin outside the image and is one pixel thinner, so a one-pixel gap
    // remains between them. For an image that fills the box it ends just at the edge of the icon's
    // place.
    RECT frame = place;
    ::InflateRect(&frame, kMargin, kMargin);
    Frame(dc, frame, ::GetSysColor(COLOR_HIGHLIGHT), kMargin - 1);
  }
  ::RestoreDC(dc, saved);
}

void ThumbnailGrid::RedrawRow(size_t row) {
  RECT bounds{LVIR_BOUNDS, 0, 0, 0};
  if (::SendMessageW(list_, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&bounds))) {
    ::InvalidateRect(list_, &bounds, TRUE);
  }
}

// The index in the result is the row number, so an entry is added even if the list gives no
// rectangle.
std::vector<Rect> ThumbnailGrid::Cells() const {
  const int rows = int(::SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
  std::vector<Rect> cells;
  for (int row = 0; row < rows; ++row) {
    RECT bounds{LVIR_BOUNDS, 0, 0, 0};
    ::SendMessageW(list_, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&bounds));
    cells.push_back(Rect{bounds.left, bounds.top, bounds.right, bounds.bottom});
  }
  return cells;
}

// Takes screen coordinates. A point outside the client area counts as the gap after the last row.
size_t ThumbnailGrid::GapAt(POINT screen) const {
  if (!shown_) return ::diascope::GapAt(list_, screen);
  POINT point = screen;
  ::ScreenToClient(list_, &point);
  RECT client{};
  ::GetClientRect(list_, &client);
  const std::vector<Rect> cells = Cells();
  if (!::PtInRect(&client, point)) return cells.size();
  return GridGapAt(cells, point.x, point.y);
}

void ThumbnailGrid::MarkGap(int gap) {
  if (!shown_) {
    ::diascope::MarkGap(list_, gap);
    return;
  }
  // The same gap again, as during a drag within one cell, causes no repaint.
  if (gap == gap_) return;
  // The old mark's place is invalidated before gap_mark_ is overwritten, or the mark would stay on
  // screen. A negative gap stops after that, and the next painting leaves the mark out.
  RECT old = gap_mark_;
  ::InvalidateRect(list_, &old, TRUE);
  gap_ = gap;
  if (gap < 0) return;
  const Rect mark = GridGapMark(Cells(), size_t(gap), 3);
  gap_mark_ = RECT{mark.left, mark.top, mark.right, mark.bottom};
  ::InvalidateRect(list_, &gap_mark_, TRUE);
}

}  // namespace diascope
