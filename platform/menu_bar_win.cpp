/*
 * Builds a menu bar from a table and later changes its entries by command id. Each popup is filled
 * first and then appended to the bar. SetRun keeps a run of entries, such as a list that changes
 * while the program runs, behind an anchor entry, remembering the anchor and the run's length so
 * that the next call can remove it.
 */
#include "platform/menu_bar_win.h"

#include "platform/wide_text_win.h"

namespace diascope {

namespace {

// The menu holding the command and its place there; false when none does.
bool FindEntry(HMENU menu, int id, HMENU& holder, int& position) {
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    // Popups are searched to any depth, and `holder` is the innermost menu, which positions count
    // in.
    if (HMENU sub = ::GetSubMenu(menu, i)) {
      if (FindEntry(sub, id, holder, position)) return true;
    } else if (::GetMenuItemID(menu, i) == UINT(id)) {
      holder = menu;
      position = i;
      return true;
    }
  }
  return false;
}

void AddEntry(HMENU menu, UINT position, const MenuEntry& entry) {
  // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-insertmenuw
  if (entry.id == 0) {
    ::InsertMenuW(menu, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  } else {
    ::InsertMenuW(menu, position, MF_BYPOSITION | MF_STRING, UINT_PTR(entry.id), ShownWide(entry.text).c_str());
  }
}

}  // namespace

MenuBar::MenuBar(const std::vector<MenuSpec>& menus) : bar_(::CreateMenu()) {
  if (!bar_) return;
  for (const MenuSpec& spec : menus) {
    HMENU popup = ::CreatePopupMenu();
    if (!popup) continue;
    // Position -1 adds at the end, so the entries keep the table's order.
    for (const MenuEntry& entry : spec.entries) AddEntry(popup, UINT(-1), entry);
    // Once appended the bar owns the popup and destroys it with itself.
    if (!::AppendMenuW(bar_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), ShownWide(spec.title).c_str())) {
      ::DestroyMenu(popup);
    }
  }
}

MenuBar::~MenuBar() {
  if (bar_) ::DestroyMenu(bar_);
}

void MenuBar::SetEnabled(int id, bool enabled) {
  // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-enablemenuitem
  ::EnableMenuItem(bar_, UINT(id), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void MenuBar::SetChecked(int id, bool checked) {
  ::CheckMenuItem(bar_, UINT(id), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void MenuBar::SetRun(int anchor_id, int first_id, const std::vector<std::string>& texts) {
  HMENU menu = nullptr;
  int anchor = 0;
  if (!FindEntry(bar_, anchor_id, menu, anchor)) return;
  if (anchor_id == run_anchor_) {
    // The same position each time: deleting an entry moves the next one up into it.
    for (size_t i = 0; i < run_length_; ++i) ::DeleteMenu(menu, UINT(anchor + 1), MF_BYPOSITION);
  }
  run_anchor_ = anchor_id;
  // Reset before the early return, so that an empty run leaves nothing to delete next time.
  run_length_ = 0;
  if (texts.empty()) return;
  AddEntry(menu, UINT(anchor + 1), MenuEntry{0, ""});
  for (size_t i = 0; i < texts.size(); ++i) {
    // With the anchor at 3 and two texts, the separator goes to 4 and the texts to 5 and 6; the
    // run's length is then 3.
    AddEntry(menu, UINT(anchor + 2 + i), MenuEntry{first_id + int(i), texts[i]});
  }
  run_length_ = texts.size() + 1;
}

}  // namespace diascope
