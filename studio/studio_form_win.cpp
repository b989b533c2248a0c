/*
 * Runs the studio window: it lays out the controls, turns clicks, typing, keys and drags into
 * edits of one show document, and shows that document in the list, the settings and the Problems
 * pane. An edit keeps the content from before for the history, changes the document, and ends in
 * ShowChanged and, where the picture shown may differ, PreviewStale. Builds, looks at pictures,
 * scaled thumbnails and preview frames come back from elsewhere as posted messages, which Message
 * hands to their methods. A revision number ties a build's result and notes to the show they were
 * made from.
 */
#include "studio/studio_form_win.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "platform/com_apartment_win.h"
#include "platform/dpi_scale.h"
#include "platform/image_control_win.h"
#include "platform/known_folder_win.h"
#include "platform/list_columns_win.h"
#include "platform/list_scroll_win.h"
#include "platform/list_view_win.h"
#include "platform/module_path.h"
#include "platform/shell_win.h"
#include "platform/wide_text_win.h"
#include "settings/effect_choices.h"
#include "setup/saver_name.h"
#include "studio/drag_scroll.h"
#include "studio/picture_settings_win.h"
#include "studio/recent_shows.h"
#include "studio/studio_memory_win.h"
#include "tools/lib/code_page.h"
#include "tools/lib/pack_options.h"
#include "tools/lib/pack_paths.h"

namespace diascope {

namespace {

using K = ControlKind;
using R = ControlRole;
using C = StudioForm;

// The window as designed at 96 DPI; it is never made smaller.
constexpr int kDesignWidth = 860;
constexpr int kDesignHeight = 730;
constexpr int kColumnWidth = 330;  // the settings and the preview, on the right
// The details view's thumbnail box in designed pixels. FormCreate scales it once, and both
// ResetThumbnails and the looker get that same size, so the thumbnails made fit the list they are
// added to.
constexpr int kThumbWidth = 64;
constexpr int kThumbHeight = 48;

// Messages the worker threads post to the window.
constexpr UINT kBuildProgressMessage = WM_APP + 1;  // wparam done, lparam total
// From here on the parameters carry ownership: the sender gives up a heap object once the post
// succeeds, and Message wraps it in a unique_ptr. A handler that forgets to do so leaks it, and
// one that does it twice frees it twice.
constexpr UINT kBuildDoneMessage = WM_APP + 2;      // lparam a BuildOutcome*
constexpr UINT kLookedMessage = WM_APP + 3;         // lparam a PictureLook*
constexpr UINT kPreviewFrameMessage = WM_APP + 4;   // wparam an Image*, lparam a std::string* error
constexpr UINT kScaledMessage = WM_APP + 5;         // lparam a ScaledLook*

constexpr UINT_PTR kPreviewTimer = 1;
// The looks of a large show come many a second: the buttons and Problems
// follow them at most this often.
constexpr UINT_PTR kLooksTimer = 2;
// The timer is started only when none is pending, so a steady stream of looks still updates the
// window about ten times a second instead of putting the update off until the stream ends.
constexpr UINT kLooksDelayMs = 100;
constexpr UINT_PTR kDragScrollTimer = 3;  // a drag held at the list's edge
constexpr UINT_PTR kColumnsTimer = 4;     // pictures looked at: their columns sized again
constexpr UINT kColumnsDelayMs = 200;     // a hundred looks size them a few times, not a hundred
constexpr UINT kPreviewDelayMs = 400;  // a burst of changes loads the preview once
constexpr UINT kSelectionDelayMs = 100;  // arrowing down the list shows where it stops

// The most slides a preview loads. It also serves as a value of preview_first_ that no row can
// match, because SelectionChanged turns away rows from this number on.
constexpr size_t kMostSlides = 100;

constexpr int kStudioIcon = 1;  // studio.rc
// The id the release gives the manual's "Diascope Studio" heading.
constexpr char kManualSection[] = "diascope-studio";

// The entry's position is the scaling value stored, as with the lists below, so entries may not be
// reordered without changing what saved shows mean.
constexpr char kScalingEntries[] = "1:1, Centered\n1:1, Random Position\nScale to Fit\nStretch to Fit";
// Suggestions only: the box also takes typing, and ParseKey judges the text, so a key missing
// here, such as F13 or a letter, can still be entered.
constexpr char kKeyEntries[] = "None\nF1\nF2\nF3\nF4\nF5\nF6\nF7\nF8\nF9\nF10\nF11\nF12";
constexpr char kFitEntries[] = "None\n1920x1080\n2560x1440\n3840x2160";
// In the values' order, so that an entry's index is the value stored.
constexpr char kPlacementEntries[] = "Classic\nWhole";
constexpr char kMonitorsEntries[] = "Primary\nSame\nEach";
constexpr char kMotionEntries[] = "Classic\nSmooth";
constexpr char kRandomOrderEntries[] = "Classic\nShuffle";
constexpr char kCaptionEntries[] = "None\nText\nDate taken\nFile name";
constexpr char kCornerEntries[] = "Bottom right\nBottom left\nTop left\nTop right";
constexpr char kClockEntries[] = "None\nTime\nDate and time";
constexpr char kClockMonitorsEntries[] = "Every monitor\nPrimary only";
// Entry i of kScreenEntries names kScreens[i], so the two lists change together: index 1 is 1280 x
// 720 in both. The View menu is built from this array and uses the same index, as ScreenCmd + i.
constexpr Size kScreens[] = {{1920, 1080}, {1280, 720}, {1366, 768}, {2560, 1440},
                             {3840, 2160}, {1024, 768}, {800, 600}};
constexpr char kScreenEntries[] =
    "1920 x 1080\n1280 x 720\n1366 x 768\n2560 x 1440\n3840 x 2160\n1024 x 768\n800 x 600";

// Pairs of a label and its patterns, each ended by a null; the literal's own closing null ends the
// whole list. The patterns are the same endings that IsPictureName knows, so a new format goes
// into both, or a folder dropped on the list would skip what this dialog shows.
constexpr char kPictureFilter[] =
    "Pictures\0*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.dib;*.png;*.gif;*.tif;*.tiff;*.webp;*.heic;*.heif;*.avif\0"
    "All files\0*.*\0";
constexpr char kShowFilter[] = "Show files (*.toml)\0*.toml\0All files\0*.*\0";
constexpr char kSaverFilter[] = "Screen saver installers (*.exe)\0*.exe\0";

// Bounds in designed pixels at 96 DPI, before any scaling to the monitor.
struct Place {
  int left, top, width, height;
};

constexpr int kProblemsHeight = 72;  // five lines

// The show's options sit two to a row under the other settings, a label and
// its list in each half of the column (a check box takes the whole half, 0
// for its label); a new option takes the next half.
constexpr int kOptionsTop = 362;
constexpr int kOptionRow = 26;
constexpr int kOptionLabelWidth = 64;
constexpr int kOptionCells[][2] = {
    {StudioForm::PlacementLabel, StudioForm::PlacementCb},
    {StudioForm::MotionLabel, StudioForm::MotionCb},
    {StudioForm::MonitorsLabel, StudioForm::MonitorsCb},
    {StudioForm::RandomOrderLabel, StudioForm::RandomOrderCb},
    {StudioForm::CaptionLabel, StudioForm::CaptionCb},
    {StudioForm::CornerLabel, StudioForm::CornerCb},
    {StudioForm::ClockLabel, StudioForm::ClockCb},
    {StudioForm::ClockMonitorsLabel, StudioForm::ClockMonitorsCb},
    {0, StudioForm::PairsCheck},
};
// Rounded up, so that an odd last option still gets its row: nine cells give (9 + 1) / 2 = 5 rows.
constexpr int kOptionRows = int(std::size(kOptionCells) + 1) / 2;
// With five rows this is 362 + 5 * 26 + 2 = 494. In the designed height of 730 the preview then
// has 730 - 50 - 494 = 186 left, and a new row of options takes 26 from that.
constexpr int kPreviewTop = kOptionsTop + kOptionRows * kOptionRow + 2;
// On a screen too short for the designed window the preview gives up height,
// down to this.
constexpr int kLeastPreviewHeight = 100;
// 494 + 100 + 50 = 644. The 50 is the strip PlaceOf keeps under the preview for its buttons and
// the status line.
constexpr int kLeastHeight = kPreviewTop + kLeastPreviewHeight + 50;
constexpr int kLabelWidth = 100;     // "Transition effect:" and a gap before its box
constexpr int kListWidth = 150;      // every drop-down list of the settings

// Where each control goes in a client area of w x h designed pixels. The
// column on the right (the settings and the preview) takes half of what the
// window has grown by, the preview the height the settings leave; the list
// takes the rest above the problems, and the status line runs under both.
Place PlaceOf(int id, int w, int h) {
  // Half of the growth goes to each side. A client area 1060 wide is 200 over the design, so the
  // column is 330 + 100 = 430 and x is 1060 - 8 - 430 = 622; the list is then 606 wide instead of
  // 506.
  const int column = kColumnWidth + std::max(0, w - kDesignWidth) / 2;
  const int x = w - 8 - column;
  const int field = x + kLabelWidth + 4;
  const int boxes = column - kLabelWidth - 4;  // a box's width, to the column's edge
  const int values = x + column - 50;          // the sliders' values, at the edge
  // Stacked upwards from the bottom edge, so that the list alone takes up a change of height. At h
  // = 730 the pane starts at 637 and the buttons at 590, which leaves the list 590 - 6 - 41 = 543.
  const int problems = h - 21 - kProblemsHeight;  // the pane's top
  const int buttons = problems - 16 - 31;         // the list's buttons' top
  const int preview_bottom = h - 50;
  // The cell's number gives its place: even cells go left, odd ones right, two to a row. ClockCb
  // is in cell 6, so it sits in the left half of row 3, at 362 + 3 * 26 = 440.
  for (size_t cell = 0; cell < std::size(kOptionCells); ++cell) {
    const int half = column / 2;
    const int left = x + int(cell % 2) * half;
    const int top = kOptionsTop + int(cell / 2) * kOptionRow;
    // Tested before the two lines below, because a check box stands in the list's slot of its cell
    // and would otherwise get a list's narrower bounds beside an absent label.
    if (kOptionCells[cell][0] == 0 && id == kOptionCells[cell][1]) return {left, top + 2, half - 8, 17};
    if (id == kOptionCells[cell][0]) return {left, top + 3, kOptionLabelWidth, 13};
    if (id == kOptionCells[cell][1]) return {left + kOptionLabelWidth + 2, top, half - kOptionLabelWidth - 8, 21};
  }
  switch (id) {
    case C::NewBtn: return {8, 8, 75, 25};
    case C::OpenBtn: return {87, 8, 75, 25};
    case C::SaveBtn: return {166, 8, 75, 25};
    case C::SaveAsBtn: return {245, 8, 75, 25};
    case C::BuildBtn: return {332, 8, 75, 25};
    case C::TryBtn: return {411, 8, 75, 25};
    case C::FolderBtn: return {490, 8, 80, 25};
    // Fills what lies between the folder button and Cancel: 860 - 580 - 170 = 110 wide in the
    // designed window, ending at 690, 8 short of Cancel.
    case C::BuildProgress: return {580, 11, w - 580 - 170, 19};
    case C::CancelBtn: return {w - 162, 8, 75, 25};
    case C::HelpBtn: return {w - 83, 8, 75, 25};
    case C::PictureList: return {8, 41, x - 16, buttons - 6 - 41};
    case C::AddBtn: return {8, buttons, 75, 25};
    case C::RemoveBtn: return {87, buttons, 75, 25};
    case C::UpBtn: return {166, buttons, 75, 25};
    case C::DownBtn: return {245, buttons, 75, 25};
    case C::ThumbSizeLabel: return {330, buttons + 6, 30, 13};
    case C::ThumbSizeTrack: return {362, buttons - 2, x - 8 - 362, 30};
    case C::ProblemsLabel: return {8, problems - 16, x - 16, 13};
    case C::ProblemsPane: return {8, problems, x - 16, kProblemsHeight};
    case C::StatusLabel: return {8, h - 17, w - 16, 13};
    case C::NameLabel: return {x, 44, kLabelWidth, 13};
    case C::NameEdit: return {field, 41, boxes, 21};
    case C::NameRuleLabel: return {field, 64, boxes, 13};
    case C::TitleLabel: return {x, 85, kLabelWidth, 13};
    case C::TitleEdit: return {field, 82, boxes - 80, 21};
    case C::TitleBrowseBtn: return {x + column - 75, 81, 75, 23};
    case C::UrlLabel: return {x, 111, kLabelWidth, 13};
    case C::UrlEdit: return {field, 108, boxes, 21};
    case C::KeyLabel: return {x, 137, kLabelWidth, 13};
    case C::KeyCombo: return {field, 134, kListWidth, 21};
    case C::EffectLabel: return {x, 163, kLabelWidth, 13};
    case C::EffectCb: return {field, 160, kListWidth, 21};
    case C::ScalingLabel: return {x, 189, kLabelWidth, 13};
    case C::ScalingCb: return {field, 186, kListWidth, 21};
    case C::OrderLabel: return {x, 213, kLabelWidth, 13};
    case C::SeqRadio: return {field, 212, 90, 17};
    case C::RndRadio: return {field + 94, 212, 90, 17};
    case C::TransLabel: return {x, 240, kLabelWidth, 13};
    case C::TransTrack: return {field, 234, values - 4 - field, 30};
    case C::TransValue: return {values, 240, 50, 13};
    case C::SustainLabel: return {x, 272, kLabelWidth, 13};
    case C::SustainTrack: return {field, 266, values - 4 - field, 30};
    case C::SustainValue: return {values, 272, 50, 13};
    case C::FitLabel: return {x, 305, kLabelWidth, 13};
    case C::FitCombo: return {field, 302, kListWidth, 21};
    case C::QualityLabel: return {x, 334, kLabelWidth, 13};
    case C::QualityTrack: return {field, 328, values - 4 - field, 30};
    case C::QualityValue: return {values, 334, 50, 13};
    case C::PreviewPane: return {x, kPreviewTop, column, preview_bottom - kPreviewTop};
    case C::PlayBtn: return {x, preview_bottom + 6, 75, 25};
    case C::NextBtn: return {x + 80, preview_bottom + 6, 75, 25};
    case C::ScreenCb: return {x + column - 170, preview_bottom + 8, 170, 21};
    // An id without a case gets an empty rectangle, so a control added to StudioControls also
    // needs its place here.
    default: return {0, 0, 0, 0};
  }
}

// The first bounds come from the same PlaceOf that Layout uses on each change of size, so the
// designed window and a resized one follow one set of rules. Rows are given for the controls that
// drop a list; the rest keep the ControlSpec defaults.
ControlSpec Spec(int id, ControlKind kind, const char* name, const char* text, ControlRole role = R::None,
                 int list_rows = 0) {
  const Place p = PlaceOf(id, kDesignWidth, kDesignHeight);
  ControlSpec spec{id, kind, name, p.left, p.top, p.width, p.height, text, role};
  if (list_rows > 0) {
    spec.list_rows = list_rows;
    spec.row_height = 13;
  }
  return spec;
}

// In tab order: the file commands, the pictures, the settings top to bottom,
// then the preview.
std::vector<ControlSpec> StudioControls() {
  std::vector<ControlSpec> specs = {
      Spec(C::NewBtn, K::Button, "NewBtn", "&New"),
      Spec(C::OpenBtn, K::Button, "OpenBtn", "&Open..."),
      // Alt with F, E, V, S and H opens the menus: no button takes those letters.
      Spec(C::SaveBtn, K::Button, "SaveBtn", "Save"),
      Spec(C::SaveAsBtn, K::Button, "SaveAsBtn", "Save &As..."),
      Spec(C::BuildBtn, K::Button, "BuildBtn", "&Build..."),
      Spec(C::TryBtn, K::Button, "TryBtn", "&Try it"),
      Spec(C::FolderBtn, K::Button, "FolderBtn", "Open folder"),
      Spec(C::BuildProgress, K::ProgressBar, "BuildProgress", ""),
      Spec(C::CancelBtn, K::Button, "CancelBtn", "Cancel"),
      Spec(C::HelpBtn, K::Button, "HelpBtn", "Help"),
      Spec(C::PictureList, K::ListView, "PictureList", ""),
      Spec(C::AddBtn, K::Button, "AddBtn", "A&dd..."),
      Spec(C::RemoveBtn, K::Button, "RemoveBtn", "&Remove"),
      Spec(C::UpBtn, K::Button, "UpBtn", "Move &up"),
      Spec(C::DownBtn, K::Button, "DownBtn", "Move do&wn"),
      Spec(C::ThumbSizeLabel, K::Label, "ThumbSizeLabel", "Size:"),
      Spec(C::ThumbSizeTrack, K::TrackBar, "ThumbSizeTrack", ""),
      Spec(C::StatusLabel, K::Label, "StatusLabel", ""),
      Spec(C::NameLabel, K::Label, "NameLabel", "Saver name:"),
      Spec(C::NameEdit, K::Edit, "NameEdit", ""),
      Spec(C::NameRuleLabel, K::Label, "NameRuleLabel", ""),
      Spec(C::TitleLabel, K::Label, "TitleLabel", "Title picture:"),
      Spec(C::TitleEdit, K::Edit, "TitleEdit", ""),
      Spec(C::TitleBrowseBtn, K::Button, "TitleBrowseBtn", "Browse..."),
      Spec(C::UrlLabel, K::Label, "UrlLabel", "Web address:"),
      Spec(C::UrlEdit, K::Edit, "UrlEdit", ""),
      Spec(C::KeyLabel, K::Label, "KeyLabel", "Web-jump key:"),
      Spec(C::KeyCombo, K::ComboEdit, "KeyCombo", "", R::None, 8),
      Spec(C::EffectLabel, K::Label, "EffectLabel", "Transition effect:"),
      Spec(C::EffectCb, K::DropDownList, "EffectCb", "", R::None, 9),
      Spec(C::ScalingLabel, K::Label, "ScalingLabel", "Image scaling:"),
      Spec(C::ScalingCb, K::DropDownList, "ScalingCb", "", R::None, 4),
      Spec(C::OrderLabel, K::Label, "OrderLabel", "Display order:"),
      Spec(C::SeqRadio, K::RadioButton, "SeqRadio", "Sequential"),
      Spec(C::RndRadio, K::RadioButton, "RndRadio", "Random"),
      Spec(C::TransLabel, K::Label, "TransLabel", "Transition time:"),
      Spec(C::TransTrack, K::TrackBar, "TransTrack", ""),
      Spec(C::TransValue, K::Label, "TransValue", ""),
      Spec(C::SustainLabel, K::Label, "SustainLabel", "Sustain time:"),
      Spec(C::SustainTrack, K::TrackBar, "SustainTrack", ""),
      Spec(C::SustainValue, K::Label, "SustainValue", ""),
      Spec(C::FitLabel, K::Label, "FitLabel", "Fit size:"),
      Spec(C::FitCombo, K::ComboEdit, "FitCombo", "", R::None, 5),
      Spec(C::QualityLabel, K::Label, "QualityLabel", "JPEG quality:"),
      Spec(C::QualityTrack, K::TrackBar, "QualityTrack", ""),
      Spec(C::QualityValue, K::Label, "QualityValue", ""),
      Spec(C::PlacementLabel, K::Label, "PlacementLabel", "Placement:"),
      Spec(C::PlacementCb, K::DropDownList, "PlacementCb", "", R::None, 2),
      Spec(C::MotionLabel, K::Label, "MotionLabel", "Motion:"),
      Spec(C::MotionCb, K::DropDownList, "MotionCb", "", R::None, 2),
      Spec(C::MonitorsLabel, K::Label, "MonitorsLabel", "Monitors:"),
      Spec(C::MonitorsCb, K::DropDownList, "MonitorsCb", "", R::None, 3),
      Spec(C::RandomOrderLabel, K::Label, "RandomOrderLabel", "Random:"),
      Spec(C::RandomOrderCb, K::DropDownList, "RandomOrderCb", "", R::None, 2),
      Spec(C::CaptionLabel, K::Label, "CaptionLabel", "Captions:"),
      Spec(C::CaptionCb, K::DropDownList, "CaptionCb", "", R::None, 4),
      Spec(C::CornerLabel, K::Label, "CornerLabel", "Corner:"),
      Spec(C::CornerCb, K::DropDownList, "CornerCb", "", R::None, 4),
      Spec(C::ClockLabel, K::Label, "ClockLabel", "Clock:"),
      Spec(C::ClockCb, K::DropDownList, "ClockCb", "", R::None, 3),
      Spec(C::ClockMonitorsLabel, K::Label, "ClockMonitorsLabel", "Clock on:"),
      Spec(C::ClockMonitorsCb, K::DropDownList, "ClockMonitorsCb", "", R::None, 2),
      Spec(C::PairsCheck, K::CheckBox, "PairsCheck", "Portrait pairs"),
      Spec(C::PreviewPane, K::Pane, "PreviewPane", ""),
      Spec(C::PlayBtn, K::Button, "PlayBtn", "&Play"),
      Spec(C::NextBtn, K::Button, "NextBtn", "Ne&xt"),
      Spec(C::ScreenCb, K::DropDownList, "ScreenCb", "", R::None, 7),
      Spec(C::ProblemsLabel, K::Label, "ProblemsLabel", "Problems:"),
      Spec(C::ProblemsPane, K::Note, "ProblemsPane", ""),
  };
  // Set afterwards, because Spec takes no colour.
  for (ControlSpec& spec : specs) {
    if (spec.id == C::NameRuleLabel) spec.text_color = RGB(192, 0, 0);
  }
  return specs;
}

// Takes either slash as the separator. A path without one is a file name already.
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder without its closing slash; empty when the path has none, which KeepFolderOf reads as
// nothing to keep.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Cuts at the last dot alone, so "pier.old.jpg" gives "pier.old". A name that begins with its only
// dot, such as ".toml", stays whole rather than becoming empty.
std::string StemOf(const std::string& path) {
  std::string name = FileNameOf(path);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Judges by the ending alone and opens no file. AddPaths uses it for what it finds in a folder; a
// file that was named directly is added without this test.
bool IsPictureName(const std::string& path) {
  std::string name = FileNameOf(path);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  // The cast matters: bytes of a UTF-8 name can be negative as char, and tolower is undefined for
  // those.
  for (char& c : ext) c = char(::tolower(static_cast<unsigned char>(c)));
  static const char* const kKnown[] = {"jpg", "jpeg", "jpe", "jfif", "bmp", "dib", "png", "gif",
                                       "tif", "tiff", "webp", "heic", "heif", "avif"};
  return std::any_of(std::begin(kKnown), std::end(kKnown), [&](const char* known) { return ext == known; });
}

// The name, title, web address and key play no part in the preview: typing
// them leaves it where it is.
bool SamePreview(DocumentSettings a, const DocumentSettings& b) {
  // `a` is a copy, made equal in the four fields that do not count and then compared whole. A
  // field added to the settings later therefore counts as changing the preview until it is listed
  // here.
  a.name = b.name;
  a.title = b.title;
  a.url = b.url;
  a.web_jump_key = b.web_jump_key;
  return a == b;
}

// The rows a drag with the pointer there scrolls the list by at a tick.
int32_t DragRowsNow(HWND list, POINT screen) {
  const RECT rows = ListRowsArea(list);
  return DragScrollRows(screen.y, rows.top, rows.bottom, ListRowHeight(list));
}

// Written in the form that ParseFit reads, since ReadSettings parses this text again from the box.
std::string FitText(const std::optional<std::pair<int32_t, int32_t>>& fit) {
  if (!fit) return "None";
  return std::to_string(fit->first) + "x" + std::to_string(fit->second);
}

// A picture's own settings as its row in the list shows them:
// "800x600, BMP, quality 70, caption "Pier""; empty when it has none.
std::string OwnSettingsText(const ConvertOverrides& own, const std::optional<std::string>& caption) {
  std::string text;
  const auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
  // Each setting is named only if the picture has its own; one it leaves to the show adds nothing,
  // and neither does a caption that is set but empty.
  if (own.fit) add(FitText(own.fit));
  if (own.format) add(*own.format == SlideFormat::Jpeg ? "JPEG" : *own.format == SlideFormat::Bmp ? "BMP" : "automatic");
  if (own.quality) add("quality " + std::to_string(*own.quality));
  if (caption && !caption->empty()) add("caption \"" + *caption + "\"");
  return text;
}

// The key as the list names it: None, or the packer's own name for it.
std::string KeyChoice(int16_t key) { return key == 0 ? "None" : KeyText(key); }

// A combo box that also takes typing shows `text`: its entry when it has one,
// else as typed, so that its own text is always what it shows.
void ShowComboText(HWND combo, const std::string& text) {
  const std::wstring wide = ShownWide(text);
  // The search covers the whole list and ignores case, so "f5" finds the entry F5 and is then
  // shown in the list's spelling.
  const LRESULT index = ::SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(wide.c_str()));
  ::SendMessageW(combo, CB_SETCURSEL, WPARAM(index), 0);  // -1 clears the choice
  // Done after the choice is cleared, because clearing it empties the box as well and would wipe
  // out text set earlier.
  if (index == CB_ERR) ::SetWindowTextW(combo, wide.c_str());
}

// https://learn.microsoft.com/windows/win32/controls/cbn-selchange
// A chosen entry reaches the box's own text only after the notice; put it
// there now, so that the text is all there is to read.
void TakeChosenEntry(HWND combo) {
  // With nothing chosen, or an entry whose length cannot be read, the box's text is left as it is.
  const LRESULT index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  const LRESULT length = index == CB_ERR ? CB_ERR : ::SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(index), 0);
  if (length == CB_ERR) return;
  // One more than the length, since CB_GETLBTEXT writes a closing null too.
  std::wstring text(size_t(length) + 1, L'\0');
  ::SendMessageW(combo, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
  ::SetWindowTextW(combo, text.c_str());
}

// Beside the studio's own file, wherever a folder's name comes from.
std::string PlayerPath() {
  const std::string own = ModuleFileNameUtf8();
  return own.empty() ? "diascope.exe" : FolderOf(own) + "\\diascope.exe";
}

int Ask(HWND owner, const std::string& text, UINT buttons) {
  return ::MessageBoxW(owner, ShownWide(text).c_str(), L"Diascope Studio", buttons);
}

void ShowError(HWND owner, const std::string& text) { Ask(owner, text, MB_OK | MB_ICONERROR); }

}  // namespace

StudioForm::StudioForm() : Form("Diascope Studio", kDesignWidth, kDesignHeight, StudioControls()) {
  SetBorder(FormBorder::Sizable);
  SetUnicode();
  SetMenuBar(std::make_unique<MenuBar>(Menus()));
}

// Every command with its key; the buttons' commands carry their ids.
std::vector<MenuSpec> StudioForm::Menus() const {
  // The screens' commands are numbered from ScreenCmd in the order of kScreens, so that Command
  // gets the index back by subtraction. The recent shows are not listed here; ShowRecent puts them
  // in after the Save As entry whenever they change.
  MenuSpec view{"&View", {{DetailsCmd, "&Details\tCtrl+1"}, {ThumbnailsCmd, "&Thumbnails\tCtrl+2"}, {0, ""}}};
  size_t screen = 0;
  for (const Size& size : kScreens) {
    view.entries.push_back({ScreenCmd + int(screen++), "Preview on a screen of " + std::to_string(size.width) +
                                                           " x " + std::to_string(size.height)});
  }
  return {
      {"&File",
       {{NewBtn, "&New\tCtrl+N"},
        {OpenBtn, "&Open...\tCtrl+O"},
        {SaveBtn, "&Save\tCtrl+S"},
        {SaveAsBtn, "Save &As...\tCtrl+Shift+S"},
        {0, ""},
        {ExitCmd, "E&xit\tAlt+F4"}}},
      {"&Edit",
       {{UndoCmd, "&Undo\tCtrl+Z"},
        {RedoCmd, "&Redo\tCtrl+Y"},
        {0, ""},
        {AddBtn, "A&dd pictures...\tIns"},
        {RemoveBtn, "Re&move\tDel"},
        {SelectAllCmd, "Select &all\tCtrl+A"},
        {0, ""},
        {UpBtn, "Move u&p\tAlt+Up"},
        {DownBtn, "Move do&wn\tAlt+Down"},
        {0, ""},
        {SortNameCmd, "Sort by &name"},
        {SortTakenCmd, "Sort by date &taken"},
        {PictureSettingsCmd, "Picture settin&gs..."}}},
      view,
      {"&Show",
       {{BuildBtn, "&Build...\tCtrl+B"},
        {TryBtn, "&Try it"},
        {FolderBtn, "Open &folder"},
        {0, ""},
        {PlayBtn, "&Play or stop the preview\tF5"},
        {PreviousCmd, "P&revious slide\tAlt+Left"},
        {NextBtn, "&Next slide\tAlt+Right"}}},
      {"&Help", {{HelpBtn, "Studio &manual\tF1"}, {AboutCmd, "&About Diascope Studio"}}},
  };
}

void StudioForm::Command(int id) {
  // Ids below UndoCmd are handled as the buttons they belong to. The check of the button's state
  // keeps a shortcut from doing what the greyed button would refuse, such as starting a second
  // build with Ctrl+B.
  if (id < UndoCmd) {
    if (::IsWindowEnabled(Control(id))) Click(id);
    return;
  }
  if (id >= ScreenCmd && id < ScreenCmd + int(std::size(kScreens))) {
    // A choice made by the program sends no CBN_SELCHANGE, so the two steps that message would
    // cause are taken here.
    SetListIndex(ScreenCb, id - ScreenCmd);
    UpdateButtons();
    PreviewStale();
    return;
  }
  if (id >= RecentCmd && id < RecentCmd + int(recent_.size())) {
    // A copy, not a reference: when the show opens, UsedShow reorders recent_, and a reference
    // into it would then name another path.
    const std::string path = recent_[size_t(id - RecentCmd)];
    // The entry is dropped only when opening was tried and failed; answering Cancel to the
    // question leaves it. OpenFile returns before UsedShow on failure, so the index still points
    // at the same entry for the erase.
    if (MayDiscard() && !OpenFile(path)) {
      // A show that cannot be opened (moved, deleted) is not offered again.
      recent_.erase(recent_.begin() + (id - RecentCmd));
      SaveRecentShows(recent_);
      ShowRecent();
    }
    return;
  }
  switch (id) {
    case UndoCmd:
    case RedoCmd:
      StepHistory(id == RedoCmd);
      break;
    case SelectAllCmd:
      SelectAllRows(Control(PictureList));
      ::SetFocus(Control(PictureList));
      break;
    case ExitCmd: AskToClose(); break;
    case SortNameCmd: SortPictures(PictureSort::kName); break;
    case SortTakenCmd: SortPictures(PictureSort::kTaken); break;
    case PictureSettingsCmd: SetPictureSettings(); break;
    case DetailsCmd:
    case ThumbnailsCmd: ShowView(id == ThumbnailsCmd); break;
    case AboutCmd:
      Ask(Handle(), std::string("Diascope Studio ") + DIASCOPE_VERSION +
                        "\n\nMakes slide-show screen savers from your pictures.", MB_OK | MB_ICONINFORMATION);
      break;
    default: break;
  }
}

// The build thread holds a pointer to build_cancel_, and destroying a std::thread that was not
// joined ends the program, so the build is stopped and waited for before the members go.
StudioForm::~StudioForm() { StopBuild(); }

// The order here matters. Ranges and entries are in place before ShowSettings chooses among them,
// Recall supplies the view before the grid, the shelf and the looker take their box from it, and
// the grid exists before ShowView uses it.
void StudioForm::FormCreate() {
  SetIcon(kStudioIcon);
  SetLeastClientHeight(kLeastHeight);
  SetTrackRange(TransTrack, kTransitionRange.low, kTransitionRange.high, 10, 10);
  SetTrackRange(SustainTrack, kSustainRange.low, kSustainRange.high, 10, 10);
  SetTrackRange(QualityTrack, kQualityRange.low, kQualityRange.high, 10, 10);
  SetTrackRange(ThumbSizeTrack, kLeastThumbnailBox, kLargestThumbnailBox, 16, 32);
  SetListEntries(ScalingCb, kScalingEntries);
  SetListEntries(KeyCombo, kKeyEntries);
  SetListEntries(FitCombo, kFitEntries);
  SetListEntries(PlacementCb, kPlacementEntries);
  SetListEntries(MonitorsCb, kMonitorsEntries);
  SetListEntries(MotionCb, kMotionEntries);
  SetListEntries(RandomOrderCb, kRandomOrderEntries);
  SetListEntries(CaptionCb, kCaptionEntries);
  SetListEntries(CornerCb, kCornerEntries);
  SetListEntries(ClockCb, kClockEntries);
  SetListEntries(ClockMonitorsCb, kClockMonitorsEntries);
  SetListEntries(ScreenCb, kScreenEntries);
  SetListIndex(ScreenCb, 0);
  SetControlVisible(BuildProgress, false);
  SetControlVisible(CancelBtn, false);
  // Wide enough for a thumbnail and a name, "10000 x 10000" and "Format".
  SetListColumns(Control(PictureList), {{"Picture", Scaled(170)},
                                        {"Size", Scaled(84)},
                                        {"Format", Scaled(60)},
                                        {"Warning", Scaled(150)},
                                        {"Own settings", Scaled(150)}});
  cell_tips_ = std::make_unique<ListCellTips>(Control(PictureList));
  thumb_width_ = Scaled(kThumbWidth);
  thumb_height_ = Scaled(kThumbHeight);
  ResetThumbnails(Control(PictureList), thumb_width_, thumb_height_);
  // The callbacks below capture this handle and not the form. They run on other threads, where
  // touching the form's members would race with the window, so all they do is post.
  HWND hwnd = Handle();
  Recall();
  grid_ = std::make_unique<ThumbnailGrid>(Control(PictureList), [this](size_t row) { return CellOf(row); });
  grid_->SetBox(Scaled(view_.box));
  shelf_.SetBox(Scaled(view_.box));
  const ThumbnailBoxes boxes{{thumb_width_, thumb_height_}, Scaled(kLargestThumbnailBox), shelf_.Box()};
  looker_ = std::make_unique<PictureLooker>(
      boxes, PictureLooker::DefaultThreads(),
      [hwnd](PictureLook look) {
        auto* posted = new PictureLook(std::move(look));
        // A failed post, such as one to a window already gone, leaves the object with this thread,
        // which then has to free it.
        if (!::PostMessageA(hwnd, kLookedMessage, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
      },
      [hwnd](ScaledLook scaled) {
        auto* posted = new ScaledLook(std::move(scaled));
        if (!::PostMessageA(hwnd, kScaledMessage, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
      });
  preview_ = std::make_unique<PreviewPlayer>([hwnd](Image frame, std::string error) {
    auto* pixels = new Image(std::move(frame));
    auto* text = new std::string(std::move(error));
    if (!::PostMessageA(hwnd, kPreviewFrameMessage, reinterpret_cast<WPARAM>(pixels),
                        reinterpret_cast<LPARAM>(text))) {
      delete pixels;
      delete text;
    }
  });
  // Del and Ctrl+A stand in the menu but are not taken here. The list's own key notice handles
  // them, so in a text box they still delete and select text.
  SetAccelerators({
      {FCONTROL | FVIRTKEY, 'N', NewBtn},
      {FCONTROL | FVIRTKEY, 'O', OpenBtn},
      {FCONTROL | FVIRTKEY, 'S', SaveBtn},
      {FCONTROL | FSHIFT | FVIRTKEY, 'S', SaveAsBtn},
      {FCONTROL | FSHIFT | FVIRTKEY, 'A', AddBtn},
      {FVIRTKEY, VK_INSERT, AddBtn},
      {FCONTROL | FVIRTKEY, 'B', BuildBtn},
      {FALT | FVIRTKEY, VK_UP, UpBtn},
      {FALT | FVIRTKEY, VK_DOWN, DownBtn},
      {FVIRTKEY, VK_F5, PlayBtn},
      {FALT | FVIRTKEY, VK_LEFT, PreviousCmd},
      {FALT | FVIRTKEY, VK_RIGHT, NextBtn},
      {FVIRTKEY, VK_F1, HelpBtn},
      // Taken before a text box sees them: the show's history holds its typing too.
      {FCONTROL | FVIRTKEY, 'Z', UndoCmd},
      {FCONTROL | FVIRTKEY, 'Y', RedoCmd},
      {FCONTROL | FSHIFT | FVIRTKEY, 'Z', RedoCmd},
      {FCONTROL | FVIRTKEY, '1', DetailsCmd},
      {FCONTROL | FVIRTKEY, '2', ThumbnailsCmd},
  });
  SetTrackPosition(ThumbSizeTrack, view_.box);
  ShowView(view_.thumbnails);
  // Dropped files go in at the gap under the pointer, the one FilesOver marks while they hover. A
  // drag that leaves takes the mark away with -1.
  drop_target_ = std::make_unique<FileDropTarget>(
      hwnd, FileDropHandlers{[this](POINT screen) { return FilesOver(screen); },
                             [this] { grid_->MarkGap(-1); },
                             [this](const std::vector<std::string>& paths, POINT screen) {
                               AddPaths(paths, grid_->GapAt(IntoListRows(Control(PictureList), screen)));
                             }});
  ShowRecent();
  ShowPictures(-1);
  ShowSettings();
  UpdateTitle();
}

void StudioForm::FormShow() {
  // https://learn.microsoft.com/windows/win32/menurc/wm-changeuistate
  // The focus is always drawn, not only once a key was pressed: this window
  // is made to be used from the keyboard.
  ::SendMessageA(Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
  FitWorkArea();
  Focus(PictureList);
}

void StudioForm::OpenAtStart(const std::string& path) { OpenFile(path); }

// ---- Files ----

void StudioForm::NewShow() {
  if (!MayDiscard()) return;
  // The history goes with the document: its steps hold the old show's content, and an undo would
  // bring that show back into the new one.
  document_ = ShowDocument();
  history_.Clear();
  ShowPictures(-1);
  ShowSettings();
  UpdateTitle();
  SetStatus("");
  ShowChanged();
  PreviewStale();
}

void StudioForm::OpenShow() {
  if (!MayDiscard()) return;
  const std::vector<std::string> paths = AskOpenFiles(Handle(), "Open a show", kShowFilter, StartFolder(), false);
  if (!paths.empty()) OpenFile(paths.front());
}

bool StudioForm::OpenFile(const std::string& path) {
  // Loaded into a document of its own, so that a file which cannot be read leaves the open show,
  // its history and its thumbnails as they were.
  ShowDocument opened;
  try {
    opened.Load(path);
  } catch (const std::exception& e) {
    ShowError(Handle(), std::string("The show could not be opened.\n\n") + e.what());
    return false;
  }
  document_ = std::move(opened);
  history_.Clear();
  KeepFolderOf(path);
  UsedShow(document_.Path());
  // The numbers in thumbnails_ point into the list's thumbnails, so both are emptied together,
  // before the new show's looks can add to them.
  ResetThumbnails(Control(PictureList), thumb_width_, thumb_height_);
  thumbnails_.clear();
  shelf_.Clear();
  // What the looker finds comes back as messages, which are handled after this method returns,
  // when the rows for them exist.
  for (const DocumentPicture& picture : document_.Pictures()) looker_->Queue(picture.path);
  ShowPictures(document_.Pictures().empty() ? -1 : 0);
  ShowSettings();
  UpdateTitle();
  SetStatus("");
  ShowChanged();
  PreviewStale();
  return true;
}

// False means the show is not on disk: the dialog was cancelled or writing failed. MayDiscard
// passes that on, so that closing or opening stops instead of losing the changes.
bool StudioForm::SaveShow(bool ask_for_name) {
  std::string path = document_.Path();
  if (ask_for_name || path.empty()) {
    const std::string suggested = path.empty() ? StartFolder() + "\\" + SaverFileStem() + ".toml" : path;
    const std::optional<std::string> chosen = AskSaveFile(Handle(), "Save the show", kShowFilter, "toml", suggested);
    if (!chosen) return false;
    path = *chosen;
  }
  try {
    document_.Save(path);
  } catch (const std::exception& e) {
    ShowError(Handle(), std::string("The show was not saved.\n\n") + e.what());
    return false;
  }
  KeepFolderOf(path);
  UsedShow(document_.Path());
  UpdateTitle();
  SetStatus("Saved " + path);
  return true;
}

void StudioForm::UsedShow(const std::string& path) {
  PutFirst(recent_, path);
  SaveRecentShows(recent_);
  ShowRecent();
}

void StudioForm::ShowRecent() {
  // Entry i is recent_[i], and Command reads the id RecentCmd + i back in that way, so the order
  // here must stay that of recent_.
  std::vector<std::string> entries;
  for (size_t i = 0; i < recent_.size(); ++i) entries.push_back(RecentEntry(i, recent_[i]));
  Menu()->SetRun(SaveAsBtn, RecentCmd, entries);
}

bool StudioForm::MayDiscard() {
  if (!document_.Dirty()) return true;
  const std::string name = document_.Path().empty() ? "the new show" : FileNameOf(document_.Path());
  const std::string question = "Save the changes to " + name + "?";
  // Yes lets the caller go on only if the save went through. Cancelling the save dialog or a
  // failed write counts like Cancel in this question.
  switch (Ask(Handle(), question, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return SaveShow(false);
    case IDNO: return true;
    default: return false;
  }
}

void StudioForm::AskToClose() {
  if (building_) {
    if (Ask(Handle(), "A saver is being built. Stop the build and close?", MB_YESNO | MB_ICONQUESTION) != IDYES) {
      return;
    }
  }
  // Asked before anything is stopped: Cancel here leaves the window open and a running build
  // going.
  if (!MayDiscard()) return;
  StopBuild();
  // Before Close, since the window's placement is read from its handle.
  Remember();
  Close();
}

// ---- Pictures ----

void StudioForm::AddPictures() {
  // Before any folder was used, where the account keeps its pictures.
  const std::string folder = last_folder_.empty() ? PicturesFolder() : StartFolder();
  AddPaths(AskOpenFiles(Handle(), "Add pictures", kPictureFilter, folder, true));
}

// Adds files and the pictures of folders before row `at`, or at the end when `at` is past it. Each
// folder is replaced in place by its pictures, in ListedBefore's order, while the order of the
// paths given is kept.
void StudioForm::AddPaths(const std::vector<std::string>& paths, size_t at) {
  if (paths.empty()) return;
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    if (IsFolder(path)) {
      std::vector<std::string> pictures;
      for (const std::string& file : FilesInFolder(path)) {
        if (IsPictureName(file)) pictures.push_back(file);
      }
      std::sort(pictures.begin(), pictures.end(), ListedBefore);
      files.insert(files.end(), pictures.begin(), pictures.end());
    } else {
      files.push_back(path);
    }
  }
  KeepFolderOf(paths.front());
  const size_t before = std::min(at, document_.Pictures().size());
  // Taken before the change, because the history stores what was there before an edit. It is
  // handed over only if something was added; recording a step that changed nothing would also drop
  // the redo steps.
  ShowContent content = document_.Content();
  const size_t added = document_.Add(files, before);
  if (added > 0) Edited(std::move(content));
  // The added pictures lie together from `before` on, so just these are sent to be looked at.
  for (size_t i = before; i < before + added; ++i) looker_->Queue(document_.Pictures()[i].path);
  ShowPictures(added > 0 ? int(before) : SelectedRow(Control(PictureList)));
  UpdateTitle();
  // For five files of which two were in the show, added is 3 and skipped 2: "3 pictures added; 2
  // were in the show already".
  const size_t skipped = files.size() - added;
  std::string status = std::to_string(added) + (added == 1 ? " picture added" : " pictures added");
  if (skipped > 0) {
    status += "; " + std::to_string(skipped) + (skipped == 1 ? " was" : " were") + " in the show already";
  }
  SetStatus(status);
  if (added == 0) return;
  ShowChanged();
  PreviewStale();
}

void StudioForm::RemovePictures() {
  const std::vector<size_t> rows = SelectedRows(Control(PictureList));
  ShowContent before = document_.Content();
  // Nothing removed ends it here, so rows.front() below is read only when there is a row.
  if (document_.Remove(rows) == 0) return;
  Edited(std::move(before));
  const int count = int(document_.Pictures().size());
  // Chooses the picture that moved up into the gap. With rows 3 and 4 removed from six pictures,
  // four are left and row 3, once row 5, is chosen. After removing the end it is the last row, and
  // -1, no choice, when the show is empty.
  ShowPictures(std::min(int(rows.front()), count - 1));
  UpdateTitle();
  ShowChanged();
  PreviewStale();
}

void StudioForm::MovePictures(bool up) {
  // Move takes the rows as they are, and PicturesEdited then uses the same vector to choose the
  // pictures in their new places.
  std::vector<size_t> rows = SelectedRows(Control(PictureList));
  ShowContent before = document_.Content();
  if (!document_.Move(rows, up)) return;
  PicturesEdited(std::move(before), rows);
}

void StudioForm::StartDrag() {
  if (SelectedRows(Control(PictureList)).empty()) return;
  // With the mouse captured, its moves and the release reach this window even outside the list,
  // and Message passes them on while dragging_ is set.
  dragging_ = true;
  ::SetCapture(Handle());
}

void StudioForm::Dragged(POINT screen) {
  HWND list = Control(PictureList);
  grid_->MarkGap(int(grid_->GapAt(IntoListRows(list, screen))));
  // The timer runs only while the pointer is near an edge. It keeps the list scrolling when the
  // mouse is held still there and sends no more moves; DragScroll ends it.
  if (!drag_scrolling_ && DragRowsNow(list, screen) != 0) {
    drag_scrolling_ = true;
    StartTimer(kDragScrollTimer, kDragScrollPeriodMs);
  }
}

void StudioForm::DragScroll() {
  POINT screen{};
  ::GetCursorPos(&screen);
  HWND list = Control(PictureList);
  // The pointer's place is read afresh at each tick. No rows to scroll, because the drag ended or
  // the pointer left the edge, stops the timer until Dragged starts it again.
  const int32_t rows = dragging_ ? DragRowsNow(list, screen) : 0;
  if (rows == 0) {
    drag_scrolling_ = false;
    KillTimer(kDragScrollTimer);
    return;
  }
  ScrollListRows(list, rows);
  // The rows have moved under a pointer that may not have, so the gap beneath it is another one
  // now.
  grid_->MarkGap(int(grid_->GapAt(IntoListRows(list, screen))));
}

void StudioForm::EndDrag(bool drop) {
  // Called from several places, such as Esc or any lost capture, often with no drag going on;
  // those calls change nothing.
  if (!dragging_) return;
  dragging_ = false;  // first: letting the mouse go comes back as a lost capture
  drag_scrolling_ = false;
  KillTimer(kDragScrollTimer);
  ::ReleaseCapture();
  HWND list = Control(PictureList);
  grid_->MarkGap(-1);
  if (!drop) return;
  POINT screen{};
  ::GetCursorPos(&screen);
  // The drop goes to the gap under the pointer at this moment, not the last one marked. A drop
  // that moves nothing leaves no undo step.
  std::vector<size_t> rows = SelectedRows(list);
  ShowContent before = document_.Content();
  if (!document_.MoveTo(rows, grid_->GapAt(IntoListRows(list, screen)))) return;
  PicturesEdited(std::move(before), rows);
}

// Tells the drop target whether files may fall here: only over the list. Elsewhere the mark is
// taken away with -1.
bool StudioForm::FilesOver(POINT screen) {
  HWND list = Control(PictureList);
  RECT area{};
  const bool over = ::GetWindowRect(list, &area) && ::PtInRect(&area, screen);
  grid_->MarkGap(over ? int(grid_->GapAt(IntoListRows(list, screen))) : -1);
  return over;
}

// The common end of moves, sorts and changed picture settings. `chosen` holds rows of the list as
// it is now, so it has to be worked out after the change; the list is filled with no choice first
// and then gets these.
void StudioForm::PicturesEdited(ShowContent before, const std::vector<size_t>& chosen) {
  Edited(std::move(before));
  ShowPictures(-1);
  SelectRows(Control(PictureList), chosen);
  UpdateTitle();
  ShowChanged();
  PreviewStale();
}

void StudioForm::SortPictures(PictureSort by) {
  // Remembered by path, since the row numbers mean other pictures after the sort. If b.jpg is
  // chosen in row 0 and the sort puts a.jpg before it, the choice follows b.jpg to row 1.
  std::vector<std::string> chosen;
  for (size_t row : SelectedRows(Control(PictureList))) chosen.push_back(document_.Pictures()[row].path);
  ShowContent before = document_.Content();
  // A show already in order gets no undo step and is not marked as changed.
  if (!document_.Sort(by)) {
    SetStatus("The pictures are in that order already.");
    return;
  }
  std::vector<size_t> rows;
  for (size_t i = 0; i < document_.Pictures().size(); ++i) {
    if (std::find(chosen.begin(), chosen.end(), document_.Pictures()[i].path) != chosen.end()) rows.push_back(i);
  }
  SetStatus(by == PictureSort::kName ? "Sorted by name." : "Sorted by date taken.");
  PicturesEdited(std::move(before), rows);
}

void StudioForm::SetPictureSettings() {
  const std::vector<size_t> rows = SelectedRows(Control(PictureList));
  std::vector<DocumentPicture> chosen;
  for (size_t row : rows) chosen.push_back(document_.Pictures()[row]);
  const std::optional<ConvertChange> change = AskPictureSettings(Handle(), chosen);
  if (!change) return;
  ShowContent before = document_.Content();
  const size_t changed = document_.SetConvert(rows, *change);  // the dialog gives only values in range
  SetStatus(std::to_string(changed) + (changed == 1 ? " picture's" : " pictures'") + " own settings changed.");
  // Settings equal to those the pictures had leave no undo step and do not reload the preview.
  if (changed > 0) PicturesEdited(std::move(before), rows);
}

void StudioForm::Edited(ShowContent before, int field) { history_.Changed(std::move(before), field); }

void StudioForm::StepHistory(bool redo) {
  // A copy, because the step replaces the document's pictures and the comparison below needs those
  // from before.
  const std::vector<DocumentPicture> had = document_.Pictures();
  if (!(redo ? history_.Redo(document_) : history_.Undo(document_))) return;
  // The pictures that came back are the ones chosen, so that they are seen
  // where they went back to; else the choice stays where it was.
  std::vector<size_t> back;
  const std::vector<DocumentPicture>& pictures = document_.Pictures();
  for (size_t i = 0; i < pictures.size(); ++i) {
    const bool held = std::any_of(had.begin(), had.end(),
                                  [&](const DocumentPicture& p) { return p.path == pictures[i].path; });
    if (!held) back.push_back(i);
    // Removed before it was looked at: its look was dropped.
    if (!pictures[i].facts) looker_->Queue(pictures[i].path);
  }
  // Undoing a change of settings or order brings no picture back. The chosen row numbers are then
  // kept, except those past the end of a list that became shorter, as when an addition is undone.
  if (back.empty()) {
    for (size_t row : SelectedRows(Control(PictureList))) {
      if (row < pictures.size()) back.push_back(row);
    }
  }
  ShowPictures(-1);
  SelectRows(Control(PictureList), back);
  ShowSettings();
  UpdateTitle();
  SetStatus(redo ? "Redone." : "Undone.");
  ShowChanged();
  PreviewStale();
}

void StudioForm::PictureLooked(std::unique_ptr<PictureLook> look) {
  bool known = false;
  // Found by path and not by row, because rows may have been moved, sorted or removed since the
  // picture was queued. The facts go in without a history step: learning them is not an edit.
  for (size_t i = 0; i < document_.Pictures().size(); ++i) {
    if (document_.Pictures()[i].path == look->path) {
      document_.SetFacts(i, look->facts);
      known = true;
    }
  }
  const std::vector<DocumentPicture>& pictures = document_.Pictures();
  if (!known) return;  // removed meanwhile
  // Added once per path, so a picture looked at again keeps the number its row already uses.
  if (!look->thumbnail.pixels.empty() && !thumbnails_.count(look->path)) {
    thumbnails_[look->path] = AddThumbnail(Control(PictureList), look->thumbnail);
  }
  if (look->largest) {
    shelf_.PutLargest(look->path, look->largest);
    // Made for a size the slider has left meanwhile: made again from the largest.
    if (!shelf_.PutShown(look->path, look->shown_box, look->largest, std::move(look->shown)) &&
        !shelf_.Shown(look->path)) {
      looker_->Scale(shelf_.Box(), {{look->path, look->largest}});
    }
  }
  // Only the rows of this picture: a hundred looks must not redraw the list
  // a hundred times.
  for (size_t i = 0; i < pictures.size(); ++i) {
    if (pictures[i].path == look->path) {
      RedrawListRow(Control(PictureList), int(i));
      grid_->RedrawRow(i);
    }
  }
  // A look that comes while the timer runs joins the update already due and does not start the
  // timer again.
  if (!looks_pending_) StartTimer(kLooksTimer, kLooksDelayMs);
  looks_pending_ = true;
  if (!columns_pending_) {
    columns_pending_ = true;
    StartTimer(kColumnsTimer, kColumnsDelayMs);
  }
}

void StudioForm::ShowView(bool thumbnails) {
  view_.thumbnails = thumbnails;
  grid_->Show(thumbnails);
  ::EnableWindow(Control(ThumbSizeTrack), thumbnails);
  UpdateButtons();  // the View menu's check
}

void StudioForm::ThumbnailBoxMoved() {
  const int box = TrackPosition(ThumbSizeTrack);
  // Several scroll messages can carry one position; the thumbnails are scaled again only for a new
  // one.
  if (box == view_.box) return;
  view_.box = box;
  // Drawn at once from the largest thumbnails, scaled by the system; each
  // one's own copy comes from the workers.
  looker_->Scale(Scaled(box), shelf_.SetBox(Scaled(box)));
  grid_->SetBox(Scaled(box));
}

void StudioForm::ThumbnailScaled(std::unique_ptr<ScaledLook> scaled) {
  // A copy made for a box the slider has left, or from another source than the one now held, is
  // refused; redrawing would show nothing new.
  if (!shelf_.PutShown(scaled->path, scaled->box, scaled->from, std::move(scaled->shown))) return;
  const std::vector<DocumentPicture>& pictures = document_.Pictures();
  for (size_t i = 0; i < pictures.size(); ++i) {
    if (pictures[i].path == scaled->path) grid_->RedrawRow(i);
  }
}

GridCell StudioForm::CellOf(size_t row) const {
  GridCell cell;
  const std::vector<DocumentPicture>& pictures = document_.Pictures();
  // A row past the end or a picture not yet looked at gives a default cell. The grid can ask for
  // either while the list and the document are being brought into step.
  if (row >= pictures.size() || !pictures[row].facts) return cell;
  const PictureFacts& facts = *pictures[row].facts;
  const std::string& path = pictures[row].path;
  if (!facts.problem.empty()) {
    cell.kind = GridCell::Kind::Sign;
    // "missing", "not a picture", "not readable: ..." in a few words.
    cell.sign = facts.problem.substr(0, facts.problem.find(':'));
    return cell;
  }
  // Both are given when there are both: the copy made for this box, and the largest one to draw
  // from until that copy arrives. larger_fit is the size at which the largest keeps its
  // proportions inside the box.
  cell.pixels = shelf_.Shown(path);
  cell.larger = shelf_.LargestOf(path);
  if (cell.larger) cell.larger_fit = ThumbnailFit(cell.larger->width, cell.larger->height, shelf_.Box());
  if (cell.pixels || cell.larger) cell.kind = GridCell::Kind::Picture;
  cell.warned = !facts.warning.empty();
  return cell;
}

ListRow StudioForm::RowOf(const DocumentPicture& picture) const {
  // The cells follow the columns set in FormCreate: picture, size, format, warning, own settings.
  // Each branch below has to add exactly three, or the own settings would slip into the wrong
  // column.
  ListRow row;
  row.cells.push_back(FileNameOf(picture.path));
  if (picture.facts) {
    const PictureFacts& facts = *picture.facts;
    const auto& fit = document_.Settings().fit;
    // One column holds one text: the problem first, then the warning, then the note on the fit
    // size. A picture of 4000 x 3000 with a fit of 1920x1080 and nothing else to say reads "shrunk
    // to the fit size".
    std::string warning = facts.problem.empty() ? facts.warning : facts.problem;
    if (warning.empty() && fit && (facts.width > fit->first || facts.height > fit->second)) {
      warning = "shrunk to the fit size";  // short enough for its column
    }
    row.cells.push_back(facts.width > 0 ? std::to_string(facts.width) + " x " + std::to_string(facts.height) : "");
    row.cells.push_back(facts.format);
    row.cells.push_back(warning);
  } else {
    row.cells.insert(row.cells.end(), {"", "", "looking..."});
  }
  row.cells.push_back(OwnSettingsText(picture.convert, picture.caption));
  const auto thumb = thumbnails_.find(picture.path);
  row.thumbnail = thumb == thumbnails_.end() ? -1 : thumb->second;
  return row;
}

// The thumbnail's column aside.
void StudioForm::FitColumns() {
  // Builds the text of every row to measure it, which for a large show is too much to do at each
  // look; PictureLooked therefore comes here through a timer.
  std::vector<ListRow> rows;
  for (const DocumentPicture& picture : document_.Pictures()) rows.push_back(RowOf(picture));
  FitListColumns(Control(PictureList), 1, rows);
}

void StudioForm::ShowPictures(int select) {
  HWND list = Control(PictureList);
  // The list is given only the number of rows. Their text is asked for through LVN_GETDISPINFO
  // when drawn, from the document as it then is, so the number must be set again whenever pictures
  // come or go.
  SetListRows(list, document_.Pictures().size());
  FitColumns();
  SelectRow(list, select);
  UpdateButtons();
}

void StudioForm::UpdateButtons() {
  // The tests for moving rely on the rows being in ascending order. Rows 0, 1 and 2 give 2 + 1 =
  // 3, their own number, so they fill the top and Up is off. Of five pictures, rows 3 and 4 give 3
  // + 2 = 5, so Down is off.
  const std::vector<size_t> rows = SelectedRows(Control(PictureList));
  const int count = int(document_.Pictures().size());
  ::EnableWindow(Control(RemoveBtn), !rows.empty());
  // A block can move unless it already fills the list's top (or bottom).
  ::EnableWindow(Control(UpBtn), !rows.empty() && rows.back() + 1 != rows.size());
  ::EnableWindow(Control(DownBtn), !rows.empty() && rows.front() + rows.size() != size_t(count));
  ::EnableWindow(Control(BuildBtn), !building_ && count > 0);
  // The saver can be tried only while the show is the one it was built from. The revision goes up
  // with an undo as well, so undoing an edit made after the build does not bring these buttons
  // back.
  const bool built = !building_ && !built_path_.empty() && built_revision_ == revision_;
  ::EnableWindow(Control(TryBtn), built);
  ::EnableWindow(Control(FolderBtn), built);
  ::EnableWindow(Control(PlayBtn), count > 0);
  ::EnableWindow(Control(NextBtn), count > 0);
  MenuBar& menu = *Menu();
  // The menu copies the buttons' states, so this comes after they are set. The commands without a
  // button get theirs below.
  for (int id : {RemoveBtn, UpBtn, DownBtn, BuildBtn, TryBtn, FolderBtn, PlayBtn, NextBtn}) {
    menu.SetEnabled(id, ::IsWindowEnabled(Control(id)) != FALSE);
  }
  menu.SetEnabled(PreviousCmd, count > 0);
  menu.SetEnabled(UndoCmd, history_.UndoSteps() > 0);
  menu.SetEnabled(RedoCmd, history_.RedoSteps() > 0);
  menu.SetEnabled(SelectAllCmd, count > 0);
  menu.SetEnabled(SortNameCmd, count > 1);
  menu.SetEnabled(PictureSettingsCmd, !rows.empty());
  // Each picture's date is learnt as it is looked at.
  const auto& pictures = document_.Pictures();
  menu.SetEnabled(SortTakenCmd, count > 1 && std::all_of(pictures.begin(), pictures.end(),
                                                          [](const DocumentPicture& p) { return p.facts.has_value(); }));
  const int screen = ListIndex(ScreenCb);
  for (size_t i = 0; i < std::size(kScreens); ++i) menu.SetChecked(ScreenCmd + int(i), int(i) == screen);
  menu.SetChecked(DetailsCmd, !view_.thumbnails);
  menu.SetChecked(ThumbnailsCmd, view_.thumbnails);
}

void StudioForm::BrowseTitle() {
  const std::vector<std::string> paths =
      AskOpenFiles(Handle(), "Choose the title picture", kPictureFilter, StartFolder(), false);
  if (paths.empty()) return;
  KeepFolderOf(paths.front());
  SetText(TitleEdit, paths.front());  // its change notice reads it into the show
  history_.EndTyping();               // a step of its own, not typing's
}

// ---- Settings ----

void StudioForm::ShowSettings() {
  // Filling a text box sends the same notice as typing in it. Without this flag the first box
  // filled would make ReadSettings read the others, still showing the old show, into the new
  // document and record it as an edit.
  showing_ = true;
  const DocumentSettings& s = document_.Settings();
  SetText(NameEdit, s.name);
  SetText(TitleEdit, s.title);
  SetText(UrlEdit, s.url);
  ShowComboText(Control(KeyCombo), KeyChoice(s.web_jump_key));
  SetListIndex(ScalingCb, s.scaling);
  SetChecked(s.order == 0 ? SeqRadio : RndRadio, true);
  SetTrackPosition(TransTrack, s.transition);
  SetTrackPosition(SustainTrack, s.sustain);
  SetTrackPosition(QualityTrack, s.quality);
  ShowComboText(Control(FitCombo), FitText(s.fit));
  SetListIndex(PlacementCb, int(s.placement));
  SetListIndex(MonitorsCb, int(s.monitors));
  SetListIndex(MotionCb, int(s.motion));
  SetListIndex(RandomOrderCb, int(s.random_order));
  SetListIndex(CaptionCb, int(s.caption));
  SetListIndex(CornerCb, int(s.caption_corner));
  SetListIndex(ClockCb, int(s.clock));
  SetListIndex(ClockMonitorsCb, int(s.clock_monitors));
  SetChecked(PairsCheck, s.pairs);
  showing_ = false;
  // These read the document or the boxes as they now stand: ShowTimes takes its numbers from the
  // sliders and CheckName its text from the name box, so they follow the filling.
  ShowEffects();
  ShowOptionStates();
  ShowTimes();
  CheckName();
}

void StudioForm::ShowEffects() {
  const DocumentSettings& s = document_.Settings();
  // The former value is put back, not false, so that a call made while the settings are being
  // filled does not end that state early.
  const bool was_showing = showing_;
  showing_ = true;
  // A classic show's player draws only the eight and Random.
  SetListEntries(EffectCb, EffectEntries(s.motion));
  // Chosen again after the entries, which differ with the motion.
  SetListIndex(EffectCb, s.effect);
  showing_ = was_showing;
}

void StudioForm::ShowOptionStates() {
  const DocumentSettings& s = document_.Settings();
  const bool was_showing = showing_;
  showing_ = true;
  SetListIndex(ClockCb, int(s.clock));  // a classic show has none
  showing_ = was_showing;
  // An option that has no effect beside the others is greyed and keeps its value: the corner of a
  // show without captions is still there when captions return. The clock differs, as ReadSettings
  // sets it to none without smooth motion.
  const bool smooth = s.motion == Motion::kSmooth;
  ::EnableWindow(Control(RandomOrderCb), s.order == 1);
  ::EnableWindow(Control(CornerCb), s.caption != CaptionSource::kNone);
  ::EnableWindow(Control(ClockCb), smooth);
  ::EnableWindow(Control(ClockMonitorsCb), smooth && s.clock != ClockFace::kNone);
}

void StudioForm::ShowTimes() {
  char text[32];
  // The transition is counted in tenths of a second, so 25 reads "2.5 sec"; the sustain time is in
  // whole seconds.
  const int transition = TrackPosition(TransTrack);
  std::snprintf(text, sizeof(text), "%d.%d sec", transition / 10, transition % 10);
  SetText(TransValue, text);
  SetText(SustainValue, std::to_string(TrackPosition(SustainTrack)) + " sec");
  SetText(QualityValue, std::to_string(TrackPosition(QualityTrack)));
}

void StudioForm::CheckName() {
  // Judged as the installer will: in the code page the name is stored in,
  // counting that code page's two-byte characters whole.
  const int code_page = document_.ToShowFile().code_page.value_or(kDefaultCodePage);
  SetText(NameRuleLabel, NameRuleMessage(Text(NameEdit), code_page));
}

TypedSettings StudioForm::Typed() {
  const std::string title = document_.Settings().title;
  // UpdateProblems asks at every change, even each key typed in the name box, so the title's file
  // is examined only when its path differs from the last one checked. What kind of picture it is
  // matters only once the first check finds nothing.
  if (title != title_checked_) {
    title_checked_ = title;
    title_problem_ = title.empty() ? "" : InputProblem(title);
    if (!title.empty() && title_problem_.empty()) title_problem_ = PictureKindProblem(title);
  }
  return TypedSettings{Text(FitCombo), Text(KeyCombo), title_problem_};
}

void StudioForm::UpdateProblems() {
  problems_ = ShowProblems(document_, Typed());
  // The build's notes are added to this copy and not to problems_. StartBuild refuses while
  // problems_ holds an error, so a failed build's note in there would keep the user from trying
  // again.
  std::vector<ShowProblem> shown = problems_;
  // Any edit raises revision_, which takes the last build's notes out of the pane.
  if (notes_revision_ == revision_) shown.insert(shown.end(), build_notes_.begin(), build_notes_.end());
  std::string text;
  for (const ShowProblem& problem : shown) {
    // In the loop below, the step of 2 passes the inserted return and the line feed after it. A
    // step of 1 would find the same line feed again and never end.
    std::string line = (problem.error ? "Error: " : "Warning: ") + problem.text;
    // The box breaks lines only at a carriage return and line feed.
    for (size_t at = 0; (at = line.find('\n', at)) != std::string::npos; at += 2) line.insert(at, "\r");
    text += line + "\r\n";
  }
  if (text.empty() && !document_.Pictures().empty()) text = "Nothing stands in the way of a build.";
  if (text == problems_text_) return;  // the box keeps its scrolling
  problems_text_ = text;
  SetText(ProblemsPane, text);
}

void StudioForm::ShowChanged() {
  // Raised first, because both calls below compare it with the build's revision. With the old
  // number the try button and the build's notes would stay for a show that has changed.
  ++revision_;
  UpdateButtons();
  UpdateProblems();
}

// Reads all the settings' controls, whichever one changed. `field` is the control whose typing or
// dragging should join into one undo step, or 0 for a change that is a step of its own.
void StudioForm::ReadSettings(int field) {
  if (showing_) return;
  // Starts from the settings the document holds, so a box that cannot be read, such as a
  // half-typed fit size, leaves its old value in place while the rest is taken over.
  DocumentSettings s = document_.Settings();
  std::string problem;
  s.name = Text(NameEdit);
  s.title = Text(TitleEdit);
  s.url = Text(UrlEdit);
  if (const std::optional<int16_t> key = ParseKey(Text(KeyCombo))) {
    s.web_jump_key = *key;
  } else {
    problem = "The web-jump key is not one the saver knows (F1 to F24, a letter, a digit or a number).";
  }
  // A list with nothing chosen reports a negative index, which the cast would turn into a wrong
  // value; the setting then stays as it was.
  if (ListIndex(EffectCb) >= 0) s.effect = uint8_t(ListIndex(EffectCb));
  if (ListIndex(ScalingCb) >= 0) s.scaling = uint8_t(ListIndex(ScalingCb));
  s.order = Checked(RndRadio) ? 1 : 0;
  if (ListIndex(PlacementCb) >= 0) s.placement = Placement(ListIndex(PlacementCb));
  if (ListIndex(MonitorsCb) >= 0) s.monitors = MonitorMode(ListIndex(MonitorsCb));
  if (ListIndex(MotionCb) >= 0) s.motion = Motion(ListIndex(MotionCb));
  if (ListIndex(RandomOrderCb) >= 0) s.random_order = RandomOrder(ListIndex(RandomOrderCb));
  if (ListIndex(CaptionCb) >= 0) s.caption = CaptionSource(ListIndex(CaptionCb));
  if (ListIndex(CornerCb) >= 0) s.caption_corner = CaptionCorner(ListIndex(CornerCb));
  if (ListIndex(ClockCb) >= 0) s.clock = ClockFace(ListIndex(ClockCb));
  if (ListIndex(ClockMonitorsCb) >= 0) s.clock_monitors = ClockMonitors(ListIndex(ClockMonitorsCb));
  s.pairs = Checked(PairsCheck);
  // A classic player plays the smooth effects as Cut: the show says so.
  if (s.effect >= EffectCount(s.motion)) {
    // Judged by the motion just read from its list, so choosing Classic motion and losing a smooth
    // effect are one edit and one undo step.
    s.effect = 1;
    problem = "Cross-Fade and Pan and Zoom need smooth motion; the effect is now Cut.";
  }
  // Nor can it lay a clock over its frames.
  if (s.motion != Motion::kSmooth && s.clock != ClockFace::kNone) {
    s.clock = ClockFace::kNone;
    // Added to the sentence about the effect, since one change to Classic motion can take away
    // both the effect and the clock.
    problem = (problem.empty() ? "" : problem + " ") + "A clock needs smooth motion; the show now has none.";
  }
  s.transition = TrackPosition(TransTrack);
  s.sustain = TrackPosition(SustainTrack);
  s.quality = TrackPosition(QualityTrack);
  const std::string fit = Text(FitCombo);
  if (fit == "None" || fit.empty()) {
    s.fit.reset();
  } else if (const auto parsed = ParseFit(fit)) {
    s.fit = *parsed;
  } else {
    problem = "The fit size is WIDTHxHEIGHT, such as 1920x1080.";
  }
  // Compared with the document afterwards and not with `s`, so that values SetSettings refused or
  // adjusted are not mistaken for an edit.
  const DocumentSettings before = document_.Settings();
  try {
    document_.SetSettings(s);
  } catch (const std::exception& e) {
    problem = e.what();
  }
  SetStatus(problem);
  UpdateTitle();
  if (document_.Settings() == before) {
    UpdateProblems();  // a box may have been typed wrong
    return;
  }
  // Settings do not touch the pictures, so the present pictures and the old settings together are
  // the content from before.
  Edited(ShowContent{document_.Pictures(), before}, field);
  if (before.motion != document_.Settings().motion) ShowEffects();
  ShowOptionStates();
  // The list's note "shrunk to the fit size" depends on this setting. Filling the list again drops
  // the choice, so the chosen rows are kept aside and chosen once more.
  if (before.fit != document_.Settings().fit) {
    const std::vector<size_t> rows = SelectedRows(Control(PictureList));
    ShowPictures(-1);
    SelectRows(Control(PictureList), rows);
  }
  ShowChanged();
  if (!SamePreview(before, document_.Settings())) PreviewStale();
}

// ---- Build ----

void StudioForm::StartBuild() {
  if (building_ || document_.Pictures().empty()) return;
  // Worked out again, so that the decision rests on the show and the boxes as they are now and not
  // on looks still waiting for their timer.
  UpdateProblems();
  if (HasError(problems_)) {
    const size_t errors = size_t(std::count_if(problems_.begin(), problems_.end(),
                                               [](const ShowProblem& p) { return p.error; }));
    SetStatus("Not built: " + std::to_string(errors) + (errors == 1 ? " problem stands" : " problems stand") +
              ", listed under Problems.");
    // Chooses the first picture with a problem, so the user is led to one of the causes even in a
    // long list.
    for (size_t i = 0; i < document_.Pictures().size(); ++i) {
      const auto& facts = document_.Pictures()[i].facts;
      if (facts && !facts->problem.empty()) {
        SelectRow(Control(PictureList), int(i));
        break;
      }
    }
    return;
  }
  const std::string suggested =
      (document_.Path().empty() ? StartFolder() : FolderOf(document_.Path())) + "\\" + SaverFileStem() + ".exe";
  const std::optional<std::string> output =
      AskSaveFile(Handle(), "Build the screen saver", kSaverFilter, "exe", suggested);
  // Tested again, because messages are still handled while the dialog is open and a build may have
  // begun meanwhile.
  if (!output || building_) return;
  KeepFolderOf(*output);
  // The path and the revision are those at the start, since the show can be edited during the
  // build. The former result is forgotten at once, as the new build may write over it, and the
  // cancel flag is cleared before the thread can read it.
  building_ = true;
  building_path_ = *output;
  building_revision_ = revision_;
  built_path_.clear();
  build_cancel_ = false;
  ::SendMessageA(Control(BuildProgress), PBM_SETRANGE32, 0, 1);
  ::SendMessageA(Control(BuildProgress), PBM_SETPOS, 0, 0);
  SetControlVisible(BuildProgress, true);
  SetControlVisible(CancelBtn, true);
  ::EnableWindow(Control(CancelBtn), TRUE);
  UpdateButtons();
  SetStatus("Building " + *output + "...");
  BuildRequest request{*output, PlayerPath(), 0, false};
  HWND hwnd = Handle();
  // The thread works on its own copy of the document, so edits made meanwhile do not reach it. The
  // one thing it shares with the form is the cancel flag, which is why StopBuild has to join
  // before the form goes.
  build_thread_ = std::thread([hwnd, request, document = document_, cancel = &build_cancel_] {
    ComApartment com;  // the system's picture codecs are COM objects
    auto outcome = std::make_unique<BuildOutcome>();
    try {
      *outcome = BuildSaver(document, request, *cancel, [hwnd](size_t done, size_t total) {
        ::PostMessageA(hwnd, kBuildProgressMessage, WPARAM(done), LPARAM(total));
      });
    } catch (const std::exception& e) {
      // An exception becomes a failed outcome, so that the closing message is posted here too.
      // Without it building_ would stay set and no further build could start.
      outcome->status = BuildOutcome::Status::Failed;
      outcome->message = e.what();
    }
    ::PostMessageA(hwnd, kBuildDoneMessage, 0, reinterpret_cast<LPARAM>(outcome.release()));
  });
}

void StudioForm::BuildFinished(std::unique_ptr<BuildOutcome> outcome) {
  // The thread posts this message as its last act, so the wait is short. It is needed: StartBuild
  // assigns a new thread to the same member, and doing that to one not yet joined ends the
  // program.
  if (build_thread_.joinable()) build_thread_.join();
  building_ = false;
  SetControlVisible(BuildProgress, false);
  SetControlVisible(CancelBtn, false);
  // The notes are of the show as it was when the build began.
  build_notes_.clear();
  notes_revision_ = building_revision_;
  switch (outcome->status) {
    case BuildOutcome::Status::Built: {
      // The result counts for the revision the build began with. If that was 7 and an edit has
      // raised revision_ to 8 meanwhile, the saver is written, but trying it stays off until the
      // next build.
      built_path_ = building_path_;
      built_revision_ = building_revision_;
      for (const std::string& warning : outcome->warnings) build_notes_.push_back({false, "Built: " + warning, ""});
      const size_t warnings = outcome->warnings.size();
      // Rounded up to whole kilobytes: 1025 bytes give (1025 + 1023) / 1024 = 2 KB.
      std::string status = "Built " + built_path_ + " (" + std::to_string((outcome->bytes + 1023) / 1024) + " KB)";
      if (warnings > 0) {
        status += "; " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings") +
                  ", listed under Problems";
      }
      SetStatus(status + ".");
      break;
    }
    case BuildOutcome::Status::Cancelled:
      SetStatus("Build cancelled; nothing was written.");
      break;
    case BuildOutcome::Status::Failed: {
      SetStatus("The build failed; nothing was written.");
      build_notes_.push_back({true, "The build failed: " + outcome->message, outcome->failed_picture});
      const std::vector<DocumentPicture>& pictures = document_.Pictures();
      for (size_t i = 0; i < pictures.size(); ++i) {
        if (!outcome->failed_picture.empty() && pictures[i].path == outcome->failed_picture) {
          SelectRow(Control(PictureList), int(i));
        }
      }
      // Done before the message box and not only after the switch, because the box holds this
      // method until it is closed, and the window behind it should already show the failure.
      UpdateButtons();
      UpdateProblems();
      ShowError(Handle(), "The saver was not built.\n\n" + outcome->message);
      break;
    }
  }
  UpdateButtons();
  UpdateProblems();
}

void StudioForm::StopBuild() {
  // Sets the flag and waits, so the window stands still until the worker has noticed it. With no
  // build running this leaves just the flag, which the next StartBuild clears.
  build_cancel_ = true;
  if (build_thread_.joinable()) build_thread_.join();
}

void StudioForm::TryBuilt() {
  if (built_path_.empty()) return;
  // A saver named *.exe installs itself; run as a .scr it is the saver. The
  // copy lies in the user's temporary folder, replaced by the next try.
  wchar_t temp[MAX_PATH + 1] = {};
  // The system's path ends in a backslash, so the folder's name is added directly. A length of 0
  // or above MAX_PATH means the buffer holds no usable path, and none is read from it.
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  const std::string folder =
      Utf8FromWide(std::wstring_view(temp, length > 0 && length <= MAX_PATH ? length : 0)) + "Diascope Studio";
  ::CreateDirectoryW(ShownWide(folder).c_str(), nullptr);
  const std::string trial = folder + "\\" + StemOf(built_path_) + ".scr";
  // The program is started only if the copy was made; a former trial that is still running can
  // hold its file and make the copy fail. "/s" asks a screen saver to run in full screen.
  if (!::CopyFileW(ShownWide(built_path_).c_str(), ShownWide(trial).c_str(), FALSE) || !StartProgram(trial, "/s")) {
    ShowError(Handle(), "The saver could not be started:\n" + built_path_);
  }
}

void StudioForm::OpenBuiltFolder() {
  if (built_path_.empty()) return;
  if (!OpenFolder(FolderOf(built_path_))) ShowError(Handle(), "The folder could not be opened.");
}

// The README as a page, which the packages install beside the studio, at
// the studio's own section (its heading's id); the whole page when no
// browser takes an address.
void StudioForm::OpenManual() {
  const std::string manual = FolderOf(ModuleFileNameUtf8()) + "\\README.html";
  if (OpenPageAt(manual, kManualSection)) return;
  if (!OpenDocument(manual)) ShowError(Handle(), "The manual could not be opened:\n" + manual);
}

// ---- Preview ----

void StudioForm::SelectionChanged(const NMLISTVIEW& change) {
  // https://learn.microsoft.com/windows/win32/controls/lvn-itemchanged
  const bool chosen = (change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_SELECTED) &&
                      !(change.uOldState & LVIS_SELECTED);
  const size_t row = size_t(change.iItem);
  // A preview starts at the chosen row only in show order, and one that is playing is left alone.
  // Nothing is loaded either for the row it already starts with or for rows past those it loads.
  // An iItem of -1 stands for all rows at once.
  if (!chosen || preview_playing_ || document_.Settings().order != 0 || change.iItem < 0 || row == preview_first_ ||
      row >= std::min(kMostSlides, document_.Pictures().size())) {
    return;
  }
  // One that cannot be shown is named under Problems already.
  const auto& facts = document_.Pictures()[row].facts;
  if (facts && !facts->problem.empty()) return;
  StartTimer(kPreviewTimer, kSelectionDelayMs);
}

void StudioForm::PreviewStale() {
  // Loading anew ends the playing, so the button goes back to Play at once and not after the
  // delay.
  preview_playing_ = false;
  SetText(PlayBtn, "&Play");
  StartTimer(kPreviewTimer, kPreviewDelayMs);
}

void StudioForm::LoadPreview() {
  // A window's timer repeats until it is ended, so this comes first to load once per change.
  KillTimer(kPreviewTimer);
  const std::vector<DocumentPicture>& pictures = document_.Pictures();
  if (pictures.empty()) {
    SetPanePixels(Control(PreviewPane), Image{});
    return;
  }
  PreviewRequest request;
  request.show = document_;
  request.slides = std::min(pictures.size(), kMostSlides);
  // In show order the preview starts from the chosen picture; at random any
  // may come first.
  const int row = SelectedRow(Control(PictureList));
  // A row past the slides loaded cannot be the start: with 200 pictures and row 120 chosen, slides
  // is 100 and first keeps its default.
  if (document_.Settings().order == 0 && row >= 0 && size_t(row) < request.slides) request.first = size_t(row);
  preview_first_ = request.first;
  // No choice, -1, counts as the first screen, and the index is held to the array's last entry.
  const int screen = std::max(0, ListIndex(ScreenCb));
  request.screen = kScreens[std::min(size_t(screen), std::size(kScreens) - 1)];
  const SIZE pane = PaneSize(Control(PreviewPane));
  request.pane = Size{pane.cx, pane.cy};
  // Remembered so that Layout tells the player about the pane only when its size has really
  // changed.
  preview_pane_ = request.pane;
  preview_->Load(std::move(request));
}

void StudioForm::PreviewFrame(std::unique_ptr<Image> frame, std::unique_ptr<std::string> error) {
  // An error ends the playing and puts the button back; the frame that came with it is shown in
  // either case.
  if (!error->empty()) {
    SetStatus("Preview: " + *error);
    preview_playing_ = false;
    SetText(PlayBtn, "&Play");
  }
  SetPanePixels(Control(PreviewPane), *frame);
  // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-updatewindow
  // Painted now: a large show's looks at its pictures come in bursts, and a
  // window paints only once its queue is empty.
  ::UpdateWindow(Control(PreviewPane));
}

// ---- Layout and memory ----

void StudioForm::Layout() {
  RECT client{};
  ::GetClientRect(Handle(), &client);
  if (client.right <= 0 || client.bottom <= 0) return;  // minimised
  // The places are worked out in designed pixels: at 144 DPI a client area 1290 wide is 1290 * 96
  // / 144 = 860. Below the least size the controls run past the edge instead of overlapping.
  const int w = std::max(kDesignWidth, UnscaleFromDpi(client.right, Dpi()));
  const int h = std::max(kLeastHeight, UnscaleFromDpi(client.bottom, Dpi()));
  for (const ControlSpec& spec : Controls()) {
    const Place p = PlaceOf(spec.id, w, h);
    SetControlBounds(spec.id, p.left, p.top, p.width, p.height);
  }
  // After the list has its new width, which the columns are fitted to.
  FitColumns();
  // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-redrawwindow
  // The window clips its controls, and a maximised window's moved controls
  // were seen left unpainted: each is painted again with the window.
  ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  // The window is also sized before the player exists, for one when FormCreate recalls the last
  // bounds; LoadPreview then passes on the pane's size.
  if (!preview_) return;
  const SIZE pane = PaneSize(Control(PreviewPane));
  if (pane.cx != preview_pane_.width || pane.cy != preview_pane_.height) {
    preview_pane_ = Size{pane.cx, pane.cy};
    preview_->SetPane(preview_pane_);
  }
}

void StudioForm::UpdateTitle() { SetCaption(document_.WindowTitle()); }

void StudioForm::SetStatus(const std::string& text) {
  status_ = text;
  SetText(StatusLabel, text);
}

std::string StudioForm::StartFolder() const { return last_folder_; }

std::string StudioForm::SaverFileStem() const {
  const std::string& name = document_.Settings().name;
  // A name the installer takes is a file name too; Build refuses any other.
  const int code_page = document_.ToShowFile().code_page.value_or(kDefaultCodePage);
  if (!name.empty() && NameRuleMessage(name, code_page).empty()) return name;
  // Without a usable name, "C:\Shows\Pier.toml" gives "Pier", and a show that was never saved
  // gives "Show".
  return document_.Path().empty() ? "Show" : StemOf(document_.Path());
}

void StudioForm::KeepFolderOf(const std::string& path) {
  // A folder that was dropped is kept itself, not its parent. A bare file name has no folder and
  // leaves the last one in use.
  const std::string folder = IsFolder(path) ? path : FolderOf(path);
  if (!folder.empty()) last_folder_ = folder;
}

void StudioForm::Remember() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  ::GetWindowPlacement(Handle(), &placement);
  // The normal position is the one the window returns to from being maximised or minimised, so a
  // maximised window is remembered with its restored size and a flag.
  const RECT& r = placement.rcNormalPosition;
  StudioMemory memory;
  memory.window = WindowBounds{r.left, r.top, r.right - r.left, r.bottom - r.top,
                               placement.showCmd == SW_SHOWMAXIMIZED};
  memory.folder = last_folder_;
  memory.view = view_;
  SaveStudioMemory(memory);
}

void StudioForm::Recall() {
  const StudioMemory memory = LoadStudioMemory();
  last_folder_ = memory.folder;
  recent_ = memory.recent;
  view_ = memory.view;
  if (!memory.window) return;
  // The window still has its designed size here, which serves as the floor: smaller bounds from an
  // earlier run are widened to it, with the top left corner kept.
  const SIZE least = OuterSize();
  const WindowBounds& b = *memory.window;
  RECT wanted{b.left, b.top, b.left + std::max<int>(b.width, least.cx), b.top + std::max<int>(b.height, least.cy)};
  // A place on a monitor no longer there is not restored.
  if (!::MonitorFromRect(&wanted, MONITOR_DEFAULTTONULL)) return;
  SetBounds(wanted.left, wanted.top, wanted.right - wanted.left, wanted.bottom - wanted.top);
  // After the bounds, so that leaving the maximised state brings the window back to them.
  if (b.maximized) SetMaximized();
}

// ---- Events ----

void StudioForm::Click(int id) {
  history_.EndTyping();  // a button used: the next typing is a step of its own
  switch (id) {
    case NewBtn: NewShow(); break;
    case OpenBtn: OpenShow(); break;
    case SaveBtn: SaveShow(false); break;
    case SaveAsBtn: SaveShow(true); break;
    case BuildBtn: StartBuild(); break;
    case TryBtn: TryBuilt(); break;
    case FolderBtn: OpenBuiltFolder(); break;
    case HelpBtn: OpenManual(); break;
    case CancelBtn:
      // Only asks the worker to stop. The build counts as running until its closing message
      // reaches BuildFinished, so the button is greyed to show that the request was taken.
      build_cancel_ = true;
      ::EnableWindow(Control(CancelBtn), FALSE);
      SetStatus("Cancelling...");
      break;
    case AddBtn: AddPictures(); break;
    case RemoveBtn: RemovePictures(); break;
    case UpBtn: MovePictures(true); break;
    case DownBtn: MovePictures(false); break;
    case TitleBrowseBtn: BrowseTitle(); break;
    case SeqRadio:
    case RndRadio:
    case PairsCheck: ReadSettings(); break;
    case PlayBtn:
      if (document_.Pictures().empty()) break;
      preview_playing_ = !preview_playing_;
      preview_first_ = kMostSlides;  // moved on: a picture chosen again is shown again
      SetText(PlayBtn, preview_playing_ ? "Sto&p" : "&Play");
      preview_->SetPlaying(preview_playing_);
      break;
    case NextBtn:
      if (document_.Pictures().empty()) break;
      preview_first_ = kMostSlides;
      preview_->Next();
      break;
    case PreviousCmd:
      if (document_.Pictures().empty()) break;
      preview_first_ = kMostSlides;
      preview_->Previous();
      break;
    default: break;
  }
}

void StudioForm::Change(int id) {
  // The rule under the name is shown at each key typed. ReadSettings then takes the text into the
  // document, or ignores the notice while ShowSettings is filling the boxes.
  if (id == NameEdit) CheckName();
  if (id == NameEdit || id == TitleEdit || id == UrlEdit) ReadSettings(id);
}

bool StudioForm::Timer(UINT_PTR id) {
  if (id == kLooksTimer) {
    // Ended before the update, since it would fire again; the next look starts a new one.
    KillTimer(kLooksTimer);
    looks_pending_ = false;
    UpdateButtons();
    UpdateProblems();
    return true;
  }
  if (id == kDragScrollTimer) {
    DragScroll();
    return true;
  }
  if (id == kColumnsTimer) {
    KillTimer(kColumnsTimer);
    columns_pending_ = false;
    FitColumns();
    return true;
  }
  if (id != kPreviewTimer) return false;
  LoadPreview();
  return true;
}

// True means the message is dealt with and `result` is its answer; false leaves it to the form's
// usual handling as well, as for a change of size.
bool StudioForm::Message(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (msg) {
    // https://learn.microsoft.com/windows/win32/winmsg/wm-size
    case WM_SIZE:
      if (wparam != SIZE_MINIMIZED) Layout();
      return false;
    // https://learn.microsoft.com/windows/win32/winmsg/wm-close
    case WM_CLOSE:
      // Reported as handled, because the default answer to WM_CLOSE destroys the window, even when
      // the user has just chosen Cancel. AskToClose closes it itself once nothing speaks against
      // it.
      AskToClose();
      result = 0;
      return true;
    // https://learn.microsoft.com/windows/win32/winmsg/wm-destroy
    case WM_DESTROY:
      // Released while the window still exists, since the target was set up on its handle.
      drop_target_.reset();
      return false;
    // https://learn.microsoft.com/windows/win32/inputdev/wm-mousemove
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      if (!dragging_) return false;
      if (msg == WM_MOUSEMOVE) {
        POINT screen{};
        ::GetCursorPos(&screen);
        Dragged(screen);
      } else {
        EndDrag(true);
      }
      result = 0;
      return true;
    // https://learn.microsoft.com/windows/win32/inputdev/wm-capturechanged
    case WM_CAPTURECHANGED:
      EndDrag(false);
      return false;
    // https://learn.microsoft.com/windows/win32/controls/wm-hscroll--trackbar-
    case WM_HSCROLL:
      // The thumbnails' size belongs to the window and not to the show, so moving this slider
      // makes no undo step and leaves the document alone.
      if (reinterpret_cast<HWND>(lparam) == Control(ThumbSizeTrack)) {
        ThumbnailBoxMoved();
      } else if (!showing_) {
        ShowTimes();
        // A drag, or an arrow key held down, is one step; it ends with the
        // mouse button or the key let go.
        ReadSettings(::GetDlgCtrlID(reinterpret_cast<HWND>(lparam)));
        if (LOWORD(wparam) == TB_ENDTRACK) history_.EndTyping();
      }
      result = 0;
      return true;
    // https://learn.microsoft.com/windows/win32/controls/cbn-selchange
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const int code = HIWORD(wparam);
      // https://learn.microsoft.com/windows/win32/menurc/wm-command
      // A menu's code is 0 and an accelerator's 1, neither with a control.
      // Esc while dragging, as the dialog manager gives it.
      if (dragging_ && id == IDCANCEL) {
        EndDrag(false);
        result = 0;
        return true;
      }
      // The dialog manager sends Enter and Esc as IDOK and IDCANCEL in the same form as a menu
      // command, so these two are kept away from Command.
      if (lparam == 0 && (code == 0 || code == 1) && id != IDOK && id != IDCANCEL) {
        history_.EndTyping();
        Command(id);
        result = 0;
        return true;
      }
      // From a combo box only: an accelerator's code is 1 too, with no control.
      if (lparam != 0 && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)) {
        if (id == ScreenCb) {
          UpdateButtons();  // the View menu's check
          PreviewStale();
        } else {
          // First, because ReadSettings reads these two boxes by their text, which at this moment
          // is still that of the former choice.
          if (code == CBN_SELCHANGE && (id == KeyCombo || id == FitCombo)) TakeChosenEntry(Control(id));
          // Typed into its box, a combo box's text is one step like a text box's.
          ReadSettings(code == CBN_EDITCHANGE ? id : 0);
        }
        result = 0;
        return true;
      }
      // https://learn.microsoft.com/windows/win32/controls/en-killfocus
      // Leaving a box ends its typing's step.
      if (lparam != 0 && (code == EN_KILLFOCUS || code == CBN_KILLFOCUS)) history_.EndTyping();
      return false;
    }
    // https://learn.microsoft.com/windows/win32/controls/wm-notify
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header->idFrom != UINT_PTR(PictureList)) return false;
      if (header->code == LVN_GETDISPINFOW) {
        auto& asked = *reinterpret_cast<NMLVDISPINFOW*>(lparam);
        const auto& pictures = document_.Pictures();
        // A negative row becomes a very large number by the cast, so this one test turns away rows
        // on either side of the range.
        if (size_t(asked.item.iItem) < pictures.size()) AnswerRow(asked, RowOf(pictures[size_t(asked.item.iItem)]));
        result = 0;
        return true;
      }
      if (header->code == LVN_ODFINDITEMW) {
        // The list holds no text of its own, so it cannot find the row when the user types the
        // start of a name; it asks here, and the file names are searched.
        std::vector<std::string> names;
        for (const DocumentPicture& picture : document_.Pictures()) names.push_back(FileNameOf(picture.path));
        result = FoundRow(*reinterpret_cast<const NMLVFINDITEMW*>(lparam), names);
        return true;
      }
      if (header->code == NM_CUSTOMDRAW) {
        result = grid_->CustomDraw(*reinterpret_cast<const NMLVCUSTOMDRAW*>(lparam));
        return true;
      }
      // https://learn.microsoft.com/windows/win32/controls/lvn-odstatechanged
      // A range chosen with Shift comes as one change.
      if (header->code == LVN_ODSTATECHANGED) UpdateButtons();
      if (header->code == LVN_ITEMCHANGED) {
        // The focus moving comes here too, not only the choice.
        const auto& change = *reinterpret_cast<const NMLISTVIEW*>(lparam);
        // Only a row whose chosen state differs between old and new counts, so moving the focus
        // alone does not work out all the buttons again.
        if ((change.uChanged & LVIF_STATE) && ((change.uNewState ^ change.uOldState) & LVIS_SELECTED)) {
          UpdateButtons();
        }
        SelectionChanged(change);
      }
      // https://learn.microsoft.com/windows/win32/controls/lvn-begindrag
      if (header->code == LVN_BEGINDRAG) StartDrag();
      if (header->code == LVN_KEYDOWN) {
        const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(lparam)->wVKey;
        if (key == VK_ESCAPE) EndDrag(false);
        if (key == VK_DELETE) RemovePictures();
        // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-getkeystate
        if (key == 'A' && ::GetKeyState(VK_CONTROL) < 0) SelectAllRows(Control(PictureList));
      }
      result = 0;
      return true;
    }
    // The total comes with each step and sets the range anew, replacing the 0 to 1 that StartBuild
    // put in before the number of steps was known.
    case kBuildProgressMessage:
      ::SendMessageA(Control(BuildProgress), PBM_SETRANGE32, 0, lparam);
      ::SendMessageA(Control(BuildProgress), PBM_SETPOS, wparam, 0);
      result = 0;
      return true;
    case kBuildDoneMessage:
      BuildFinished(std::unique_ptr<BuildOutcome>(reinterpret_cast<BuildOutcome*>(lparam)));
      result = 0;
      return true;
    case kLookedMessage:
      PictureLooked(std::unique_ptr<PictureLook>(reinterpret_cast<PictureLook*>(lparam)));
      result = 0;
      return true;
    case kScaledMessage:
      ThumbnailScaled(std::unique_ptr<ScaledLook>(reinterpret_cast<ScaledLook*>(lparam)));
      result = 0;
      return true;
    case kPreviewFrameMessage:
      PreviewFrame(std::unique_ptr<Image>(reinterpret_cast<Image*>(wparam)),
                   std::unique_ptr<std::string>(reinterpret_cast<std::string*>(lparam)));
      result = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace diascope
