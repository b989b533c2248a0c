/*
 * Holds a show under edit as a list of pictures, settings and a flag for unsaved changes, and
 * converts it from and to a show file. Paths are tidied as Add and Load take them in, and Add
 * compares them by a key that sets case and separators aside. Most edits set the flag only when
 * something differs; Restore sets it regardless, and Load and Save clear it. New values are
 * checked before the first is written, so a refused one changes nothing. Keys without a setting
 * here are held apart and form the base that ToShowFile fills in.
 */
#include "studio/show_document.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <stdexcept>

#include "settings/effect_choices.h"
#include "tools/lib/show_paths.h"

namespace diascope {

namespace {

// Two spellings of one file as Windows sees it: case, separators and dots aside.
std::string PathKey(const std::string& path) {
  std::string key = TidyPath(path);
  // The cast matters: tolower is undefined for a negative char, which a byte of a non-ASCII letter
  // can be.
  for (char& c : key) c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

bool SamePath(const std::string& a, const std::string& b) { return PathKey(a) == PathKey(b); }

namespace {

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Below zero when a comes first: letters case aside, a run of digits by its
// value.
int CompareNames(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Digit runs are compared as text rather than converted, so a number of any length cannot
    // overflow. With leading zeros skipped, "img2" comes before "img10" because one digit is fewer
    // than two, and "007" equals "7".
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      while (i < a.size() && a[i] == '0') ++i;
      while (j < b.size() && b[j] == '0') ++j;
      size_t ei = i, ej = j;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;  // the longer number is larger
      // Runs of equal length sort as text in the order of their values, so "19" comes before "21".
      if (const int c = a.compare(i, ei - i, b, j, ej - j)) return c;
      i = ei;
      j = ej;
      continue;
    }
    const int ca = std::tolower(static_cast<unsigned char>(a[i])), cb = std::tolower(static_cast<unsigned char>(b[j]));
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  // The name that ran out first comes first: "sea" before "sea2". Zero does not mean the same
  // text, as "01.jpg" and "1.jpg" also compare equal.
  if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
  return 0;
}

}  // namespace

bool ListedBefore(const std::string& a, const std::string& b) {
  const int names = CompareNames(NameOf(a), NameOf(b));
  // Files of one name in different folders are told apart by their whole paths, so that their
  // order does not hang on where they stood.
  return names != 0 ? names < 0 : CompareNames(a, b) < 0;
}

namespace {

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::invalid_argument(what);
}

bool FitHolds(const std::pair<int32_t, int32_t>& fit) {
  return fit.first >= 1 && fit.first <= 65535 && fit.second >= 1 && fit.second <= 65535;
}

}  // namespace

// SetSettings drops a change that this comparison does not see, so a field added to the struct
// must be added here too.
bool DocumentSettings::operator==(const DocumentSettings& o) const {
  return effect == o.effect && scaling == o.scaling && order == o.order && transition == o.transition &&
         sustain == o.sustain && name == o.name && title == o.title && url == o.url &&
         web_jump_key == o.web_jump_key && fit == o.fit && quality == o.quality && placement == o.placement &&
         monitors == o.monitors && motion == o.motion && random_order == o.random_order && pairs == o.pairs &&
         caption == o.caption && caption_corner == o.caption_corner && clock == o.clock &&
         clock_monitors == o.clock_monitors;
}

size_t ShowDocument::Add(const std::vector<std::string>& paths, size_t at) {
  at = std::min(at, pictures_.size());
  size_t added = 0;
  for (const std::string& path : paths) {
    const std::string key = PathKey(path);
    // Looks through the list as it grows, so a path repeated within the paths given is found on
    // its second turn.
    const bool held = std::any_of(pictures_.begin(), pictures_.end(),
                                  [&](const DocumentPicture& picture) { return PathKey(picture.path) == key; });
    if (held || path.empty()) continue;
    // Counting only the pictures added keeps the given order without gaps: with at 2, two new
    // paths land in rows 2 and 3, even if a skipped one stood between them.
    pictures_.insert(pictures_.begin() + std::ptrdiff_t(at + added), DocumentPicture{TidyPath(path), {}, std::nullopt});
    ++added;
  }
  if (added) dirty_ = true;
  return added;
}

bool ShowDocument::Remove(size_t index) {
  if (index >= pictures_.size()) return false;
  pictures_.erase(pictures_.begin() + std::ptrdiff_t(index));
  dirty_ = true;
  return true;
}

bool ShowDocument::MoveUp(size_t index) {
  if (index == 0 || index >= pictures_.size()) return false;
  std::swap(pictures_[index - 1], pictures_[index]);
  dirty_ = true;
  return true;
}

// Moving a row down is the same swap as moving the row below it up.
bool ShowDocument::MoveDown(size_t index) { return index + 1 < pictures_.size() && MoveUp(index + 1); }

namespace {

// The rows in range, ascending and once each.
std::vector<size_t> RowsIn(std::vector<size_t> rows, size_t count) {
  rows.erase(std::remove_if(rows.begin(), rows.end(), [&](size_t row) { return row >= count; }), rows.end());
  // unique drops only neighbouring repeats, so the sort must come first. Move and MoveTo also
  // count on the ascending order.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

}  // namespace

size_t ShowDocument::Remove(const std::vector<size_t>& rows) {
  const std::vector<size_t> gone = RowsIn(rows, pictures_.size());
  // Goes from the last row to the first, so that the rows still to be erased keep their numbers.
  // Erasing row 1 before row 3 would turn row 3 into row 2.
  for (auto row = gone.rbegin(); row != gone.rend(); ++row) pictures_.erase(pictures_.begin() + std::ptrdiff_t(*row));
  if (!gone.empty()) dirty_ = true;
  return gone.size();
}

bool ShowDocument::Move(std::vector<size_t>& rows, bool up) {
  rows = RowsIn(std::move(rows), pictures_.size());
  std::vector<bool> chosen(pictures_.size(), false);
  for (size_t row : rows) chosen[row] = true;
  bool moved = false;
  // Walking towards the edge the block moves to, a chosen row passes the
  // unchosen one beyond it; one at the edge, or behind one that stayed, stays.
  const size_t n = pictures_.size();
  for (size_t step = 0; step < n; ++step) {
    const size_t i = up ? step : n - 1 - step;
    // Moving rows 0, 1 and 3 up: row 0 is at the edge, row 1 is held back by it, and row 3 changes
    // places with row 2, which gives rows 0, 1 and 2.
    if (!chosen[i] || (up ? i == 0 : i + 1 == n)) continue;
    const size_t to = up ? i - 1 : i + 1;
    if (chosen[to]) continue;
    std::swap(pictures_[i], pictures_[to]);
    // The marks travel with the pictures, so the next chosen row finds the place just left free.
    // Moving rows 2 and 3 up, row 2 goes to 1 and row 3 can then follow to 2.
    chosen[to] = true;
    chosen[i] = false;
    moved = true;
  }
  rows.clear();
  for (size_t i = 0; i < n; ++i) {
    if (chosen[i]) rows.push_back(i);
  }
  if (moved) dirty_ = true;
  return moved;
}

bool ShowDocument::MoveTo(std::vector<size_t>& rows, size_t before) {
  rows = RowsIn(std::move(rows), pictures_.size());
  before = std::min(before, pictures_.size());
  std::vector<DocumentPicture> block, rest;
  size_t at = before;  // where the block goes among the rest
  for (size_t i = 0, next = 0; i < pictures_.size(); ++i) {
    if (next < rows.size() && rows[next] == i) {
      block.push_back(std::move(pictures_[i]));
      ++next;
      // A chosen row above the gap leaves the rest one shorter there. With A B C D E, rows 1 and 3
      // and before 4, at falls to 2; the rest is A C E, and the result A C B D E, with the block
      // in rows 2 and 3.
      if (i < before) --at;
    } else {
      rest.push_back(std::move(pictures_[i]));
    }
  }
  // The rows are ascending and distinct, so if the first and last already sit at the ends of the
  // target span, those between fill it and nothing moves.
  const bool moved = !rows.empty() && (rows.front() != at || rows.back() != at + rows.size() - 1);
  rest.insert(rest.begin() + std::ptrdiff_t(at), std::make_move_iterator(block.begin()),
              std::make_move_iterator(block.end()));
  pictures_ = std::move(rest);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = at + i;
  if (moved) dirty_ = true;
  return moved;
}

void ShowDocument::Restore(ShowContent content) {
  for (DocumentPicture& picture : content.pictures) {
    for (const DocumentPicture& held : pictures_) {
      // Only facts the current list has replace those in the content. A picture that is no longer
      // in the list, such as one whose removal is undone, keeps the facts stored with it.
      if (held.path == picture.path && held.facts) picture.facts = held.facts;
    }
  }
  pictures_ = std::move(content.pictures);
  settings_ = std::move(content.settings);
  dirty_ = true;
}

bool ShowDocument::Sort(PictureSort by) {
  const auto taken = [](const DocumentPicture& p) { return p.facts ? p.facts->taken : std::string(); };
  const auto before = [&](const DocumentPicture& a, const DocumentPicture& b) {
    if (by == PictureSort::kTaken) {
      const std::string ta = taken(a), tb = taken(b);
      // Two pictures without a date count as equal, and the stable sort then leaves them in the
      // order they had. Comparing them by name here would break that.
      if (ta.empty() || tb.empty()) return !ta.empty() && tb.empty();
      if (ta != tb) return ta < tb;
    }
    return ListedBefore(a.path, b.path);
  };
  // Asked first because a stable sort of a list already in order changes nothing, and the show
  // must not be marked changed for it.
  if (std::is_sorted(pictures_.begin(), pictures_.end(), before)) return false;
  std::stable_sort(pictures_.begin(), pictures_.end(), before);
  dirty_ = true;
  return true;
}

size_t ShowDocument::SetConvert(const std::vector<size_t>& rows, const ConvertChange& change) {
  // The outer optional says whether to change the field, the inner one holds the new value or
  // none. Both checks come before the loop, so a throw cannot leave some rows changed and others
  // not.
  Check(!change.fit || !*change.fit || FitHolds(**change.fit), "fit: expected each side from 1 to 65535");
  Check(!change.quality || !*change.quality || kQualityRange.Holds(**change.quality), "quality: expected 1 to 100");
  size_t changed = 0;
  for (size_t row = 0; row < pictures_.size(); ++row) {
    // Walks the show's rows rather than the given ones, so a row named twice counts once and one
    // past the end is passed over.
    if (std::find(rows.begin(), rows.end(), row) == rows.end()) continue;
    ConvertOverrides& convert = pictures_[row].convert;
    const ConvertOverrides before = convert;
    if (change.fit) convert.fit = *change.fit;
    if (change.format) convert.format = *change.format;
    if (change.quality) convert.quality = *change.quality;
    std::optional<std::string>& caption = pictures_[row].caption;
    const std::optional<std::string> caption_before = caption;
    if (change.caption) caption = *change.caption && !(*change.caption)->empty() ? *change.caption : std::nullopt;
    // Compares the outcome with what was there, so setting a picture to the values it already has
    // neither counts nor marks the show changed.
    if (!(convert == before) || caption != caption_before) ++changed;
  }
  if (changed > 0) dirty_ = true;
  return changed;
}

void ShowDocument::SetFacts(size_t index, PictureFacts facts) {
  if (index < pictures_.size()) pictures_[index].facts = std::move(facts);
}

void ShowDocument::SetSettings(const DocumentSettings& s) {
  // The bound depends on the motion in the same settings, so a switch to classic motion must bring
  // an effect that classic has: 9 passes in smooth motion and is refused in classic.
  Check(s.effect < EffectCount(s.motion),
        s.motion == Motion::kSmooth ? "effect: expected 0 to 10" : "effect: expected 0 to 8 in classic motion");
  Check(s.scaling < kScalingChoices, "scaling: expected 0 to 3");
  Check(s.order < kOrderChoices, "order: expected 0 or 1");
  Check(kTransitionRange.Holds(s.transition), "transition: expected 0 to 50 tenths of a second");
  Check(kSustainRange.Holds(s.sustain), "sustain: expected 1 to 60 seconds");
  Check(s.web_jump_key >= 0 && s.web_jump_key <= 255, "web-jump key: expected a key code from 0 to 255");
  Check(kQualityRange.Holds(s.quality), "quality: expected 1 to 100");
  Check(!s.fit || FitHolds(*s.fit), "fit: expected each side from 1 to 65535");
  // An enum can hold a number that none of its names stands for, so the number is compared with
  // that of the last name. A name added after it is refused until the bound here is moved.
  Check(uint8_t(s.random_order) <= uint8_t(RandomOrder::kShuffle), "random order: expected classic or shuffle");
  Check(uint8_t(s.caption) <= uint8_t(CaptionSource::kName), "caption: expected none, text, date or name");
  Check(uint8_t(s.caption_corner) <= uint8_t(CaptionCorner::kTopRight), "caption corner: expected one of four");
  Check(uint8_t(s.clock) <= uint8_t(ClockFace::kDateTime), "clock: expected none, time or date and time");
  Check(uint8_t(s.clock_monitors) <= uint8_t(ClockMonitors::kPrimary), "clock monitors: expected every or primary");
  // The packer refuses a clock in a classic show.
  Check(s.clock == ClockFace::kNone || s.motion == Motion::kSmooth, "clock: needs smooth motion");
  if (s == settings_) return;
  settings_ = s;
  dirty_ = true;
}

void ShowDocument::Load(const std::string& path) {
  // Taken from the current folder now: it may have moved by the time the
  // show is saved, built or its pictures looked at.
  const std::string file = AbsolutePath(path);
  ShowFile show = LoadShowFile(file);
  // Starts from a new show's defaults, so a key the file leaves out falls back to them and not to
  // the settings of the show open before.
  DocumentSettings s;
  s.effect = show.effect.value_or(s.effect);
  s.scaling = show.scaling.value_or(s.scaling);
  s.order = show.order.value_or(s.order);
  s.transition = show.transition.value_or(s.transition);
  s.sustain = show.sustain.value_or(s.sustain);
  s.name = show.name.value_or("");
  s.title = show.title ? TidyPath(*show.title) : "";
  s.url = show.url.value_or("");
  s.web_jump_key = show.web_jump_key.value_or(s.web_jump_key);
  s.fit = show.convert.fit;
  s.quality = show.convert.quality.value_or(s.quality);
  s.placement = show.placement.value_or(s.placement);
  s.monitors = show.monitors.value_or(s.monitors);
  s.motion = show.motion.value_or(s.motion);
  s.random_order = show.random_order.value_or(s.random_order);
  s.pairs = show.pairs.value_or(s.pairs);
  const bool own_captions =
      std::any_of(show.slides.begin(), show.slides.end(), [](const ShowFile::Slide& slide) { return slide.caption; });
  // A file that gives captions to slides but has no caption key shows them as texts. A key that is
  // there wins, even if it says none.
  s.caption = show.caption.value_or(own_captions ? CaptionSource::kText : s.caption);
  s.caption_corner = show.caption_corner.value_or(s.caption_corner);
  s.clock = show.clock.value_or(s.clock);
  s.clock_monitors = show.clock_monitors.value_or(s.clock_monitors);
  std::vector<DocumentPicture> pictures;
  for (ShowFile::Slide& slide : show.slides) {
    pictures.push_back(DocumentPicture{TidyPath(slide.path), slide.convert, std::nullopt, slide.caption});
  }

  // The keys the window has no control for travel as they came.
  ShowFile extras;
  extras.output = show.output;
  extras.player = show.player;
  extras.code_page = show.code_page;
  extras.allow_extra = show.allow_extra;
  extras.msi = show.msi;
  extras.convert.format = show.convert.format;

  // The members are replaced only now, from finished locals, so a file that cannot be loaded
  // leaves the open show untouched.
  pictures_ = std::move(pictures);
  settings_ = s;
  extras_ = std::move(extras);
  path_ = TidyPath(file);
  dirty_ = false;
}

ShowFile ShowDocument::ToShowFile() const {
  // Starts from the keys Load set aside, and the lines below lay the settings over them. A key the
  // window gains a control for must leave extras_ and be written here.
  ShowFile show = extras_;
  const DocumentSettings& s = settings_;
  show.effect = s.effect;
  show.scaling = s.scaling;
  show.order = s.order;
  show.transition = s.transition;
  show.sustain = s.sustain;
  show.placement = s.placement;
  show.monitors = s.monitors;
  show.motion = s.motion;
  show.random_order = s.random_order;
  show.pairs = s.pairs;
  // Set even when it is none, since Load would take a missing key for texts if a slide has a
  // caption.
  show.caption = s.caption;
  show.caption_corner = s.caption_corner;
  show.clock = s.clock;
  show.clock_monitors = s.clock_monitors;
  show.web_jump_key = s.web_jump_key;
  // An empty text leaves its key out, and Load turns the missing key back into an empty text.
  if (!s.name.empty()) show.name = s.name;
  if (!s.title.empty()) show.title = s.title;
  if (!s.url.empty()) show.url = s.url;
  show.convert.fit = s.fit;
  show.convert.quality = s.quality;
  for (const DocumentPicture& picture : pictures_) {
    show.slides.push_back({picture.path, picture.convert, picture.caption});
  }
  return show;
}

void ShowDocument::Save(const std::string& path) {
  if (pictures_.empty()) throw std::runtime_error("the show has no pictures yet; add some before saving it");
  // Comes before the two lines below, so that a failed write leaves the path and the unsaved mark
  // as they were.
  SaveShowFile(ToShowFile(), path);
  path_ = TidyPath(AbsolutePath(path));
  dirty_ = false;
}

std::string ShowDocument::WindowTitle() const {
  // Cuts off as many characters as the folder part has, which counts on FolderOf returning the
  // start of path_ with its closing separator.
  const std::string name = path_.empty() ? "Untitled" : path_.substr(FolderOf(path_).size());
  return name + (dirty_ ? "*" : "") + " - Diascope Studio";
}

}  // namespace diascope
