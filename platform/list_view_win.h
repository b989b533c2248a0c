#pragma once
// A report list with a small picture before each row's first cell; its texts
// are UTF-8.
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace diascope {

struct Image;

struct ListColumn {
  const char* title;
  int width;  // pixels
};

struct ListRow {
  std::vector<std::string> cells;  // one per column
  int thumbnail = -1;              // from AddThumbnail; -1 none
};

void SetListColumns(HWND list, const std::vector<ListColumn>& columns);
// Drops every thumbnail and makes the next ones width x height pixels.
void ResetThumbnails(HWND list, int width, int height);
// A copy of `pixels` centred on the window colour, cut at the thumbnail's
// edges; the index for ListRow::thumbnail, -1 when the system refused it.
int AddThumbnail(HWND list, const Image& pixels);
// Replaces every row with `count` rows whose cells the list asks its parent
// for as it draws them (LVN_GETDISPINFOW, answered with AnswerRow), the list
// made with LVS_OWNERDATA: a large show's rows cost no message each.
void SetListRows(HWND list, size_t count);
// Gives the list what it asked for of a row.
void AnswerRow(NMLVDISPINFOW& asked, const ListRow& row);
// The row a search asks for (LVN_ODFINDITEMW: typed letters), by its first
// cell, from the search's start on; -1 for none.
int FoundRow(const NMLVFINDITEMW& search, const std::vector<std::string>& first_cells);
// Has the list ask for a row's cells again.
void RedrawListRow(HWND list, int index);
// The first selected row; -1 when none is selected.
int SelectedRow(HWND list);
// Every selected row, ascending.
std::vector<size_t> SelectedRows(HWND list);
// Selects and focuses one row and scrolls it into view; -1 selects none.
void SelectRow(HWND list, int row);
// Selects exactly these rows, focusing the first and scrolling it into view.
void SelectRows(HWND list, const std::vector<size_t>& rows);
// Selects every row, leaving the focus where it is.
void SelectAllRows(HWND list);
// The row under a point on the screen; the number of rows below the last
// row or outside the list.
size_t RowAt(HWND list, POINT screen);
// The gap nearest a point on the screen, as the row it comes before: over a
// row's lower half, the next one.
size_t GapAt(HWND list, POINT screen);
// Marks the gap before row `gap` (the number of rows: after the last); -1
// takes the mark away.
void MarkGap(HWND list, int gap);

}  // namespace diascope
