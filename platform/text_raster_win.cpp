/*
 * Renders a line of text as white on black in a 32-bit bitmap and reads the brightness back as
 * coverage. Small owner classes release the GDI objects on every return path, and their order of
 * declaration matters. The remaining functions turn local time into a count of minutes and format
 * such counts and dates by the user's locale.
 */
#include "platform/text_raster_win.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi_canvas_win.h"

namespace diascope {
namespace {

class MemoryDC {
 public:
  MemoryDC() : dc_(::CreateCompatibleDC(nullptr)) {}
  ~MemoryDC() {
    if (dc_) ::DeleteDC(dc_);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

// Deletes a GDI object at the end of the scope. Declare it before the Selection that uses it:
// destructors run in reverse, so the object has left the DC by the time it is deleted.
class ObjectOwner {
 public:
  explicit ObjectOwner(HGDIOBJ object) : object_(object) {}
  ~ObjectOwner() {
    if (object_) ::DeleteObject(object_);
  }
  ObjectOwner(const ObjectOwner&) = delete;
  ObjectOwner& operator=(const ObjectOwner&) = delete;
  HGDIOBJ Get() const { return object_; }

 private:
  HGDIOBJ object_;
};

// Selects an object into a DC and the one before back on scope exit, so the
// object can be deleted after it.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(::SelectObject(dc, object)) {}
  ~Selection() {
    if (old_) ::SelectObject(dc_, old_);
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// Shared by measuring and drawing, so that both lay the text out alike. DT_NOPREFIX keeps an
// ampersand as a character instead of an underline mark.
constexpr UINT kLine = DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_VCENTER;

}  // namespace

TextMask GdiTextRaster::Draw(const std::string& text, int32_t pixel_height, int32_t max_width) {
  if (text.empty() || pixel_height <= 0 || max_width <= 0) return TextMask{};
  MemoryDC dc;
  if (!dc.Get()) return TextMask{};
  // https://learn.microsoft.com/windows/win32/api/wingdi/nf-wingdi-createfonta
  // A positive height is the cell's, the line the caption's plate is made for;
  // grey anti-aliasing, as coverage is one value a pixel.
  ObjectOwner font(::CreateFontA(pixel_height, 0, 0, 0, FW_SEMIBOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS,
                                 "Segoe UI"));
  if (!font.Get()) return TextMask{};
  Selection font_selected(dc.Get(), font.Get());
  RECT measured{0, 0, 0, 0};
  // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-drawtexta
  ::DrawTextA(dc.Get(), text.data(), int(text.size()), &measured, kLine | DT_CALCRECT);
  // DT_CALCRECT only measured. Text 500 pixels wide with max_width 300 gets a 300-pixel box, and
  // DT_END_ELLIPSIS shortens it to fit when it is drawn.
  const int32_t width = std::min<int32_t>(measured.right - measured.left, max_width);
  if (width <= 0) return TextMask{};
  const BITMAPINFO info = TopDownInfo(width, pixel_height);
  void* bits = nullptr;
  ObjectOwner bitmap(::CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap.Get() || !bits) return TextMask{};
  // Black is coverage 0, so pixels the text does not touch need no further work. Rows of 32-bit
  // pixels have no padding, hence the plain product.
  std::memset(bits, 0, size_t(width) * size_t(pixel_height) * 4);
  {
    // The bitmap leaves the DC at the end of this scope. GdiFlush comes first because GDI may
    // batch its drawing, and the bits are read directly from memory below.
    Selection bitmap_selected(dc.Get(), bitmap.Get());
    ::SetBkMode(dc.Get(), TRANSPARENT);
    ::SetTextColor(dc.Get(), RGB(255, 255, 255));
    RECT box{0, 0, width, pixel_height};
    ::DrawTextA(dc.Get(), text.data(), int(text.size()), &box, kLine | DT_END_ELLIPSIS);
    ::GdiFlush();
  }
  TextMask mask;
  mask.width = width;
  mask.height = pixel_height;
  mask.coverage.resize(size_t(width) * size_t(pixel_height));
  // These bits belong to the bitmap and are valid only while its owner lives, so they are copied
  // into the mask.
  const uint32_t* pixels = static_cast<const uint32_t*>(bits);
  for (size_t i = 0; i < mask.coverage.size(); ++i) {
    const uint32_t p = pixels[i];
    // The top byte is ignored. Grey 0x00808080 gives coverage 128, and full white gives 255.
    mask.coverage[i] = uint8_t(std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}));
  }
  return mask;
}

namespace {
constexpr uint64_t kTicksPerMinute = 10'000'000ull * 60;  // FILETIME counts 100 ns
}  // namespace

int64_t LocalMinuteNow() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  FILETIME file_time{};
  if (!::SystemTimeToFileTime(&now, &file_time)) return 0;
  // The division drops the seconds, so all moments within one minute give the same number. 0
  // stands for a failed conversion.
  return int64_t(((uint64_t(file_time.dwHighDateTime) << 32) | file_time.dwLowDateTime) / kTicksPerMinute);
}

std::string LocalClockText(int64_t minute, bool with_date) {
  // Reverses LocalMinuteNow. The count is already local time, so no time zone conversion may be
  // added here.
  const uint64_t ticks = uint64_t(minute) * kTicksPerMinute;
  const FILETIME file_time{DWORD(ticks & 0xFFFFFFFFu), DWORD(ticks >> 32)};
  SYSTEMTIME at{};
  if (!::FileTimeToSystemTime(&file_time, &at)) return "";
  // https://learn.microsoft.com/windows/win32/api/datetimeapi/nf-datetimeapi-gettimeformata
  char time[64] = {};
  char date[64] = {};
  ::GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &at, nullptr, time, int(sizeof time));
  // If the date cannot be formatted, the time is returned alone. The zeroed buffers read as empty
  // text when a call fails.
  if (with_date && ::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &at, nullptr, date, int(sizeof date))) {
    return std::string(date) + "  " + time;
  }
  return time;
}

std::string LongDateText(uint16_t year, uint8_t month, uint8_t day) {
  // The weekday can stay 0: the system works it out from the date.
  SYSTEMTIME date{};
  date.wYear = year;
  date.wMonth = month;
  date.wDay = day;
  // https://learn.microsoft.com/windows/win32/api/datetimeapi/nf-datetimeapi-getdateformata
  char text[128] = {};
  // An impossible date, such as 31 February, fails here and gives empty text.
  if (::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &date, nullptr, text, int(sizeof text)) == 0) return {};
  return text;
}

}  // namespace diascope
