#pragma once
// The picture list shown as a grid of large thumbnails, each picture's name
// under it: the same list view in its icon view, so that choosing, the keys,
// dragging and the rows' order stay the list's own. The thumbnails are drawn
// here over the list's own painting, from what the owner gives for each row
// as it is drawn.
#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace diascope {

struct Image;

struct GridCell {
  enum class Kind { Waiting, Sign, Picture };
  Kind kind = Kind::Waiting;
  // Picture: drawn at its own size; while it is null, `larger` is drawn
  // scaled down to the box instead (a size just chosen).
  const Image* pixels = nullptr;
  const Image* larger = nullptr;
  Size larger_fit;  // the size `larger` is drawn at
  std::string sign;  // Sign: what stops the picture, under the cross ("missing")
  bool warned = false;  // Picture: a warning stands, marked at its corner
};

class ThumbnailGrid {
 public:
  ThumbnailGrid(HWND list, std::function<GridCell(size_t row)> cell);
  ThumbnailGrid(const ThumbnailGrid&) = delete;
  ThumbnailGrid& operator=(const ThumbnailGrid&) = delete;

  bool Shown() const { return shown_; }
  // The grid, or the detail list.
  void Show(bool grid);
  // The square every thumbnail is fitted into, in pixels.
  void SetBox(int pixels);
  // The list's NM_CUSTOMDRAW: its result.
  LRESULT CustomDraw(const NMLVCUSTOMDRAW& draw);
  void RedrawRow(size_t row);

  // As list_view_win.h's, in either view.
  size_t GapAt(POINT screen) const;
  void MarkGap(int gap);

 private:
  std::vector<Rect> Cells() const;
  void DrawCell(HDC dc, size_t row, const RECT& icon) const;

  HWND list_;
  std::function<GridCell(size_t row)> cell_;
  bool shown_ = false;
  int box_ = 0;
  int gap_ = -1;
  RECT gap_mark_{};
};

}  // namespace diascope
