#pragma once
// The show the studio's window edits: its pictures in show order, its
// settings, the file it was loaded from or saved to, and whether it has
// changes not yet saved. Kept in the show file's format, so that what the
// window saves the command-line packer builds, and back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "payload/show_options_block.h"
#include "tools/lib/picture_convert.h"
#include "tools/lib/show_file.h"

namespace diascope {

// What the window learnt of a picture file (its size, format and any warning),
// kept beside it for the list; the document only carries it.
struct PictureFacts {
  int width = 0;
  int height = 0;
  std::string format;   // "JPEG", "PNG", ...
  std::string warning;  // empty when there is nothing to say
  // Why no saver can be built with it (missing, not a picture, unreadable);
  // empty when it can.
  std::string problem;
  // When it was taken, "YYYY:MM:DD HH:MM:SS" (its EXIF date, else the file's
  // last change in local time), so that dates compare as texts; empty when unknown.
  std::string taken;
};

enum class PictureSort { kName, kTaken };

// What the chosen pictures' own settings become: a field left empty stays as
// each picture has it; one set becomes that override (empty: the show's own;
// for the caption, none).
struct ConvertChange {
  std::optional<std::optional<std::pair<int32_t, int32_t>>> fit;
  std::optional<std::optional<SlideFormat>> format;
  std::optional<std::optional<int32_t>> quality;
  std::optional<std::optional<std::string>> caption;  // UTF-8; an empty text is none
};

// Whether two paths are one file as Windows spells them: case, / against \,
// "." and ".." aside.
bool SamePath(const std::string& a, const std::string& b);
// Whether the file manager lists the file `a` before `b`: by name, case
// aside, numbers by their value ("2.jpg" before "10.jpg").
bool ListedBefore(const std::string& a, const std::string& b);

struct DocumentPicture {
  std::string path;  // tidied (TidyPath), as added or as loaded from a show file joined to its folder
  // A slide's own fit, format and quality from a loaded file, saved back as found.
  ConvertOverrides convert;
  std::optional<PictureFacts> facts;  // empty until the window has looked
  std::optional<std::string> caption = std::nullopt;  // a loaded slide's own, saved back as found
};

// The choices of the saver's Configuration dialog and the author's extras.
// Ranges are those of the dialog and the packer.
struct DocumentSettings {
  uint8_t effect = 0;     // kEffectNames' order: 0 random, 1..8, and 9, 10 in smooth motion
  uint8_t scaling = 2;    // 0..3, kScalingNames' order
  uint8_t order = 0;      // 0 sequential, 1 random
  int32_t transition = 20;  // tenths of a second, kTransitionRange
  int32_t sustain = 10;     // seconds, kSustainRange
  std::string name;       // empty: the installer's field is left for the user
  std::string title;      // the title picture's path; empty for none
  std::string url;        // empty for none
  int16_t web_jump_key = 0;  // a virtual-key code; 0 for none
  std::optional<std::pair<int32_t, int32_t>> fit;  // none, a preset or typed
  int32_t quality = 90;   // JPEG quality of converted pictures, kQualityRange
  Placement placement = Placement::kWhole;
  MonitorMode monitors = MonitorMode::kEach;
  Motion motion = Motion::kSmooth;
  RandomOrder random_order = RandomOrder::kShuffle;  // how random order goes
  bool pairs = false;                                // portrait pairs
  CaptionSource caption = CaptionSource::kNone;
  CaptionCorner caption_corner = CaptionCorner::kBottomRight;
  ClockFace clock = ClockFace::kNone;  // needs smooth motion
  ClockMonitors clock_monitors = ClockMonitors::kEvery;

  bool operator==(const DocumentSettings& other) const;
  bool operator!=(const DocumentSettings& other) const { return !(*this == other); }
};

struct IntRange {
  int32_t low, high;
  bool Holds(int32_t value) const { return value >= low && value <= high; }
};
constexpr IntRange kTransitionRange{0, 50};
constexpr IntRange kSustainRange{1, 60};
constexpr IntRange kQualityRange{1, 100};
constexpr uint8_t kScalingChoices = 4;
constexpr uint8_t kOrderChoices = 2;
// The fit sizes offered besides none and a typed one.
constexpr std::pair<int32_t, int32_t> kFitPresets[] = {{1920, 1080}, {2560, 1440}, {3840, 2160}};

// What the author edits: an undo step takes it back.
struct ShowContent {
  std::vector<DocumentPicture> pictures;
  DocumentSettings settings;
};

class ShowDocument {
 public:
  // A new show: no pictures, the packer's defaults, no file, no changes.
  ShowDocument() = default;

  const std::vector<DocumentPicture>& Pictures() const { return pictures_; }
  // Puts the paths in before row `at` (past the last row: at the end) in the
  // order given, tidied, skipping any the show already holds (however
  // written: case, / against \, "." and "..") and repeats within them.
  // Returns how many were added.
  size_t Add(const std::vector<std::string>& paths, size_t at = SIZE_MAX);
  // Each does nothing for an index out of range, and the moves nothing at
  // the edge; each returns whether the show changed.
  bool Remove(size_t index);
  bool MoveUp(size_t index);
  bool MoveDown(size_t index);
  // The same for several rows at once (any order, repeats and rows out of
  // range ignored). Removes them all; returns how many went.
  size_t Remove(const std::vector<size_t>& rows);
  // Moves each row one place up or down as a block: a row at the edge stays,
  // and so do the rows it holds back, so that their order is kept. `rows`
  // becomes where they are now, in ascending order; returns whether any moved.
  bool Move(std::vector<size_t>& rows, bool up);
  // Moves the rows as a block, in their order, to the gap before row `before`
  // as the list stands now (past the last row: the end). `rows` becomes where
  // they are now; returns whether any moved.
  bool MoveTo(std::vector<size_t>& rows, size_t before);
  // Orders the pictures by file name as the file manager does (case aside,
  // numbers by their value: "2.jpg" before "10.jpg"), or by when they were
  // taken (PictureFacts::taken), the same date by name. Those without a date
  // (not looked at yet, or unreadable) follow the others in the order they
  // had. Returns whether the order changed.
  bool Sort(PictureSort by);
  // Sets the pictures' own fit, format, quality and caption (rows out of
  // range ignored); returns how many pictures changed. Throws std::invalid_argument
  // for a value out of its range (fit sides 1 to 65535, quality
  // kQualityRange), changing nothing.
  size_t SetConvert(const std::vector<size_t>& rows, const ConvertChange& change);
  // Not a change of the show: leaves the dirty flag alone.
  void SetFacts(size_t index, PictureFacts facts);

  const DocumentSettings& Settings() const { return settings_; }
  // Throws std::invalid_argument naming the first value out of its range (the
  // document stays as it was). Marks the show changed only when a value differs.
  void SetSettings(const DocumentSettings& settings);

  ShowContent Content() const { return {pictures_, settings_}; }
  // Puts back content taken earlier (an undo or a redo) and marks the show
  // changed. What was learnt of a picture since (its facts) is kept: it is
  // about the file, not the show.
  void Restore(ShowContent content);

  // Replaces the whole show by the file's; throws as LoadShowFile does, and
  // then the document stays as it was. A key left out reads as the packer
  // takes it (slides' own captions without `caption` show texts). A relative path is taken from the
  // current folder, and the file's path and its pictures' are held absolute
  // and tidied. Keys the window has no control for
  // (output, player, code page, allow_extra, format) are kept and saved back.
  void Load(const std::string& path);
  // Writes the show to `path` (SaveShowFile), which becomes its file. Throws
  // std::runtime_error when it cannot be written, or when the show has no
  // pictures (a show file lists at least one); then nothing changes.
  void Save(const std::string& path);

  // The show as a show file, with paths as the document holds them.
  ShowFile ToShowFile() const;

  const std::string& Path() const { return path_; }  // empty until loaded or saved
  bool Dirty() const { return dirty_; }

  // "Harbour.toml* - Diascope Studio": the file's name ("Untitled" before it
  // has one) and a star while there are unsaved changes.
  std::string WindowTitle() const;

 private:
  std::vector<DocumentPicture> pictures_;
  DocumentSettings settings_;
  ShowFile extras_;  // the keys without a control, as loaded
  std::string path_;
  bool dirty_ = false;
};

}  // namespace diascope
