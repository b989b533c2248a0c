#pragma once
// A report list's columns sized to their texts, and a tip with the whole
// text of a cell its column still cuts.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/list_view_win.h"

namespace diascope {

// Sizes each column from `first` on to its widest text in `rows` (the
// list's own rows' texts), its title's included, within the list's width as
// FitColumnWidths shares it; the columns before `first` keep theirs.
void FitListColumns(HWND list, int first, const std::vector<ListRow>& rows);

// The cell's text when its column is too narrow to show it whole; empty
// when it shows whole, or there is no such cell.
std::wstring CutCellText(HWND list, int row, int column);

// While the pointer rests on a cell that is cut, a tip shows its whole text.
class ListCellTips {
 public:
  explicit ListCellTips(HWND list);
  ~ListCellTips();
  ListCellTips(const ListCellTips&) = delete;
  ListCellTips& operator=(const ListCellTips&) = delete;

 private:
  static LRESULT CALLBACK ListProc(HWND list, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR id, DWORD_PTR self);
  void Moved(LPARAM at);

  HWND list_;
  HWND tip_ = nullptr;
  int row_ = -1;
  int column_ = -1;
  std::wstring text_;  // the tip's text for the cell under the pointer; empty: no tip
};

}  // namespace diascope
