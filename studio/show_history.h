#pragma once
// The studio's undo and redo: the show's content before each edit, so that
// any number of steps back (up to a limit) and forward again are exact.
#include <cstddef>
#include <deque>

#include "studio/show_document.h"

namespace diascope {

constexpr size_t kUndoSteps = 100;

class ShowHistory {
 public:
  explicit ShowHistory(size_t limit = kUndoSteps) : limit_(limit) {}

  // After an edit of the document, with its content from just before. Any
  // redo steps are dropped. An edit of the same `field` (non-zero: a text
  // box) as the step before joins that step, so that typing a word is one
  // step; EndTyping ends it. The oldest step goes once there are `limit`.
  void Changed(ShowContent before, int field = 0);
  // Another control was used: the next typing in a box is a step of its own.
  void EndTyping() { typing_ = 0; }

  // Each puts the document back one step (Restore) and returns whether there
  // was one.
  bool Undo(ShowDocument& document);
  bool Redo(ShowDocument& document);

  // A new or opened show starts without history.
  void Clear();

  size_t UndoSteps() const { return undo_.size(); }
  size_t RedoSteps() const { return redo_.size(); }

 private:
  static bool Step(std::deque<ShowContent>& from, std::deque<ShowContent>& to, ShowDocument& document);

  size_t limit_;
  std::deque<ShowContent> undo_;
  std::deque<ShowContent> redo_;
  int typing_ = 0;
};

}  // namespace diascope
