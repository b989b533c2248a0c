/*
 * Sizes a report list's columns to their texts and shows a tip for cells that stay cut.
 * FitListColumns measures titles and cells, has FitColumnWidths share out the room and sends the
 * list the widths that changed. CutCellText tells whether one cell is cut, and ListCellTips asks
 * it each time the pointer enters another cell. The answer waits in text_ until the tooltip asks
 * for it through the list's window subclass. Both paths add the same DPI-scaled padding to a
 * text's width.
 */
#include <windows.h>
#include <commctrl.h>

#include "platform/list_columns_win.h"

#include <algorithm>
#include <vector>

#include "platform/column_widths.h"
#include "platform/dpi_scale.h"
#include "platform/dpi_win.h"
#include "platform/wide_text_win.h"

namespace diascope {

namespace {

// Room around a cell's text, as the list leaves it on either side.
constexpr int kTextPadding = 14;
// Counts the terminator: a longer text is read as its first 1023 characters.
constexpr int kLongestCell = 1024;
// Pixels before DPI scaling, as kTextPadding is.
constexpr int kTipWidth = 600;

int Padding(HWND list) { return ScaleToDpi(kTextPadding, WindowDpi(list)); }

int ColumnCount(HWND list) {
  // https://learn.microsoft.com/windows/win32/controls/hdm-getitemcount
  HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
  // A list without a header counts as having no columns, so CutCellText finds no cell in it.
  return header ? int(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int TextWidth(HWND list, const std::wstring& text) {
  // https://learn.microsoft.com/windows/win32/controls/lvm-getstringwidth
  return int(::SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

// Texts measured as the list draws them, its font on its DC: a hundred rows'
// cells asked of the list one message each held a large show's opening.
class ListTextWidths {
 public:
  explicit ListTextWidths(HWND list) : list_(list), dc_(::GetDC(list)) {
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(list, WM_GETFONT, 0, 0));
    // A fresh DC holds the system font, whose widths would not be those of the list. The font it
    // replaces is kept for the destructor.
    if (dc_ && font) old_font_ = ::SelectObject(dc_, font);
  }
  ~ListTextWidths() {
    // The list's font must leave the DC before the DC is given back; the font itself stays the
    // list's.
    if (old_font_) ::SelectObject(dc_, old_font_);
    if (dc_) ::ReleaseDC(list_, dc_);
  }
  ListTextWidths(const ListTextWidths&) = delete;
  ListTextWidths& operator=(const ListTextWidths&) = delete;

  int Width(const std::string& utf8) const {
    // Converted as AnswerRow converts it, so that the text measured is the text shown.
    const std::wstring text = ShownWide(utf8);
    SIZE size{};
    // A text that cannot be measured counts as 0 wide, which leaves the column to its title and
    // its other cells.
    return dc_ && ::GetTextExtentPoint32W(dc_, text.c_str(), int(text.size()), &size) ? int(size.cx) : 0;
  }

 private:
  HWND list_;
  HDC dc_;
  HGDIOBJ old_font_ = nullptr;
};

std::wstring CellText(HWND list, int row, int column) {
  // Zeroed, so that a message that fills in nothing gives an empty text.
  wchar_t text[kLongestCell] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = kLongestCell;
  ::SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

std::wstring ColumnTitle(HWND list, int column) {
  wchar_t text[kLongestCell] = {};
  LVCOLUMNW item{};
  item.mask = LVCF_TEXT;
  item.pszText = text;
  item.cchTextMax = kLongestCell;
  ::SendMessageW(list, LVM_GETCOLUMNW, WPARAM(column), reinterpret_cast<LPARAM>(&item));
  return text;
}

int RowCount(HWND list) { return int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

int ColumnWidth(HWND list, int column) { return int(::SendMessageW(list, LVM_GETCOLUMNWIDTH, WPARAM(column), 0)); }

// The width the rows may take: the client area's, less a vertical scroll
// bar that the rows will need but that is not there yet.
int RowsWidth(HWND list) {
  RECT client{};
  ::GetClientRect(list, &client);
  int width = client.right;
  // The message reads from `left` which part of the row is wanted, then overwrites the rectangle
  // with the answer.
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  const int rows = RowCount(list);
  const bool bar = (::GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) != 0;
  // Rows start at row.top, below the header. With 20 pixel rows starting at 24 in a client area
  // 400 high there is room for 376: 18 rows take 360 and fit, 19 take 380 and the bar's width is
  // set aside.
  if (!bar && rows > 0 && ::SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)) &&
      (row.bottom - row.top) * rows > client.bottom - row.top) {
    width -= ::GetSystemMetrics(SM_CXVSCROLL);
  }
  return width;
}

}  // namespace

void FitListColumns(HWND list, int first, const std::vector<ListRow>& rows) {
  const int columns = ColumnCount(list);
  const int padding = Padding(list);
  const ListTextWidths measure(list);
  int room = RowsWidth(list);
  // Both hold only the columns from `first` on, so index 0 is column `first`.
  std::vector<int32_t> wanted, least;
  for (int c = 0; c < columns; ++c) {
    if (c < first) {
      // A column that keeps its width takes it from the room the others share.
      room -= ColumnWidth(list, c);
      continue;
    }
    least.push_back(TextWidth(list, ColumnTitle(list, c)) + padding);
    // Starting from the title keeps the wanted width from falling below the least one.
    int widest = least.back();
    for (const ListRow& row : rows) {
      // A row may have fewer cells than the list has columns; it then has no say in the later
      // ones.
      if (size_t(c) < row.cells.size()) widest = std::max(widest, measure.Width(row.cells[size_t(c)]) + padding);
    }
    wanted.push_back(widest);
  }
  const std::vector<int32_t> widths = FitColumnWidths(wanted, least, room);
  for (size_t i = 0; i < widths.size(); ++i) {
    // With `first` at 1, widths[0] belongs to column 1. A column already at its width gets no
    // message.
    const int column = first + int(i);
    // https://learn.microsoft.com/windows/win32/controls/lvm-setcolumnwidth
    if (ColumnWidth(list, column) != widths[i]) ::SendMessageW(list, LVM_SETCOLUMNWIDTH, WPARAM(column), widths[i]);
  }
}

std::wstring CutCellText(HWND list, int row, int column) {
  // Moved passes -1 for both when the pointer is over no row, and that ends here.
  if (row < 0 || row >= RowCount(list) || column < 0 || column >= ColumnCount(list)) return {};
  // https://learn.microsoft.com/windows/win32/controls/lvm-getsubitemrect
  // The label's part of the cell: the first column's thumbnail aside.
  RECT label{LVIR_LABEL, column, 0, 0};
  if (!::SendMessageW(list, LVM_GETSUBITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&label))) return {};
  std::wstring text = CellText(list, row, column);
  // With a padding of 14, a text 90 wide needs 104: a label of 104 shows it whole, one of 103 cuts
  // it.
  if (TextWidth(list, text) + Padding(list) <= label.right - label.left) return {};
  return text;
}

ListCellTips::ListCellTips(HWND list) : list_(list) {
  // https://learn.microsoft.com/windows/win32/controls/tooltip-controls
  tip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0,
                           0, 0, list, nullptr, nullptr, nullptr);
  // Without a tooltip the list is not subclassed either, and the destructor relies on tip_ to tell
  // it so.
  if (!tip_) return;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  // The whole list is one tool, named by its window; which cell the tip speaks for is known only
  // from row_, column_ and text_.
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = list;
  tool.uId = reinterpret_cast<UINT_PTR>(list);
  // The tooltip asks for its text each time with a WM_NOTIFY to tool.hwnd, the list, where
  // ListProc answers it.
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  ::SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // A long text breaks into lines instead of running off the screen.
  ::SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, ScaleToDpi(kTipWidth, WindowDpi(list)));
  // https://learn.microsoft.com/windows/win32/api/commctrl/nf-commctrl-setwindowsubclass
  ::SetWindowSubclass(list, &ListCellTips::ListProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

ListCellTips::~ListCellTips() {
  // Null also when the list went first: ListProc has then removed the subclass already. Otherwise
  // the subclass must go here, since it holds a pointer to this object.
  if (!tip_) return;
  ::RemoveWindowSubclass(list_, &ListCellTips::ListProc, 1);
  ::DestroyWindow(tip_);
}

void ListCellTips::Moved(LPARAM at) {
  // https://learn.microsoft.com/windows/win32/controls/lvm-subitemhittest
  LVHITTESTINFO hit{};
  // The coordinates are signed: 0xFFFF is -1, a point just left of or above the client area, and
  // not 65535.
  hit.pt = POINT{short(LOWORD(at)), short(HIWORD(at))};
  const int row = int(::SendMessageW(list_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  const int column = row >= 0 ? hit.iSubItem : -1;
  // Mouse moves within one cell stop here, before the list is asked for the text and before a tip
  // on show is taken down.
  if (row == row_ && column == column_) return;
  row_ = row;
  column_ = column;
  text_ = CutCellText(list_, row, column);
  // Another cell: the tip shown goes, and comes again for this one's text.
  ::SendMessageW(tip_, TTM_POP, 0, 0);
}

LRESULT CALLBACK ListCellTips::ListProc(HWND list, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR self) {
  auto* tips = reinterpret_cast<ListCellTips*>(self);
  switch (msg) {
    // https://learn.microsoft.com/windows/win32/controls/ttm-relayevent
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
      // Before the relay, so that text_ is already that of the cell under the pointer when the
      // tooltip asks.
      if (msg == WM_MOUSEMOVE) tips->Moved(lparam);
      MSG relayed{list, msg, wparam, lparam, 0, {}};
      ::SendMessageW(tips->tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
      break;
    }
    // https://learn.microsoft.com/windows/win32/controls/ttn-getdispinfo
    // An empty text shows no tip: the cell shows whole.
    case WM_NOTIFY: {
      // Other notifications, such as the header's, come this way too. Only the leading hdr, which
      // they all share, is read until both tests pass.
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(lparam);
      if (info->hdr.hwndFrom == tips->tip_ && info->hdr.code == TTN_GETDISPINFOW) {
        // The tooltip is given a pointer into text_, so the string has to stay a member and not a
        // local.
        info->lpszText = const_cast<wchar_t*>(tips->text_.c_str());
        return 0;
      }
      break;
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(list, &ListCellTips::ListProc, 1);
      // The destructor tests tip_, so clearing it keeps it away from a list window that no longer
      // exists.
      tips->tip_ = nullptr;  // gone with the list, its owner
      break;
    default:
      break;
  }
  return ::DefSubclassProc(list, msg, wparam, lparam);
}

}  // namespace diascope
