#include "platform/image_control_win.h"

#include <exception>
#include <memory>

#include "platform/dpi_scale.h"
#include "platform/dpi_win.h"
#include "platform/gdi_canvas_win.h"
#include "platform/picture.h"

namespace diascope {

namespace {

constexpr char kClassName[] = "DiascopeImage";
constexpr char kPaneClassName[] = "DiascopePixelPane";

// The window's copy of the pixels lives in its extra bytes, owned by the
// window until WM_NCDESTROY.
Image* Pixels(HWND hwnd) { return reinterpret_cast<Image*>(::GetWindowLongPtrA(hwnd, 0)); }

void ReplacePixels(HWND hwnd, std::unique_ptr<Image> pixels) {
  std::unique_ptr<Image> old(
      reinterpret_cast<Image*>(::SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(pixels.release()))));
}

void Paint(HWND hwnd) {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(hwnd, &paint);
  if (!dc) return;
  RECT client{};
  ::GetClientRect(hwnd, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  const Image* image = Pixels(hwnd);
  if (image && image->width > 0 && image->height > 0) {
    // The picture grows with the dialog around it on a denser screen.
    const int dpi = WindowDpi(hwnd);
    const int width = ScaleToDpi(image->width, dpi);
    const int height = ScaleToDpi(image->height, dpi);
    // Halving rounded down, as the layout does; a negative offset cuts both sides.
    const int dx = client.right - width;
    const int dy = client.bottom - height;
    const int x = dx >= 0 ? dx / 2 : -((1 - dx) / 2);
    const int y = dy >= 0 ? dy / 2 : -((1 - dy) / 2);
    const BITMAPINFO info = TopDownInfo(image->width, image->height);
    if (dpi != kDesignDpi) {
      ::SetStretchBltMode(dc, HALFTONE);
      ::SetBrushOrgEx(dc, 0, 0, nullptr);
    }
    ::StretchDIBits(dc, x, y, width, height, 0, 0, image->width, image->height, image->pixels.data(), &info,
                    DIB_RGB_COLORS, SRCCOPY);
  }
  ::EndPaint(hwnd, &paint);
}

// Pixels centred in the client area, one screen pixel each, the rest black.
void PaintPane(HWND hwnd) {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(hwnd, &paint);
  if (!dc) return;
  RECT client{};
  ::GetClientRect(hwnd, &client);
  const Image* image = Pixels(hwnd);
  const bool drawn = image && image->width > 0 && image->height > 0;
  const int x = drawn ? (client.right - image->width) / 2 : 0;
  const int y = drawn ? (client.bottom - image->height) / 2 : 0;
  // Black around the pixels only, so a new frame does not flicker.
  HRGN around = ::CreateRectRgn(0, 0, client.right, client.bottom);
  if (drawn) {
    HRGN inside = ::CreateRectRgn(x, y, x + image->width, y + image->height);
    ::CombineRgn(around, around, inside, RGN_DIFF);
    ::DeleteObject(inside);
  }
  ::FillRgn(dc, around, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::DeleteObject(around);
  if (drawn) {
    const BITMAPINFO info = TopDownInfo(image->width, image->height);
    ::SetDIBitsToDevice(dc, x, y, DWORD(image->width), DWORD(image->height), 0, 0, 0, UINT(image->height),
                        image->pixels.data(), &info, DIB_RGB_COLORS);
  }
  ::EndPaint(hwnd, &paint);
}

// Both classes keep their pixels alike and differ only in how they paint.
template <void (*PaintFn)(HWND)>
LRESULT CALLBACK PixelsProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    // https://learn.microsoft.com/windows/win32/gdi/wm-paint
    case WM_PAINT:
      PaintFn(hwnd);
      return 0;
    // https://learn.microsoft.com/windows/win32/winmsg/wm-erasebkgnd
    // WM_PAINT fills every pixel, so erasing first would only flicker.
    case WM_ERASEBKGND:
      return 1;
    // https://learn.microsoft.com/windows/win32/winmsg/wm-ncdestroy
    case WM_NCDESTROY:
      ReplacePixels(hwnd, nullptr);
      break;
    default:
      break;
  }
  return ::DefWindowProcA(hwnd, msg, wparam, lparam);
}

bool RegisterPixelsClass(const char* name, WNDPROC proc) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = sizeof(Image*);
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  return ::RegisterClassExA(&wc) != 0;
}

}  // namespace

const char* ImageControlClass() {
  static const bool registered = RegisterPixelsClass(kClassName, &PixelsProc<&Paint>);
  return registered ? kClassName : nullptr;
}

const char* PixelPaneClass() {
  static const bool registered = RegisterPixelsClass(kPaneClassName, &PixelsProc<&PaintPane>);
  return registered ? kPaneClassName : nullptr;
}

void SetPanePixels(HWND pane, const Image& pixels) {
  ReplacePixels(pane, std::make_unique<Image>(pixels));
  ::InvalidateRect(pane, nullptr, FALSE);
}

SIZE PaneSize(HWND pane) {
  RECT client{};
  ::GetClientRect(pane, &client);
  return SIZE{client.right, client.bottom};
}

bool SetImageControlPicture(HWND control, Picture& picture) {
  std::unique_ptr<Image> copy;
  try {
    picture.Decode();
    copy = std::make_unique<Image>(picture.Pixels());
  } catch (const std::exception&) {
    // A title that cannot be decoded (or copied) is left out; the installer still works.
  }
  const bool shown = copy != nullptr;
  ReplacePixels(control, std::move(copy));
  ::InvalidateRect(control, nullptr, FALSE);
  return shown;
}

}  // namespace diascope
