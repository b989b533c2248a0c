#include "studio/show_history.h"

#include <utility>

namespace diascope {

void ShowHistory::Changed(ShowContent before, int field) {
  redo_.clear();
  const bool joins = field != 0 && field == typing_ && !undo_.empty();
  typing_ = field;
  if (joins || limit_ == 0) return;  // the step already holds the box as it was before the typing
  undo_.push_back(std::move(before));
  while (undo_.size() > limit_) undo_.pop_front();
}

bool ShowHistory::Step(std::deque<ShowContent>& from, std::deque<ShowContent>& to, ShowDocument& document) {
  if (from.empty()) return false;
  to.push_back(document.Content());
  document.Restore(std::move(from.back()));
  from.pop_back();
  return true;
}

bool ShowHistory::Undo(ShowDocument& document) {
  typing_ = 0;
  return Step(undo_, redo_, document);
}

bool ShowHistory::Redo(ShowDocument& document) {
  typing_ = 0;
  // Redo steps exist only after undo steps, so the limit already holds.
  return Step(redo_, undo_, document);
}

void ShowHistory::Clear() {
  undo_.clear();
  redo_.clear();
  typing_ = 0;
}

}  // namespace diascope
