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

enum Id : int { FitLabel = 100, FitBox, FormatLabel, FormatList, QualityLabel, QualityBox, OkBtn, CancelBtn };

std::vector<ControlSpec> DialogControls() {
  using K = ControlKind;
  std::vector<ControlSpec> specs = {
      {FitLabel, K::Label, "FitLabel", 12, 15, 80, 13, "Fit size:"},
      {FitBox, K::ComboEdit, "FitBox", 96, 12, 170, 21, ""},
      {FormatLabel, K::Label, "FormatLabel", 12, 43, 80, 13, "Format:"},
      {FormatList, K::DropDownList, "FormatList", 96, 40, 170, 21, ""},
      {QualityLabel, K::Label, "QualityLabel", 12, 71, 80, 13, "JPEG quality:"},
      {QualityBox, K::ComboEdit, "QualityBox", 96, 68, 170, 21, ""},
      {OkBtn, K::Button, "OkBtn", 110, 102, 75, 25, "OK", ControlRole::Default},
      {CancelBtn, K::Button, "CancelBtn", 191, 102, 75, 25, "Cancel", ControlRole::Cancel, kModalResultCancel},
  };
  for (ControlSpec& spec : specs) {
    if (spec.kind == K::ComboEdit || spec.kind == K::DropDownList) {
      spec.list_rows = 5;
      spec.row_height = 13;
    }
  }
  return specs;
}

template <typename T>
std::optional<std::optional<T>> Common(const std::vector<ConvertOverrides>& chosen,
                                       std::optional<T> ConvertOverrides::*field) {
  for (const ConvertOverrides& c : chosen) {
    if (!(c.*field == chosen.front().*field)) return std::nullopt;
  }
  return chosen.front().*field;
}

std::string FitText(const std::pair<int32_t, int32_t>& fit) {
  return std::to_string(fit.first) + "x" + std::to_string(fit.second);
}

class PictureSettingsForm : public Form {
 public:
  explicit PictureSettingsForm(const std::vector<ConvertOverrides>& chosen)
      : Form("Picture settings", 278, 139, DialogControls()), chosen_(chosen) {
    SetUnicode();
  }

  std::optional<ConvertChange> change;

 protected:
  void FormCreate() override {
    const auto fit = Common(chosen_, &ConvertOverrides::fit);
    const auto format = Common(chosen_, &ConvertOverrides::format);
    const auto quality = Common(chosen_, &ConvertOverrides::quality);
    std::vector<std::string> fits = {kShows};
    for (const auto& preset : kFitPresets) fits.push_back(FitText(preset));
    Offer(FitBox, fits, !fit, !fit ? kEach : *fit ? FitText(**fit) : kShows);
    std::vector<std::string> formats = {kShows, kFormats[0], kFormats[1], kFormats[2]};
    Offer(FormatList, formats, !format, !format ? kEach : *format ? kFormats[int(**format)] : kShows);
    Offer(QualityBox, {kShows}, !quality, !quality ? kEach : *quality ? std::to_string(**quality) : kShows);
    format_offset_ = format ? 1 : 2;
  }

  void Click(int id) override {
    if (id != OkBtn) return;
    ConvertChange asked;
    const std::string fit = Text(FitBox);
    if (fit == kShows) {
      asked.fit = std::optional<std::pair<int32_t, int32_t>>();
    } else if (fit != kEach) {
      const auto parsed = ParseFit(fit);
      if (!parsed) return Refuse(FitBox, "The fit size is WIDTHxHEIGHT, such as 1920x1080.");
      asked.fit = *parsed;
    }
    const int format = ListIndex(FormatList) - format_offset_;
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

  std::vector<ConvertOverrides> chosen_;
  int format_offset_ = 1;  // the list's index of "As the show" plus one
};

}  // namespace

std::optional<ConvertChange> AskPictureSettings(HWND owner, const std::vector<ConvertOverrides>& chosen) {
  if (chosen.empty()) return std::nullopt;
  PictureSettingsForm form(chosen);
  if (!form.Create(owner) || form.ShowModal() != kModalResultOk) return std::nullopt;
  return form.change;
}

}  // namespace diascope
