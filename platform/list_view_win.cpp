/*
 * Runs a report list whose rows live with the caller. SetListRows gives the list only a row count;
 * the list then asks for cells as it draws, and AnswerRow fills in text and thumbnail from a
 * ListRow. Thumbnails sit in an image list attached to the control, so ResetThumbnails has to come
 * before AddThumbnail, whose index goes into the row. The rest reads and sets the selection,
 * answers typed searches and turns screen points into rows or the gaps between them.
 */
#include <windows.h>
#include <commctrl.h>

#include "platform/list_view_win.h"

#include <algorithm>

#include "platform/gdi_canvas_win.h"
#include "platform/picture.h"
#include "platform/wide_text_win.h"

namespace diascope {

// Column 0 is deleted until the list refuses, as later columns move down into its place.
void SetListColumns(HWND list, const std::vector<ListColumn>& columns) {
  // https://learn.microsoft.com/windows/win32/controls/lvm-insertcolumn
  while (::SendMessageA(list, LVM_DELETECOLUMN, 0, 0)) {
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    std::wstring title = ShownWide(columns[i].title);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = title.data();
    column.cx = columns[i].width;
    // The list sends this number back as iSubItem, by which AnswerRow picks the cell.
    column.iSubItem = int(i);
    ::SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
  ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

// Indices that AddThumbnail gave out earlier do not carry over to the new image list.
void ResetThumbnails(HWND list, int width, int height) {
  // https://learn.microsoft.com/windows/win32/controls/lvm-setimagelist
  // The list destroys the image list it holds when it goes itself.
  HIMAGELIST images = ImageList_Create(width, height, ILC_COLOR32, 8, 8);
  HIMAGELIST old = reinterpret_cast<HIMAGELIST>(
      ::SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images)));
  // The list hands back the image list it held and no longer owns it, so it is destroyed here.
  if (old) ImageList_Destroy(old);
}

int AddThumbnail(HWND list, const Image& pixels) {
  HIMAGELIST images = reinterpret_cast<HIMAGELIST>(::SendMessageA(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  int width = 0, height = 0;
  if (!images || !ImageList_GetIconSize(images, &width, &height)) return -1;
  const DWORD window = ::GetSysColor(COLOR_WINDOW);
  // A COLORREF has red in its low byte, the tile has blue there: 0x00C08040 becomes 0x4080C0.
  const uint32_t background = (GetRValue(window) << 16) | (GetGValue(window) << 8) | GetBValue(window);
  Image tile{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), background)};
  // Negative when the picture is larger than the tile. In a tile 96 wide, a picture of 60 starts
  // at 18; one of 120 starts at -12, and the loop shows its columns 12 to 107.
  const int x0 = (width - pixels.width) / 2;
  const int y0 = (height - pixels.height) / 2;
  for (int y = std::max(0, y0); y < std::min(height, y0 + pixels.height); ++y) {
    for (int x = std::max(0, x0); x < std::min(width, x0 + pixels.width); ++x) {
      // The top byte is cleared, as it is in the background, so that the whole tile is alike.
      tile.pixels[size_t(y) * size_t(width) + size_t(x)] = pixels.At(x - x0, y - y0) & 0xFFFFFF;
    }
  }
  HDC screen = ::GetDC(nullptr);
  const BITMAPINFO info = TopDownInfo(width, height);
  HBITMAP bitmap = ::CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, tile.pixels.data(), &info, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  if (!bitmap) return -1;
  // The image list copies the bitmap, which can therefore be deleted right after; the index is -1
  // if adding failed.
  const int index = ImageList_Add(images, bitmap, nullptr);
  ::DeleteObject(bitmap);
  return index;
}

void SetListRows(HWND list, size_t count) {
  // https://learn.microsoft.com/windows/win32/controls/lvm-setitemcount
  // The list holds no rows of its own: one message, however many.
  ::SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  ::SendMessageA(list, LVM_SETITEMCOUNT, count, 0);
  // https://learn.microsoft.com/windows/win32/controls/lvm-arrange
  // An icon view places rows it gains only when told: else all at its corner.
  if (::GetWindowLongPtrW(list, GWL_STYLE) & LVS_AUTOARRANGE) ::SendMessageA(list, LVM_ARRANGE, LVA_DEFAULT, 0);
  ::InvalidateRect(list, nullptr, TRUE);
}

void AnswerRow(NMLVDISPINFOW& asked, const ListRow& row) {
  LVITEMW& item = asked.item;
  const size_t cell = size_t(item.iSubItem);
  // The list sets a mask bit for each thing it wants; the rest of the item is left alone.
  if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
    // Wide, so that a file name the ANSI code page cannot hold shows whole.
    const std::wstring text = cell < row.cells.size() ? ShownWide(row.cells[cell]) : std::wstring();
    // Leaves room for the terminator: a buffer of 10 takes 9 characters.
    const size_t length = std::min(text.size(), size_t(item.cchTextMax) - 1);
    std::copy_n(text.data(), length, item.pszText);
    item.pszText[length] = L'\0';
  }
  // Only the first cell carries a picture; the others are told outright that they have none.
  if (item.mask & LVIF_IMAGE) item.iImage = cell == 0 && row.thumbnail >= 0 ? row.thumbnail : I_IMAGENONE;
}

int FoundRow(const NMLVFINDITEMW& search, const std::vector<std::string>& first_cells) {
  // https://learn.microsoft.com/windows/win32/controls/lvn-odfinditem
  const LVFINDINFOW& find = search.lvfi;
  // Only searches by text are answered; one by item data or position gets -1.
  if (!(find.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.psz || first_cells.empty()) return -1;
  const std::wstring sought = find.psz;
  const size_t count = first_cells.size();
  const size_t start = search.iStart >= 0 && size_t(search.iStart) < count ? size_t(search.iStart) : 0;
  // With 10 rows and a start at 7, a plain search tries rows 7 to 9, a wrapping one goes on with 0
  // to 6.
  const size_t tries = (find.flags & LVFI_WRAP) ? count : count - start;
  for (size_t n = 0; n < tries; ++n) {
    const size_t row = (start + n) % count;
    const std::wstring cell = ShownWide(first_cells[row]);
    // A cell shorter than the text sought cannot match. Without LVFI_PARTIAL the lengths must be
    // equal, since the comparison below looks no further than the sought text's length.
    if (cell.size() < sought.size() || (!(find.flags & LVFI_PARTIAL) && cell.size() != sought.size())) continue;
    if (::_wcsnicmp(cell.c_str(), sought.c_str(), sought.size()) == 0) return int(row);
  }
  return -1;
}

void RedrawListRow(HWND list, int index) {
  // https://learn.microsoft.com/windows/win32/controls/lvm-redrawitems
  ::SendMessageA(list, LVM_REDRAWITEMS, WPARAM(index), LPARAM(index));
}

int SelectedRow(HWND list) {
  // Searching after row -1 begins at the first row.
  return int(::SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

std::vector<size_t> SelectedRows(HWND list) {
  // https://learn.microsoft.com/windows/win32/controls/lvm-getnextitem
  std::vector<size_t> rows;
  // Each search begins after the row found last, so the rows come out ascending and none comes
  // twice.
  for (LRESULT row = -1; (row = ::SendMessageA(list, LVM_GETNEXTITEM, WPARAM(row), LVNI_SELECTED)) >= 0;) {
    rows.push_back(size_t(row));
  }
  return rows;
}

namespace {

// https://learn.microsoft.com/windows/win32/controls/lvm-setitemstate
// Row -1 stands for every row.
void SetRowState(HWND list, int row, UINT mask, UINT state) {
  LVITEMA item{};
  // Only the bits in the mask change, so selecting a row does not disturb the focus.
  item.stateMask = mask;
  item.state = state;
  ::SendMessageA(list, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

void SelectRows(HWND list, const std::vector<size_t>& rows) {
  // Every row is cleared first, or rows selected earlier would stay so beside the new ones.
  SetRowState(list, -1, LVIS_SELECTED | LVIS_FOCUSED, 0);
  for (size_t row : rows) SetRowState(list, int(row), LVIS_SELECTED, LVIS_SELECTED);
  // With no rows the clearing above was all there was to do, and front() needs at least one.
  if (rows.empty()) return;
  SetRowState(list, int(rows.front()), LVIS_FOCUSED, LVIS_FOCUSED);
  ::SendMessageA(list, LVM_ENSUREVISIBLE, WPARAM(rows.front()), FALSE);
}

void SelectRow(HWND list, int row) {
  SelectRows(list, row < 0 ? std::vector<size_t>() : std::vector<size_t>{size_t(row)});
}

void SelectAllRows(HWND list) { SetRowState(list, -1, LVIS_SELECTED, LVIS_SELECTED); }

namespace {

size_t RowCount(HWND list) { return size_t(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

// https://learn.microsoft.com/windows/win32/controls/lvm-hittest
// The row the point is level with, as if it were in the first column; -1 for none.
int HitRow(HWND list, POINT screen, RECT& bounds) {
  LVHITTESTINFO hit{};
  hit.pt = screen;
  ::ScreenToClient(list, &hit.pt);
  RECT client{};
  ::GetClientRect(list, &client);
  // `bounds` is not set on this way out, so a caller may read it only when the row is not -1.
  if (!::PtInRect(&client, hit.pt)) return -1;
  hit.pt.x = 2;  // a row is hit across its width, past its last column too
  const int row = int(::SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  bounds = RECT{LVIR_BOUNDS, 0, 0, 0};
  if (row >= 0) ::SendMessageA(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&bounds));
  ::MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&bounds), 2);
  return row;
}

}  // namespace

size_t RowAt(HWND list, POINT screen) {
  RECT bounds;
  const int row = HitRow(list, screen, bounds);
  return row >= 0 ? size_t(row) : RowCount(list);
}

size_t GapAt(HWND list, POINT screen) {
  RECT bounds;
  const int row = HitRow(list, screen, bounds);
  if (row < 0) return RowCount(list);
  // For row 3 between 100 and 120, a y of 109 gives gap 3 and one of 110 gives gap 4.
  return size_t(row) + (screen.y >= (bounds.top + bounds.bottom) / 2 ? 1 : 0);
}

void MarkGap(HWND list, int gap) {
  // https://learn.microsoft.com/windows/win32/controls/lvm-setinsertmark
  const int count = int(RowCount(list));
  LVINSERTMARK mark{};
  mark.cbSize = sizeof mark;
  // The mark needs an existing row: with 5 rows, gap 2 is before row 2, while gap 5 becomes row 4
  // with LVIM_AFTER. Item -1 removes the mark, also in an empty list.
  mark.iItem = gap < 0 || count == 0 ? -1 : std::min(gap, count - 1);
  mark.dwFlags = gap >= count ? LVIM_AFTER : 0;
  ::SendMessageA(list, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&mark));
}

}  // namespace diascope
