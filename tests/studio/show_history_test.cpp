/*
 * Replays edits on a ShowDocument and checks that ShowHistory can walk its content back and
 * forward. An edit passes through the Edit helper, which hands the content from before the change
 * to the history. Undo and Redo then write into the same document, and Shown turns the outcome
 * into a short string to compare. A field number passed with an edit lets consecutive edits of one
 * control share a step.
 */
#include "studio/show_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace diascope {
namespace {

// The show as letters of its pictures and its name, "abc/Harbour".
std::string Shown(const ShowDocument& document) {
  // Takes the character at index 3, the one after "C:\", so "C:\a.jpg" gives "a". Test paths need
  // a drive prefix and a distinct first letter: substr throws for a path shorter than three
  // characters.
  std::string text;
  for (const DocumentPicture& picture : document.Pictures()) text += picture.path.substr(3, 1);
  return text + "/" + document.Settings().name;
}

// Makes an edit as the window does: the content before goes to the history.
void Edit(ShowDocument& document, ShowHistory& history, const std::function<void(ShowDocument&)>& edit,
          int field = 0) {
  // The copy has to be taken before the edit runs, since the history stores the state to return to
  // and not the change itself. Field 0, the default, gives each edit its own step, even when
  // several follow one another.
  ShowContent before = document.Content();
  edit(document);
  history.Changed(std::move(before), field);
}

void Name(ShowDocument& document, const std::string& name) {
  DocumentSettings s = document.Settings();
  s.name = name;
  document.SetSettings(s);
}

TEST(ShowHistory, UndoesEveryEditInTurnAndRedoesThemAll) {
  ShowDocument document;
  ShowHistory history;
  EXPECT_FALSE(history.Undo(document));
  EXPECT_FALSE(history.Redo(document));

  // Each edit is paired with the text Shown must give right after it. Removing rows 0 and 2 of
  // "abcd" leaves "bd", and moving row 2 of "bde" up gives "bed".
  const std::vector<std::pair<std::function<void(ShowDocument&)>, std::string>> edits = {
      {[](ShowDocument& d) { d.Add({"C:\\a.jpg", "C:\\b.jpg", "C:\\c.jpg", "C:\\d.jpg"}); }, "abcd/"},
      {[](ShowDocument& d) { d.Remove(std::vector<size_t>{0, 2}); }, "bd/"},
      {[](ShowDocument& d) { d.Add({"C:\\e.jpg"}); }, "bde/"},
      {[](ShowDocument& d) { d.MoveUp(2); }, "bed/"},
      {[](ShowDocument& d) { Name(d, "Harbour"); }, "bed/Harbour"},
  };
  // Starts with the empty document, so states[i] is the show after i edits and there is one more
  // state than there are steps.
  std::vector<std::string> states = {"/"};
  for (const auto& [edit, after] : edits) {
    Edit(document, history, edit);
    ASSERT_EQ(Shown(document), after);
    states.push_back(after);
  }
  // The decrement in the condition makes the first pass use the state before the last edit,
  // "bed/", and the last pass index 0. Counting down with i >= 0 would never end, as size_t cannot
  // be negative.
  for (size_t i = states.size() - 1; i-- > 0;) {
    ASSERT_TRUE(history.Undo(document));
    EXPECT_EQ(Shown(document), states[i]);
    // Holds even at the first state: going back to the empty show still counts as a change to the
    // document.
    EXPECT_TRUE(document.Dirty());
  }
  EXPECT_FALSE(history.Undo(document));
  for (size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(history.Redo(document));
    EXPECT_EQ(Shown(document), states[i]);
  }
  EXPECT_FALSE(history.Redo(document));
}

TEST(ShowHistory, AnUndoKeepsWhatWasLearntOfAPictureSinceTheEdit) {
  ShowDocument document;
  ShowHistory history;
  Edit(document, history, [](ShowDocument& d) { d.Add({"C:\\a.jpg", "C:\\b.jpg"}); });
  Edit(document, history, [](ShowDocument& d) { Name(d, "Harbour"); });
  // The picture's look arrives after the step was taken.
  document.SetFacts(1, PictureFacts{640, 480, "JPEG", "", "", ""});
  // The content kept for this step was copied before the facts came in, so putting it back as it
  // was would lose them. Undo must take back the name and still leave the facts of row 1 in place,
  // while row 0, never looked at, stays without any.
  ASSERT_TRUE(history.Undo(document));
  EXPECT_EQ(Shown(document), "ab/");
  ASSERT_TRUE(document.Pictures()[1].facts);
  EXPECT_EQ(document.Pictures()[1].facts->width, 640);
  EXPECT_FALSE(document.Pictures()[0].facts);
}

TEST(ShowHistory, ANewEditAfterUndoDropsTheRedoSteps) {
  ShowDocument document;
  ShowHistory history;
  Edit(document, history, [](ShowDocument& d) { d.Add({"C:\\a.jpg"}); });
  Edit(document, history, [](ShowDocument& d) { d.Add({"C:\\b.jpg"}); });
  ASSERT_TRUE(history.Undo(document));
  Edit(document, history, [](ShowDocument& d) { d.Add({"C:\\c.jpg"}); });
  // The undone step would have led to "ab", which no longer follows from the show now that "c" was
  // added after "a".
  EXPECT_FALSE(history.Redo(document));
  EXPECT_EQ(Shown(document), "ac/");
  ASSERT_TRUE(history.Undo(document));
  EXPECT_EQ(Shown(document), "a/");
}

TEST(ShowHistory, TypingInOneBoxIsOneStepUntilAnotherControlIsUsed) {
  constexpr int kName = 1, kUrl = 2;
  ShowDocument document;
  ShowHistory history;
  for (const char* typed : {"H", "Ha", "Har"}) Edit(document, history, [&](ShowDocument& d) { Name(d, typed); }, kName);
  // The one step holds the content from before "H", so undoing it goes straight to the empty name
  // and not to "Ha".
  EXPECT_EQ(history.UndoSteps(), 1u);
  // Another box is a step of its own, and so is the same box after it.
  Edit(document, history, [](ShowDocument& d) {
    DocumentSettings s = d.Settings();
    s.url = "x";
    d.SetSettings(s);
  }, kUrl);
  Edit(document, history, [](ShowDocument& d) { Name(d, "Harb"); }, kName);
  // Leaving the box ends its step too, though it is typed in again next.
  history.EndTyping();
  Edit(document, history, [](ShowDocument& d) { Name(d, "Harbo"); }, kName);
  // The four are: the name up to "Har", the url, the name to "Harb", and the name to "Harbo" after
  // EndTyping.
  EXPECT_EQ(history.UndoSteps(), 4u);

  // "Har" comes twice because the third undo takes back the url and leaves the name alone.
  const char* names[] = {"Harb", "Har", "Har", ""};
  for (const char* name : names) {
    ASSERT_TRUE(history.Undo(document));
    EXPECT_EQ(document.Settings().name, name);
  }
  EXPECT_EQ(document.Settings().url, "");
  // After an undo, typing again is a new step, not part of an undone one.
  Edit(document, history, [](ShowDocument& d) { Name(d, "K"); }, kName);
  Edit(document, history, [](ShowDocument& d) { Name(d, "Ke"); }, kName);
  // "K" and "Ke" share a step, so a single undo removes both.
  ASSERT_TRUE(history.Undo(document));
  EXPECT_EQ(document.Settings().name, "");
}

TEST(ShowHistory, KeepsOnlyTheNewestStepsUpToItsLimit) {
  ShowDocument document;
  ShowHistory history(3);
  for (const char* path : {"C:\\a.jpg", "C:\\b.jpg", "C:\\c.jpg", "C:\\d.jpg", "C:\\e.jpg"}) {
    Edit(document, history, [&](ShowDocument& d) { d.Add({path}); });
  }
  EXPECT_EQ(history.UndoSteps(), 3u);
  // Five pictures were added one at a time and three steps kept, so undoing stops at "ab": the two
  // oldest steps are gone for good. Redo then brings back all three that were undone.
  while (history.Undo(document)) {}
  EXPECT_EQ(Shown(document), "ab/");
  while (history.Redo(document)) {}
  EXPECT_EQ(Shown(document), "abcde/");
}

TEST(ShowHistory, ClearedItHasNothingToUndoOrRedo) {
  ShowDocument document;
  ShowHistory history;
  Edit(document, history, [](ShowDocument& d) { d.Add({"C:\\a.jpg"}); });
  Edit(document, history, [](ShowDocument& d) { d.Add({"C:\\b.jpg"}); });
  // Leaves one step to undo and one to redo, so that Clear has both kinds to drop. The document
  // itself stays as the undo left it.
  ASSERT_TRUE(history.Undo(document));
  history.Clear();
  EXPECT_FALSE(history.Undo(document));
  EXPECT_FALSE(history.Redo(document));
  EXPECT_EQ(Shown(document), "a/");
}

}  // namespace
}  // namespace diascope
