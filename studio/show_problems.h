#pragma once
// Everything that stands in the way of building the studio's show, or that
// its author should know first, found all at once from what the window
// already knows: the show, what was learnt of each picture, and the boxes as
// typed. Touches no file, so it runs on every change.
#include <string>
#include <vector>

#include "studio/show_document.h"

namespace diascope {

struct ShowProblem {
  bool error = false;   // an error stops a build; a warning does not
  std::string text;     // one sentence, naming the file it is about
  std::string picture;  // the picture's path when it is about one, else empty
};

// The boxes whose text the show cannot hold when it is wrong, and the one
// fact about a file the show's pictures do not carry.
struct TypedSettings {
  std::string fit = "None";   // "None" or empty, or WIDTHxHEIGHT
  std::string key = "None";   // as the web-jump key's box reads
  std::string title_problem;  // the title picture's, as the packer names it; empty when fine
};

// The installer's rule the name breaks as the saver stores it (in the show's
// code page), or why it cannot be stored; empty when the name passes.
std::string NameRuleMessage(const std::string& name, int code_page);

// The show's settings first, then its pictures in show order. Pictures not
// yet looked at have nothing to say.
std::vector<ShowProblem> ShowProblems(const ShowDocument& document, const TypedSettings& typed);

bool HasError(const std::vector<ShowProblem>& problems);

}  // namespace diascope
