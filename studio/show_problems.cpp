/*
 * Checks the document and the boxes' text and lists what is wrong as one sentence each, without
 * stopping at the first find. The name, fit size, key, title picture and clock are judged first,
 * then the number of pictures, the captions, and last what was learnt of each picture. The checks
 * that can throw, the name's and each caption's, are caught on their own, so a failure becomes an
 * entry and the later checks still run. NameRuleMessage and the list share one name check, so both
 * give the same words.
 */
#include "studio/show_problems.h"

#include <algorithm>
#include <exception>

#include "payload/blob_res.h"
#include "setup/saver_name.h"
#include "tools/lib/code_page.h"
#include "tools/lib/pack_options.h"
#include "tools/lib/saver_build.h"

namespace diascope {

namespace {

// The rule the stored name breaks; throws UsageError when it cannot be stored.
std::string BrokenRule(const std::string& name, int code_page) {
  // Converted before it is trimmed and judged, so that the rule counts the code page's bytes, with
  // its lead bytes, and not those of UTF-8.
  const std::string trimmed = TrimSaverName(Utf8ToCodePage(name, code_page, "The saver's name"));
  std::string rule;
  // True from ValidateSaverName is read here as a broken rule, with its text in `rule`. An empty
  // name returns no rule; ShowProblems has its own sentence for it.
  if (trimmed.empty() || !ValidateSaverName(trimmed, rule, LeadBytesOf(code_page))) return "";
  return FromCodePage(rule, code_page);
}

}  // namespace

std::string NameRuleMessage(const std::string& name, int code_page) {
  try {
    return BrokenRule(name, code_page);
  } catch (const std::exception& e) {
    return e.what();
  }
}

std::vector<ShowProblem> ShowProblems(const ShowDocument& document, const TypedSettings& typed) {
  std::vector<ShowProblem> problems;
  const auto error = [&](std::string text, std::string picture = {}) {
    problems.push_back({true, std::move(text), std::move(picture)});
  };
  const ShowFile show = document.ToShowFile();
  const DocumentSettings& settings = document.Settings();

  try {
    const std::string rule = BrokenRule(settings.name, show.code_page.value_or(kDefaultCodePage));
    if (!rule.empty()) {
      error("The installer refuses the name \"" + settings.name + "\": " + rule);
    } else if (TrimSaverName(settings.name).empty()) {
      error("The saver has no name yet: type the name its installer offers.");
    }
  } catch (const std::exception& e) {
    error(e.what());
  }
  if (!typed.fit.empty() && typed.fit != "None" && !ParseFit(typed.fit)) {
    error("The fit size \"" + typed.fit + "\" is not WIDTHxHEIGHT, such as 1920x1080.");
  }
  if (!ParseKey(typed.key)) {
    error("The web-jump key \"" + typed.key +
          "\" is not one the saver knows (F1 to F24, a letter, a digit or a number).");
  }
  if (!typed.title_problem.empty()) error("The title picture " + settings.title + ": " + typed.title_problem);

  if (settings.clock != ClockFace::kNone && settings.motion != Motion::kSmooth) {
    error("A clock needs smooth motion: choose Smooth motion, or no clock.");
  }

  const size_t count = document.Pictures().size();
  if (count > kMaxSlides) {
    const std::string many = "The show has " + std::to_string(count) + " pictures; ";
    if (show.allow_extra.value_or(false)) {
      problems.push_back({false, many + "the saver shows only the first " + std::to_string(kMaxSlides) + ".", ""});
    } else {
      const size_t over = count - kMaxSlides;
      error(many + "a saver holds at most " + std::to_string(kMaxSlides) + ": remove " + std::to_string(over) +
            " of them.");
    }
  }
  // The captions as the packer stores them, with its own warnings and errors.
  const int code_page = show.code_page.value_or(kDefaultCodePage);
  // Captions past kMaxSlides are not checked, since those pictures are either an error already or
  // left out of the saver.
  for (size_t i = 0; i < std::min(count, kMaxSlides); ++i) {
    const DocumentPicture& picture = document.Pictures()[i];
    const auto warn = [&](const std::string& text) { problems.push_back({false, text, picture.path}); };
    try {
      SlideTextCaption(settings.caption, i, picture.path, picture.caption, code_page, warn);
    } catch (const std::exception& e) {
      error(e.what(), picture.path);
    }
  }
  for (const DocumentPicture& picture : document.Pictures()) {
    // A picture's problem hides its warning, so these facts add at most one entry for it.
    if (!picture.facts) continue;
    if (!picture.facts->problem.empty()) {
      error(picture.path + ": " + picture.facts->problem, picture.path);
    } else if (!picture.facts->warning.empty()) {
      problems.push_back({false, picture.path + ": " + picture.facts->warning, picture.path});
    }
  }
  return problems;
}

bool HasError(const std::vector<ShowProblem>& problems) {
  return std::any_of(problems.begin(), problems.end(), [](const ShowProblem& p) { return p.error; });
}

}  // namespace diascope
