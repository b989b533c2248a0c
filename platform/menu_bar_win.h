#pragma once
// A window's menu bar built from a table: each menu a title and its entries,
// texts in UTF-8 met with the wide calls. An entry's key is named after a tab
// ("&Save\tCtrl+S"); the keys themselves are the form's accelerators.
#include <windows.h>

#include <string>
#include <vector>

namespace diascope {

struct MenuEntry {
  int id;            // the command WM_COMMAND carries; 0 is a separator
  std::string text;  // "&Undo\tCtrl+Z"
};

struct MenuSpec {
  std::string title;  // "&File"
  std::vector<MenuEntry> entries;
};

// Owns the menu bar and its menus. A form shows it and lets go of it before
// its window ends (a window destroys the menu it still has).
class MenuBar {
 public:
  explicit MenuBar(const std::vector<MenuSpec>& menus);
  ~MenuBar();
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  HMENU Handle() const { return bar_; }
  // Each acts on the entry of that command in whichever menu holds it.
  void SetEnabled(int id, bool enabled);
  void SetChecked(int id, bool checked);
  // Puts `texts` as the commands first_id, first_id + 1, ... after the entry
  // `anchor_id`, behind a separator, replacing those put there before; none
  // leaves neither entries nor separator.
  void SetRun(int anchor_id, int first_id, const std::vector<std::string>& texts);

 private:
  HMENU bar_ = nullptr;
  int run_anchor_ = 0;
  size_t run_length_ = 0;  // entries of the run, its separator included
};

}  // namespace diascope
