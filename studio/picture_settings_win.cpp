/*
 * Runs a modal dialog that edits several pictures at once. FormCreate compares the pictures field
 * by field and fills the boxes with the shared value, or with an entry for leaving each as it is
 * where they differ. Click turns the boxes back into a ConvertChange when OK is pressed, and
 * AskPictureSettings returns it. The two special entries are recognised by their text, so filling
 * and reading must use the same constants.
 */
#include "studio/picture_settings_win.h"

#include <algorithm>
#include <string>

#include "platform/form_win.h"
#include "platform/wide_text_win.h"
#include "tools/lib/pack_options.h"

namespace diascope {

namespace {

constexpr char kEach[] = "As each picture has it";
constexpr char kShows[] = "As the show";
// In the order of SlideFormat's values.
constexpr const char* kFormats[] = {"Automatic", "JPEG", "BMP"};

enum Id : int {
  FitLabel = 100, FitBox, FormatLabel, FormatList, QualityLabel, QualityBox, CaptionLabel, CaptionBox, OkBtn, CancelBtn
};

std::vector<ControlSpec> DialogControls() {
  using K = ControlKind;
  // OK has no modal result here, so that Click can refuse bad text and keep the dialog open;
  // Cancel carries its own.
  std::vector<ControlSpec> specs = {
      {FitLabel, K::Label, "FitLabel", 12, 15, 80, 13, "Fit size:"},
      {FitBox, K::ComboEdit, "FitBox", 96, 12, 170, 21, ""},
      {FormatLabel, K::Label, "FormatLabel", 12, 43, 80, 13, "Format:"},
      {FormatList, K::DropDownList, "FormatList", 96, 40, 170, 21, ""},
      {QualityLabel, K::Label, "QualityLabel", 12, 71, 80, 13, "JPEG quality:"},
      {QualityBox, K::ComboEdit, "QualityBox", 96, 68, 170, 21, ""},
      {CaptionLabel, K::Label, "CaptionLabel", 12, 99, 80, 13, "Caption:"},
      {CaptionBox, K::ComboEdit, "CaptionBox", 96, 96, 270, 21, ""},
      {OkBtn, K::Button, "OkBtn", 210, 130, 75, 25, "OK", ControlRole::Default},
      {CancelBtn, K::Button, "CancelBtn", 291, 130, 75, 25, "Cancel", ControlRole::Cancel, kModalResultCancel},
  };
  for (ControlSpec& spec : specs) {
    if (spec.kind == K::ComboEdit || spec.kind == K::DropDownList) {
      spec.list_rows = 5;
      spec.row_height = 13;
    }
  }
  return specs;
}

// The value the chosen pictures share, or none when they differ.
template <typename T, typename Field>
std::optional<T> Common(const std::vector<DocumentPicture>& chosen, Field field) {
  // The list must not be empty, since front() is the value compared against. T may itself be an
  // optional: an outer none means the pictures differ, an inner none that they share having no
  // setting of their own.
  for (const DocumentPicture& picture : chosen) {
    if (!(field(picture) == field(chosen.front()))) return std::nullopt;
  }
  return field(chosen.front());
}

std::string FitText(const std::pair<int32_t, int32_t>& fit) {
  return std::to_string(fit.first) + "x" + std::to_string(fit.second);
}

class PictureSettingsForm : public Form {
 public:
  explicit PictureSettingsForm(const std::vector<DocumentPicture>& chosen)
      : Form("Picture settings", 378, 167, DialogControls()), chosen_(chosen) {
    SetUnicode();
  }

  // Set just before an accepted OK closes the dialog, and none until then.
  std::optional<ConvertChange> change;

 protected:
  void FormCreate() override {
    using Fit = std::optional<std::pair<int32_t, int32_t>>;
    const auto fit = Common<Fit>(chosen_, [](const DocumentPicture& p) { return p.convert.fit; });
    const auto format =
        Common<std::optional<SlideFormat>>(chosen_, [](const DocumentPicture& p) { return p.convert.format; });
    const auto quality =
        Common<std::optional<int32_t>>(chosen_, [](const DocumentPicture& p) { return p.convert.quality; });
    // A picture with no caption and one with an empty caption count as the same here.
    const auto caption =
        Common<std::string>(chosen_, [](const DocumentPicture& p) { return p.caption.value_or(""); });
    std::vector<std::string> fits = {kShows};
    for (const auto& preset : kFitPresets) fits.push_back(FitText(preset));
    Offer(FitBox, fits, !fit, !fit ? kEach : *fit ? FitText(**fit) : kShows);
    std::vector<std::string> formats = {kShows, kFormats[0], kFormats[1], kFormats[2]};
    Offer(FormatList, formats, !format, !format ? kEach : *format ? kFormats[int(**format)] : kShows);
    Offer(QualityBox, {kShows}, !quality, !quality ? kEach : *quality ? std::to_string(**quality) : kShows);
    // JPEG is value 1. With a shared format it stands at index 2 and 2 - 1 = 1; with the extra
    // entry in front it stands at 3 and 3 - 2 = 1.
    format_offset_ = format ? 1 : 2;
    // A caption is the picture's own or none: only pictures that differ have a choice to offer.
    Offer(CaptionBox, {}, !caption, caption.value_or(kEach));
  }

  void Click(int id) override {
    if (id != OkBtn) return;
    ConvertChange asked;
    const std::string fit = Text(FitBox);
    if (fit == kShows) {
      // An empty optional of the setting's type asks for the show's own value; leaving the field
      // alone asks for no change.
      asked.fit = std::optional<std::pair<int32_t, int32_t>>();
    } else if (fit != kEach) {
      const auto parsed = ParseFit(fit);
      if (!parsed) return Refuse(FitBox, "The fit size is WIDTHxHEIGHT, such as 1920x1080.");
      asked.fit = *parsed;
    }
    const int format = ListIndex(FormatList) - format_offset_;
    // -1 is the entry for the show. The entry for no change gives -2 and matches neither line.
    if (format == -1) asked.format = std::optional<SlideFormat>();
    if (format >= 0) asked.format = SlideFormat(format);
    const std::string quality = Text(QualityBox);
    if (quality == kShows) {
      asked.quality = std::optional<int32_t>();
    } else if (quality != kEach) {
      const auto parsed = ParseIntInRange(quality, 1, 100);
      if (!parsed) return Refuse(QualityBox, "The JPEG quality is a number from 1 to 100.");
      asked.quality = *parsed;
    }
    const std::string caption = Text(CaptionBox);
    // An emptied box is a change too: it asks for an empty caption.
    if (caption != kEach) asked.caption = caption;
    change = asked;
    SetModalResult(kModalResultOk);
  }

 private:
  // The entries (with "As each picture has it" first where the pictures
  // differ), `shown` chosen among them, or typed into a box when none is it,
  // so that the arrow keys step on from it.
  void Offer(int id, std::vector<std::string> entries, bool differ, const std::string& shown) {
    if (differ) entries.insert(entries.begin(), kEach);
    std::string lines;
    for (const std::string& entry : entries) lines += (lines.empty() ? "" : "\n") + entry;
    SetListEntries(id, lines);
    const auto at = std::find(entries.begin(), entries.end(), shown);
    // A shared quality of 85 is not in its list, so it is typed into the box; the index counts the
    // entry inserted above.
    if (at != entries.end()) {
      SetListIndex(id, int(at - entries.begin()));
    } else {
      SetText(id, shown);
    }
  }

  void Refuse(int id, const char* why) {
    ::MessageBoxW(Handle(), ShownWide(why).c_str(), L"Diascope Studio", MB_OK | MB_ICONERROR);
    ::SetFocus(Control(id));
  }

  std::vector<DocumentPicture> chosen_;
  int format_offset_ = 1;  // the list's index of "As the show" plus one
};

}  // namespace

std::optional<ConvertChange> AskPictureSettings(HWND owner, const std::vector<DocumentPicture>& chosen) {
  // Common reads the first picture, so an empty choice ends here. A dialog that can't be created
  // counts as cancelled.
  if (chosen.empty()) return std::nullopt;
  PictureSettingsForm form(chosen);
  if (!form.Create(owner) || form.ShowModal() != kModalResultOk) return std::nullopt;
  return form.change;
}

}  // namespace diascope
